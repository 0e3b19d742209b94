// The tips of the board picture: what a pin is, how the program set it up, what it reads
// now and what the user can do with it; for an unused pin what the chip offers on it.
#include "hardware/hardware.h"

#include <string>

#include "hardware/ir.h"
#include "interpreter/interrupt_sources.h"
#include "language/number_format.h"

namespace tav {
namespace {

// "PWM 1A": the channel and output of a pin.
Text PwmChannelText(int gp) {
  // Pins 16 apart share an output because the channel wraps at eight: GP1 and GP17 are both 0B,
  // and GP21 is 2B.
  return DecimalText((gp >> 1) & 7) + (gp % 2 == 0 ? u"A" : u"B");
}

Text LevelHighLow(int64_t level, const char16_t* high, const char16_t* low) {
  return level ? Text(high) : Text(low);
}

Text PowerPinTip(int pin) {
  const Text name = PowerPinName(pin);
  // A GPIO position has no power name and so gets no tip here. That leaves ground as the only name
  // for the default case below.
  if (name.empty()) return {};
  Text tip = name + u"  (pin " + DecimalText(pin) + u")\n";
  switch (pin) {
  case 30: return tip + u"RUN: pull it low to reset the Pico";
  case 35: return tip + u"ADC_VREF: the reference for the analogue inputs (3.3 V)";
  case 36: return tip + u"3.3 V out from the Pico's regulator (up to 300 mA)";
  case 37: return tip + u"3V3_EN: pull it low to switch the 3.3 V regulator off";
  case 39: return tip + u"VSYS: power in, 1.8 V to 5.5 V";
  case 40: return tip + u"VBUS: 5 V from the USB socket";
  default: return tip + u"Ground (0 V)";
  }
}

// The caller handles type 0 first, so the default stands for type 3, both edges.
Text InterruptWord(int64_t type) {
  switch (type) {
  case 1: return u"INTH";
  case 2: return u"INTL";
  default: return u"INTB";
  }
}

} // namespace

Text PinFunctionsText(int gp) {
  if (gp < 0 || gp >= kPinCount) return {};
  // GP25 drives the LED and has no header position, so it leaves before the lists of bus
  // functions.
  if (gp == 25) return u"DOUT (lights the LED), HEARTBEAT, PIO0 / PIO1";
  Text text = u"DIN, DOUT, INTH / INTL / INTB, PWM " + PwmChannelText(gp);
  // The ADC input number is the distance from GP26, so GP28 is ADC 2.
  if (gp >= 26 && gp <= 28) text += u", AIN / ARAW (ADC " + DecimalText(gp - 26) + u")";
  if (gp >= 6 && gp <= 9) text += u", FIN / PIN / CIN";
  static const char16_t* const kI2c[4] = {u"\nI2C SDA", u"\nI2C SCL", u"\nI2C2 SDA",
                                          u"\nI2C2 SCL"};
  // The I2C roles repeat every four pins: GP6 leaves remainder 2 and is I2C2 SDA. Each entry
  // starts a new line, and the serial and SPI roles are appended to it.
  text += kI2c[gp % 4];
  switch (gp) {
  case 0: case 12: case 16: case 28: text += u", COM1 TX"; break;
  case 1: case 13: case 17: text += u", COM1 RX"; break;
  case 4: case 8: case 20: text += u", COM2 TX"; break;
  case 5: case 9: case 21: text += u", COM2 RX"; break;
  default: break;
  }
  switch (gp) {
  case 0: case 4: case 16: text += u", SPI RX"; break;
  case 2: case 6: case 18: text += u", SPI CLK"; break;
  case 3: case 7: case 19: text += u", SPI TX"; break;
  case 8: case 12: text += u", SPI2 RX"; break;
  case 10: case 14: text += u", SPI2 CLK"; break;
  case 11: case 15: text += u", SPI2 TX"; break;
  default: break;
  }
  return text + u"\nPIO0 / PIO1, IR, WS2812, ONEWIRE ...";
}

Text PinTipText(int id) {
  // One id covers both kinds of pin: 100 plus the position for a physical pin, the bare number for
  // a GP pin. Id 138 is physical pin 38, a ground; a GPIO position given this way yields an empty
  // tip.
  if (id >= 100) return PowerPinTip(id - 100);
  if (id < 0 || id >= kPinCount) return {};
  const int gp = id;
  const PinRecord& pin = PinTable[gp];
  Text tip = u"GP" + DecimalText(gp);
  // Zero means no header position, and then the tip shows the GP number alone.
  const int physical = PhysicalPinOf(gp);
  if (gp == 25)
    tip += u"  (the on-board LED)";
  else if (physical)
    tip += u"  (pin " + DecimalText(physical) + u")";
  tip += u"\n";
  if (!pin.PinName.empty()) tip += u"Name in the program: " + pin.PinName + u"\n";
  switch (pin.PinMode) {
  // Only an unused pin lists what the chip offers; once a mode is set, the tip describes that use
  // instead.
  case kPinOff: tip += u"Not used yet (SETPIN pin, mode)\n" + PinFunctionsText(gp); break;
  case kPinDigitalOut:
    tip += u"SETPIN DOUT (digital output)\n";
    tip += LevelHighLow(pin.PinLevel, u"Level: HIGH (3.3 V)", u"Level: LOW (0 V)");
    if (pin.PinPulseEnd != 0) tip += u"\nA PULSE is running";
    if (gp == FirstOutputPin) tip += u"\nDrives the big red LED";
    break;
  case kPinDigitalIn:
    // Type 0 is a plain input. The other types name the edge and the routine that the program
    // gave.
    if (pin.PinIntType != 0)
      tip += u"SETPIN " + InterruptWord(pin.PinIntType) +
             u" (input with an interrupt)\nInterrupt calls: " + pin.PinIntRoutine + u"\n";
    else
      tip += u"SETPIN DIN (digital input)\n";
    tip += LevelHighLow(pin.PinLevel, u"Level: HIGH (PIN() reads 1)", u"Level: LOW (PIN() reads 0)");
    tip += u"\nClick to change it";
    break;
  case kPinAnalogIn:
    tip += u"SETPIN AIN (analogue input)\nVoltage: " + FixedText(pin.PinVolts, 2) +
           u" V  (PIN() reads this)\n";
    // The sampling line needs both an ADC pin and an open ADC, since the frequency belongs to the
    // ADC as a whole and not to this pin.
    if (gp >= 26 && gp <= 28 && AdcOpen)
      tip += u"Sampled by ADC OPEN (" + FixedText(AdcFrequency, 0) + u" Hz)\n";
    tip += u"Drag the slider to change it";
    break;
  case kPinPwm:
    // A servo position maps to an angle by times 0.9 plus 90: -100 is 0 degrees, 0 is 90 and 100
    // is 180. Plain PWM takes its frequency from the channel, so both outputs of a channel show
    // the same one.
    if (pin.PinIsServo)
      tip += u"SERVO on PWM " + PwmChannelText(gp) + u"\nAngle: " +
             FixedText(pin.PinServoPos * 0.9 + 90, 0) + u"\u00b0  (position " +
             FixedText(pin.PinServoPos, 0) + u")";
    else
      tip += u"PWM " + PwmChannelText(gp) + u"\nDuty: " + FixedText(pin.PinDuty, 1) +
             u"%\nFrequency: " + FixedText(PwmFrequency[(gp >> 1) & 7], 0) + u" Hz";
    break;
  case kPinOwned:
    // The owner text must be exactly IR. Any other owner falls to the general line, which shows
    // the label itself.
    if (pin.PinOwner == u"IR")
      tip += u"SETPIN IR (infrared receiver)\n" +
             (IrReceiver.Armed ? u"Listening: IR interrupt is " + IrInterruptSub
                               : Text(u"Not listening yet (no IR dev, key, int)"));
    else
      tip += PinModeName(gp) + u" pin"; // "RESERVED pin" for a claim without an owner
    break;
  case kPinCounting:
    // The signal frequency is derived by FrequencyFromVolts, while the value PIN() reads depends
    // on the counting mode, so the two lines can differ.
    tip += u"SETPIN " + CountingModeName(gp) + u" (counting input)\nSignal: " +
           FixedText(FrequencyFromVolts(gp), 1) + u" Hz\nPIN() reads " + CountingValueText(gp) +
           u"\nDrag the slider to change the signal (left end: none)";
    break;
  default: break;
  }
  // The colour hint is left out for analogue, counting, owned and unused pins.
  if (pin.PinMode == kPinDigitalOut || pin.PinMode == kPinDigitalIn || pin.PinMode == kPinPwm)
    tip += u"\nRight-click to change the LED colour";
  return tip;
}

} // namespace tav
