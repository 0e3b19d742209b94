// The pin table, pin arguments and the claim rule every device goes through.
#include "hardware/hardware.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/expression.h"
#include "interpreter/interrupts.h"
#include "interpreter/variables.h"
#include "core/board_commands.h"

namespace tav {

namespace {

// Needed only for pins written as GPn: the physical pin table holds none of these four numbers.
bool IsWifiChipPin(int gp) { return gp == 23 || gp == 24 || gp == 25 || gp == 29; }

// The map is needed before start-up code runs (tests, basrun); start-up builds it again.
const bool kPinMapBuilt = (InitPinMap(), true);

} // namespace

void InitPinMap() {
  static const int pairs[][2] = {
      {1, 0},   {2, 1},   {4, 2},   {5, 3},   {6, 4},   {7, 5},   {9, 6},   {10, 7},
      {11, 8},  {12, 9},  {14, 10}, {15, 11}, {16, 12}, {17, 13}, {19, 14}, {20, 15},
      {21, 16}, {22, 17}, {24, 18}, {25, 19}, {26, 20}, {27, 21}, {29, 22}, {31, 26},
      {32, 27}, {34, 28}};
  // Marks each position as no GPIO before the pairs are filled in. Left at zero, a ground or power
  // pin would pass for GP0.
  for (int& gp : PhysToGp) gp = -1;
  for (const auto& p : pairs) PhysToGp[p[0]] = p[1];
}

// pin := GPn | numeric expression (a physical pin number 1..40)
int ParsePinArgument() {
  // Cleared first, so that a name from an earlier statement cannot stick to this pin.
  LastPinArgumentName.clear();
  SkipBlanks();
  // The digit is required so that a variable whose name merely starts with GP falls through to the
  // expression below.
  if (UpperAscii(CurrentChar()) == u'G' && UpperAscii(StatementCharAt(ParsePosition + 1)) == u'P' &&
      IsDigitChar(StatementCharAt(ParsePosition + 2))) {
    ParsePosition += 2;
    int64_t n = 0;
    while (IsDigitChar(CurrentChar())) {
      // Stops growing past a billion, so a very long number cannot overflow, while its digits are
      // still consumed.
      if (n < 1000000000) n = n * 10 + (CurrentChar() - u'0');
      ++ParsePosition;
    }
    if (n > 29) {
      RaiseError(u"Invalid pin GP" + DecimalText(n));
      return -1;
    }
    if (IsWebMiteBoard && IsWifiChipPin(int(n))) {
      RaiseError(u"GP" + DecimalText(n) + u" is used by the WiFi chip on the WebMite");
      return -1;
    }
    return int(n);
  }

  // A plain variable as the whole argument gives the pin its program name.
  const int64_t start = ParsePosition;
  int64_t nameStart = 0;
  const int64_t nameLength = ScanIdentifier(nameStart);
  if (nameLength > 0) {
    ParsePosition = nameStart + nameLength;
    SkipBlanks();
    const char16_t next = CurrentChar();
    // Only a name that fills the whole argument counts: "led" followed by a comma qualifies, "led
    // + 1" does not.
    if (next == 0 || next == u',' || next == u')') {
      // Name positions count from one, hence the minus one. The lookup uses upper case, but the
      // name is kept as the program spells it.
      const std::u16string_view written(StatementText.data() + (nameStart - 1), size_t(nameLength));
      if (FindVariable(UpperText(written))) LastPinArgumentName = Text(written);
    }
  }
  // The scan was only a look ahead; the cursor goes back so that the expression is evaluated from
  // its beginning.
  ParsePosition = start;
  const double value = EvaluateNumber();
  if (ErrorPending) return -1;
  const int64_t pin = RoundToInt64(value);
  // This range check also guards the array index below. The value is rounded first, so 20.6 means
  // pin 21, which is GP16.
  if (pin < 1 || pin > 40) {
    RaiseError(u"Invalid pin " + DecimalText(pin));
    return -1;
  }
  if (PhysToGp[pin] < 0) {
    RaiseError(u"Pin " + DecimalText(pin) + u" is not a GPIO pin");
    return -1;
  }
  return PhysToGp[pin];
}

// [, pin-or-number]
int ParseOptionalPinArgument(double& value) {
  // Returns 1 only when a value was read. A missing or empty argument returns 0 and leaves the
  // caller's default in value.
  if (!AcceptToken(",")) return 0;
  SkipBlanks();
  // The second comma of an empty argument is not consumed, so the next optional argument can find
  // it.
  if (CurrentChar() == u',' || AtEndOfStatement()) return 0;
  if (UpperAscii(CurrentChar()) == u'G' && UpperAscii(StatementCharAt(ParsePosition + 1)) == u'P') {
    const int gp = ParsePinArgument();
    // GPn arrives as its GP number, without conversion to a physical pin: GP5 gives 5.
    if (gp >= 0) value = gp;
  } else {
    value = EvaluateNumber();
  }
  return ErrorPending ? 0 : 1;
}

int PinIsLowOutput(int gp) {
  return gp >= 0 && gp < kPinCount && PinTable[gp].PinMode == kPinDigitalOut &&
                 PinTable[gp].PinLevel == 0
             ? 1
             : 0;
}

// Searches the map backwards. Zero means the pin has no place on the header, as with GP25.
int PhysicalPinOf(int gp) {
  for (int p = 1; p <= 40; ++p)
    if (PhysToGp[p] == gp) return p;
  return 0;
}

// Never raises an error: a pin that is in use for something else silently keeps its mode and
// owner. Callers that must refuse such a pin use CheckPinFree.
void ClaimPin(int gp, std::u16string_view label) {
  if (gp < 0 || gp >= kPinCount) return;
  PinRecord& pin = PinTable[gp];
  const bool free = pin.PinMode == kPinOff;
  // A new label may replace an old one when the two differ but share their first seven characters,
  // such as two that both begin with "SYSI2C ". ONEWIRE and DS18B20 do not match, so the first of
  // them to claim a pin stays its owner.
  const bool sibling = pin.PinMode == kPinOwned && pin.PinOwner != label &&
                       pin.PinOwner.size() >= 7 && label.size() >= 7 &&
                       pin.PinOwner.compare(0, 7, label.substr(0, 7)) == 0;
  if (!free && !sibling) return;
  pin.PinMode = kPinOwned;
  pin.PinOwner = Text(label);
  RefreshPinViews();
}

int CheckPinFree(int gp, std::u16string_view label) {
  if (gp < 0 || gp >= kPinCount) {
    RaiseError(u"GP0 to GP29");
    return 0;
  }
  const PinRecord& pin = PinTable[gp];
  // The owner only has to begin with the label, so a device can take its own pin again.
  if (pin.PinMode != kPinOff && pin.PinOwner.compare(0, label.size(), label) != 0) {
    RaiseError(u"Pin " + DecimalText(PhysicalPinOf(gp)) + u" is already in use");
    return 0;
  }
  return 1;
}

int IsSystemOptionPin(int gp) {
  if (gp < 0 || gp >= kPinCount) return 0;
  const Text& owner = PinTable[gp].PinOwner;
  if (owner.empty()) return 0;
  // The space closing each prefix keeps a longer word that begins with the same letters from
  // matching.
  for (const char16_t* prefix : {u"GPS ", u"AUDIO ", u"SYSI2C ", u"SYSSPI ", u"SD "})
    if (owner.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0) return 1;
  return 0;
}

Text GpName(int gp) { return u"GP" + DecimalText(gp); }

Text CountingModeName(int gp) {
  const int64_t kind = PinTable[gp].PinCountKind;
  return kind == 1 ? u"FIN" : kind == 2 ? u"PIN" : u"CIN";
}

Text PinModeName(int gp) {
  if (gp < 0 || gp >= kPinCount) return u"OFF";
  const PinRecord& pin = PinTable[gp];
  switch (pin.PinMode) {
  case kPinDigitalOut: return gp == 25 && HeartbeatOn ? u"HEARTBEAT" : u"DOUT";
  case kPinDigitalIn:
    return pin.PinIntType == 1 ? u"INTH" : pin.PinIntType == 2 ? u"INTL" : pin.PinIntType == 3 ? u"INTB" : u"DIN";
  case kPinAnalogIn: return pin.PinAraw ? u"ARAW" : u"AIN";
  case kPinPwm: return u"PWM";
  case kPinOwned: return pin.PinOwner.empty() ? Text(u"RESERVED") : pin.PinOwner;
  case kPinCounting: return CountingModeName(gp);
  default: return u"OFF";
  }
}

// The unit follows the mode: volts for analogue, duty for PWM, the counter's value for counting,
// and the level for the rest.
double PinWatchValue(int gp) {
  if (gp < 0 || gp >= kPinCount) return 0;
  const PinRecord& pin = PinTable[gp];
  switch (pin.PinMode) {
  case kPinAnalogIn: return pin.PinVolts;
  case kPinCounting: return CountingPinValue(gp);
  case kPinPwm: return pin.PinDuty;
  default: return double(pin.PinLevel);
  }
}

void PinChangeInterrupt(int gp, int64_t oldLevel, int64_t newLevel) {
  if (gp < 0 || gp >= kPinCount || RunState == kStopped) return;
  PinRecord& pin = PinTable[gp];
  // Only a real change counts. Type 1 fires on a rise to 1, type 2 on a fall to 0, type 3 on both.
  if (pin.PinIntType == 0 || oldLevel == newLevel) return;
  if ((pin.PinIntType == 1 && newLevel == 1) || (pin.PinIntType == 2 && newLevel == 0) ||
      pin.PinIntType == 3) {
    // The routine is not called from here; the pin is marked and the interpreter is signalled.
    pin.PinIntPending = 1;
    SignalInterrupt();
  }
}

void ResetPinModel() {
  for (PinRecord& pin : PinTable) {
    const double volts = pin.PinVolts; // the user's voltages survive a RUN
    const int64_t gate = pin.PinCountParam;
    // Names, owners, modes and interrupts all go back to their defaults; just the voltage and the
    // counting parameter are put back afterwards.
    pin = PinRecord{};
    pin.PinVolts = volts;
    pin.PinCountParam = gate;
  }
  for (double& f : PwmFrequency) f = 0;
  ResetSetTickTimers();
  HeartbeatOn = 0;
  DraggedPin = -1;
  FirstOutputPin = -1;
  PinNameMap.Clear();
  ++PinViewsHeld; // the kept options' reservations are shown with the rest, below
  // Has to follow the loop above, which has wiped the owners of the system pins as well.
  ReclaimSystemPins();
  --PinViewsHeld;
  RefreshPinViews();
}

// The separate way to clear the voltages, since ResetPinModel keeps them. It does not redraw the
// views.
void ClearPinVoltages() {
  for (PinRecord& pin : PinTable) pin.PinVolts = 0;
}

// An empty view tells the caller that the position is not a power or control pin. The views point
// at string literals, so they stay valid.
std::u16string_view PowerPinNameView(int physicalPin) {
  switch (physicalPin) {
  case 3: case 8: case 13: case 18: case 23: case 28: case 33: case 38: return u"GND";
  case 30: return u"RUN";
  case 35: return u"ADC_VREF";
  case 36: return u"3V3 (OUT)";
  case 37: return u"3V3_EN";
  case 39: return u"VSYS";
  case 40: return u"VBUS";
  default: return u"";
  }
}

Text PowerPinName(int physicalPin) { return Text(PowerPinNameView(physicalPin)); }

} // namespace tav
