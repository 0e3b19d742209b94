// PWM: the frequency and duties of the eight PWM channels. Nothing is generated; the
// values live in the pin table for the board picture, the Pins list and the tips.
#include "hardware/hardware.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/number_format.h"

namespace tav {

int PwmChannelOf(int gp) { return (gp >> 1) & 7; }

// PWM channel, frequency, dutyA [, dutyB [, ...]]  |  PWM channel, OFF
void CmdPwm(std::u16string_view arguments) {
  SetStatementText(arguments);
  const int64_t channel = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  if (channel < 0 || channel > 7) {
    RaiseError(u"PWM channel must be 0 to 7");
    return;
  }
  if (!ExpectComma(u"Expected ,")) return;
  const bool off = MatchKeyword(std::string_view("OFF")) != 0;
  double frequency = 0, dutyA = -1, dutyB = -1;
  if (off) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
  } else {
    frequency = EvaluateNumber();
    if (!ErrorPending && AcceptToken(",")) {
      if (PeekNextCode() != u',') dutyA = EvaluateNumber();
      if (!ErrorPending && AcceptToken(",")) {
        const char16_t next = PeekNextCode();
        if (next != u',' && next != 0) dutyB = EvaluateNumber();
        // Further values (phase and the like on the board) are read and ignored.
        while (!ErrorPending && AcceptToken(",")) {
          const char16_t c = PeekNextCode();
          if (c != u',' && c != 0) EvaluateNumber();
        }
      }
    }
    if (ErrorPending) return;
    auto badDuty = [](double d) { return d > 100 || (d < 0 && d != -1); };
    if (frequency <= 0) {
      RaiseError(u"PWM frequency must be more than 0");
      return;
    }
    if (badDuty(dutyA) || badDuty(dutyB)) {
      RaiseError(u"PWM duty must be 0 to 100");
      return;
    }
    ExpectEndOfStatement();
    if (ErrorPending) return;
  }

  bool any = false;
  for (int gp = 0; gp < kPinCount; ++gp) {
    if (PinTable[gp].PinMode != kPinPwm || PwmChannelOf(gp) != channel) continue;
    any = true;
  }
  if (!any) {
    RaiseError(u"No pin is set up for PWM channel " + FormatNumber(double(channel)) +
               u" (SETPIN GP" + FormatNumber(double(2 * channel)) + u", PWM)");
    return;
  }
  for (int gp = 0; gp < kPinCount; ++gp) {
    PinRecord& pin = PinTable[gp];
    if (pin.PinMode != kPinPwm || PwmChannelOf(gp) != channel) continue;
    pin.PinIsServo = 0; // PWM takes the pin over from SERVO
    if (off)
      pin.PinDuty = 0;
    else if (gp % 2 == 0 && dutyA >= 0)
      pin.PinDuty = dutyA;
    else if (gp % 2 == 1 && dutyB >= 0)
      pin.PinDuty = dutyB;
  }
  if (!off) PwmFrequency[channel] = frequency;
  RefreshPinViews();
}

} // namespace tav
