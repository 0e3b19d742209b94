// PIN( ), PIN( ) =, PORT( ) and PORT( ) =: programs reading and writing the pins.
#include "hardware/hardware.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"

namespace tav {

// PIN( TEMP | BOOTSEL | pin ), the cursor after "("
void ReadPinOperand(Value& result) {
  // Zero stands as the result for BOOTSEL and for a pin argument that fails.
  InitValue(result, 0);
  // The keywords are tried before the pin argument, so TEMP and BOOTSEL are not looked up as
  // variables.
  if (MatchKeyword("TEMP")) {
    if (!AcceptToken(")")) RaiseError(u"Expected )");
    InitValue(result, ChipTemperature);
    return;
  }
  if (MatchKeyword("BOOTSEL")) {
    if (!AcceptToken(")")) RaiseError(u"Expected )");
    return; // the BOOTSEL button reads as not pressed
  }
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  const PinRecord& pin = PinTable[gp];
  // ARAW scales 0 to 3.3 V to 0 to 4095 and rounds: 1 V reads 1241. Plain AIN returns the volts
  // themselves.
  if (pin.PinMode == kPinAnalogIn && pin.PinAraw)
    InitValue(result, double(RoundToInt64(pin.PinVolts / 3.3 * 4095)));
  else if (pin.PinMode == kPinAnalogIn)
    InitValue(result, pin.PinVolts);
  else if (pin.PinMode == kPinCounting)
    InitValue(result, CountingPinValue(gp));
  else
    InitValue(result, double(pin.PinLevel));
}

// PIN(pin) = value
void CmdPinAssign(std::u16string_view arguments) {
  SetStatementText(arguments);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  if (!AcceptToken("=")) {
    RaiseError(u"Expected =");
    return;
  }
  const double value = EvaluateNumber();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  PinRecord& pin = PinTable[gp];
  // Checked once the whole statement has been parsed, so a syntax error is reported ahead of a
  // wrong pin mode.
  if (pin.PinMode != kPinDigitalOut) {
    RaiseError(u"Pin GP" + DecimalText(gp) + u" is not set as an output (use SETPIN GP" +
               DecimalText(gp) + u", DOUT)");
    return;
  }
  // Anything but zero is high, so 0.4 sets the pin to 1.
  const int64_t level = value != 0 ? 1 : 0;
  // An unchanged level skips the refresh, which matters in loops that keep writing the same value.
  if (level == pin.PinLevel) return;
  pin.PinLevel = level;
  RefreshPinViews();
}

// ( start, count [, start, count ...] )
int ParsePortPinList(std::vector<int>& pins) {
  // On failure the list may hold the pins gathered so far, so callers must use it only when the
  // result is 1.
  pins.clear();
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return 0;
  }
  for (;;) {
    const int start = ParsePinArgument();
    if (ErrorPending) return 0;
    if (!AcceptToken(",")) {
      RaiseError(u"PORT needs start pin and count pairs");
      return 0;
    }
    const int64_t count = RoundToInt64(EvaluateNumber());
    if (ErrorPending) return 0;
    // The run follows GP numbers, not header positions, even if the start was a physical pin. A
    // count of zero or less adds nothing.
    for (int64_t k = 0; k < count; ++k) {
      // Tested for each pin, so a huge count stops at GP29 instead of filling the list.
      if (start + k > 29) {
        RaiseError(u"PORT runs past GP29");
        return 0;
      }
      pins.push_back(int(start + k));
    }
    if (AcceptToken(",")) continue;
    if (AcceptToken(")")) return 1;
    RaiseError(u"Expected )");
    return 0;
  }
}

// PORT( start, count [, start, count ...] ), the cursor after the name
void FuncPort(Value& result) {
  InitValue(result, 0);
  std::vector<int> pins;
  if (!ParsePortPinList(pins)) return;
  int64_t bits = 0;
  // The first pin listed is bit 0: PORT(GP2, 3, GP10, 1) puts GP2 to GP4 in bits 0 to 2 and GP10
  // in bit 3. Stopping at 63 pins keeps the sign bit clear.
  for (size_t k = 0; k < pins.size() && k < 63; ++k)
    if (PinTable[pins[k]].PinLevel) bits |= int64_t(1) << k;
  InitValue(result, double(bits));
}

// PORT( start, count [, start, count ...] ) = value
void CmdPort(std::u16string_view arguments) {
  SetStatementText(arguments);
  std::vector<int> pins;
  if (!ParsePortPinList(pins)) return;
  if (!AcceptToken("=")) {
    RaiseError(u"Expected =");
    return;
  }
  const int64_t value = RoundToInt64(EvaluateNumber());
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // All pins are checked before one is written, so an error leaves every level as it was.
  for (int gp : pins) {
    if (PinTable[gp].PinMode != kPinDigitalOut) {
      RaiseError(u"PORT: GP" + DecimalText(gp) + u" is not set as an output");
      return;
    }
  }
  // Value 5 on GP2 to GP4 sets GP2 and GP4 high and GP3 low. Pins beyond the 63rd take the sign of
  // the value, which avoids a shift wider than the number. A pin listed twice keeps its last bit.
  for (size_t k = 0; k < pins.size(); ++k)
    PinTable[pins[k]].PinLevel = k < 63 ? (value >> k) & 1 : (value < 0 ? 1 : 0);
  RefreshPinViews();
}

} // namespace tav
