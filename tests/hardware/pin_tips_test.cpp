// The texts of the board picture's pin tips.
#include <gtest/gtest.h>

#include <functional>

#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/executor.h"
#include "interpreter/variables.h"
#include "shell/boards.h"

using namespace tav;

namespace {

// ASSERT_EQ needs a function that returns void, and on failure it leaves only this function. The
// test itself goes on to compare the tip.
void Exec(const char16_t* statement) {
  ClearError();
  ExecuteStatement(statement);
  ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
}

// One tip with the state it needs. Below 100, id is a GP number; from 100 on it is 100 plus the
// header pin, so 138 is pin 38.
struct TipCase {
  const char* what;
  std::function<void()> setUp;
  int id;
  const char16_t* tip;
};

} // namespace

// Each case builds its pin state through statements or by writing the table directly, then
// compares the whole tip. The last two show that an id without a tip gives an empty text: 30 is
// past GP29, and 104 is header pin 4, which belongs to GP2 and is no power pin.
TEST(PinTips, Texts) {
  const TipCase cases[] = {
      {"unused GP2", [] {}, 2,
       u"GP2  (pin 4)\nNot used yet (SETPIN pin, mode)\nDIN, DOUT, INTH / INTL / INTB, PWM 1A\n"
       u"I2C2 SDA, SPI CLK\nPIO0 / PIO1, IR, WS2812, ONEWIRE ..."},
      {"unused GP26 with its ADC and COM roles", [] {}, 26,
       u"GP26  (pin 31)\nNot used yet (SETPIN pin, mode)\n"
       u"DIN, DOUT, INTH / INTL / INTB, PWM 5A, AIN / ARAW (ADC 0)\nI2C2 SDA\n"
       u"PIO0 / PIO1, IR, WS2812, ONEWIRE ..."},
      {"unused GP9 counting, COM2 RX", [] {}, 9,
       u"GP9  (pin 12)\nNot used yet (SETPIN pin, mode)\n"
       u"DIN, DOUT, INTH / INTL / INTB, PWM 4B, FIN / PIN / CIN\nI2C SCL, COM2 RX\n"
       u"PIO0 / PIO1, IR, WS2812, ONEWIRE ..."},
      {"unused GP25", [] {}, 25,
       u"GP25  (the on-board LED)\nNot used yet (SETPIN pin, mode)\n"
       u"DOUT (lights the LED), HEARTBEAT, PIO0 / PIO1"},
      {"AIN at 1.5 V",
       [] {
         Exec(u"SETPIN GP27, AIN");
         PinTable[27].PinVolts = 1.5;
       },
       27,
       u"GP27  (pin 32)\nSETPIN AIN (analogue input)\nVoltage: 1.50 V  (PIN() reads this)\n"
       u"Drag the slider to change it"},
      {"AIN sampled by ADC OPEN",
       [] {
         Exec(u"SETPIN GP26, AIN");
         AdcOpen = 1;
         // The fraction shows that the tip rounds the rate to whole hertz.
         AdcFrequency = 1000.4;
       },
       26,
       u"GP26  (pin 31)\nSETPIN AIN (analogue input)\nVoltage: 0.00 V  (PIN() reads this)\n"
       u"Sampled by ADC OPEN (1000 Hz)\nDrag the slider to change it"},
      {"named output, high, the first output",
       [] {
         // The value 4 is the header pin, which makes led a name for GP2. SETPIN records the name,
         // and the tip shows it as the program wrote it.
         Exec(u"led = 4");
         Exec(u"SETPIN led, DOUT");
         Exec(u"PIN(GP2) = 1");
       },
       2,
       u"GP2  (pin 4)\nName in the program: led\nSETPIN DOUT (digital output)\n"
       u"Level: HIGH (3.3 V)\nDrives the big red LED\nRight-click to change the LED colour"},
      {"input with an interrupt",
       [] {
         // Type 2 is INTL. It is written into the table because SETPIN would want the SUB to
         // exist, and the tip then names the interrupt mode instead of DIN.
         Exec(u"SETPIN GP0, DIN");
         PinTable[0].PinIntType = 2;
         PinTable[0].PinIntRoutine = u"Falls";
       },
       0,
       u"GP0  (pin 1)\nSETPIN INTL (input with an interrupt)\nInterrupt calls: Falls\n"
       u"Level: LOW (PIN() reads 0)\nClick to change it\nRight-click to change the LED colour"},
      {"PWM",
       [] {
         Exec(u"SETPIN GP5, PWM");
         PinTable[5].PinDuty = 25;
         // The index is the PWM slice, not the pin: GP5 belongs to slice 2, and as the odd pin of
         // the pair it is channel B, hence "PWM 2B".
         PwmFrequency[2] = 1000;
       },
       5,
       u"GP5  (pin 7)\nPWM 2B\nDuty: 25.0%\nFrequency: 1000 Hz\n"
       u"Right-click to change the LED colour"},
      {"servo",
       [] {
         Exec(u"SETPIN GP4, PWM");
         PinTable[4].PinIsServo = 1;
         PinTable[4].PinServoPos = 50;
       },
       4,
       u"GP4  (pin 6)\nSERVO on PWM 2A\nAngle: 135\u00b0  (position 50)\n"
       u"Right-click to change the LED colour"},
      {"FIN at its set-up voltage", [] { Exec(u"SETPIN GP6, FIN"); }, 6,
       u"GP6  (pin 9)\nSETPIN FIN (counting input)\nSignal: 1000.0 Hz\nPIN() reads 1000.0 Hz\n"
       u"Drag the slider to change the signal (left end: none)"},
      {"IR receiver not listening", [] { ClaimPin(3, u"IR"); }, 3,
       u"GP3  (pin 5)\nSETPIN IR (infrared receiver)\nNot listening yet (no IR dev, key, int)"},
      {"other owner", [] { ClaimPin(8, u"COM2 TX"); }, 8, u"GP8  (pin 11)\nCOM2 TX pin"},
      {"ground", [] {}, 138, u"GND  (pin 38)\nGround (0 V)"},
      {"RUN", [] {}, 130, u"RUN  (pin 30)\nRUN: pull it low to reset the Pico"},
      {"VBUS", [] {}, 140, u"VBUS  (pin 40)\nVBUS: 5 V from the USB socket"},
      {"no such GP", [] {}, 30, u""},
      {"not a power pin", [] {}, 104, u""},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The pin table, variables and ADC settings are global, so they are cleared before every case.
    // Without this, the name led or an open ADC would turn up in later tips.
    ResetVariables(false);
    ClearPinVoltages();
    ResetPinModel();
    AdcOpen = 0;
    AdcFrequency = 0;
    // Has to come after the resets, which would wipe what it sets.
    c.setUp();
    // Both sides become UTF-8 so that a failure prints readable text.
    EXPECT_EQ(TextToUtf8(PinTipText(c.id)), TextToUtf8(c.tip));
  }
  AdcOpen = 0;
  ResetPinModel();
}
