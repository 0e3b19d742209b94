/*
 * Checks the simulated GPIO pins through SETPIN statements, direct calls and the global PinTable
 * that both work on. Statements go in as text and come back as an error message, empty on success;
 * the tests then read or set the table entries and ask for the derived values, mode names and list
 * rows. Time comes from FakeNow, which a test moves by hand, so counting, pulses and the heartbeat
 * give exact results. The fixture resets the pins, variables, board flags and run state before
 * each test, since all of these are global.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/block_linking.h"
#include "interpreter/executor.h"
#include "interpreter/variables.h"
#include "shell/boards.h"
#include "support/statement.h"

using namespace tav;

namespace {

// Gives the error message the statement raised, or an empty text, so one comparison covers both
// success and failure.
Text Exec(const char16_t* statement) {
  return test::StatementMessage(statement);
}

// It isn't set back between tests, only moved forward, so a test has to work with differences and
// not with absolute times.
int64_t FakeNow = 100000;

class Pins : public ::testing::Test {
protected:
  void SetUp() override {
    // The lambda reads FakeNow at each call, so a later change to it takes effect at once.
    SetClockSourceForTests([] { return FakeNow; });
    ResetVariables(false);
    ClearPinVoltages();
    ResetPinModel();
    ResetSimulatedHardware();
    IsWebMiteBoard = 0;
    IsRp2350Board = 0;
    RunState = kStopped;
  }
  // The clock source and board flags outlive the fixture; left as they are, they would change the
  // results of tests that run later.
  void TearDown() override {
    SetClockSourceForTests(nullptr);
    IsWebMiteBoard = 0;
    IsRp2350Board = 0;
    RunState = kStopped;
  }
};

// Returns the GP number, or -1 with the message in error. The message is copied before the second
// ClearError, which leaves no error behind for the next case.
int ParsePin(const char16_t* text, Text& error) {
  ClearError();
  SetStatementText(text);
  const int gp = ParsePinArgument();
  error = ErrorPending ? ErrorMessage : Text();
  ClearError();
  return gp;
}

} // namespace

// A plain number is a header pin, 1 to 40, and is rounded first: 2.5 becomes pin 3, a ground pin,
// while 4.4 becomes pin 4, which is GP2. A GP name gives the number directly, up to 29.
TEST_F(Pins, PinArguments) {
  struct Case {
    const char16_t* text;
    int gp;
    const char16_t* error;
  } cases[] = {
      {u"GP29", 29, u""},          {u"gp0", 0, u""},
      {u"GP30", -1, u"Invalid pin GP30"}, {u"41", -1, u"Invalid pin 41"},
      {u"0", -1, u"Invalid pin 0"}, {u"3", -1, u"Pin 3 is not a GPIO pin"},
      {u"34", 28, u""},            {u"2.5", -1, u"Pin 3 is not a GPIO pin"},
      {u"4.4", 2, u""},            {u"31", 26, u""},
  };
  for (const Case& c : cases) {
    Text error;
    EXPECT_EQ(ParsePin(c.text, error), c.gp) << TextToUtf8(c.text);
    EXPECT_EQ(error, c.error) << TextToUtf8(c.text);
  }
  // GP5X: the X stays at the cursor.
  SetStatementText(u"GP5X");
  EXPECT_EQ(ParsePinArgument(), 5);
  EXPECT_EQ(CurrentChar(), u'X');

  // The board flag alone makes GP25 and GP29 unavailable; SETPIN reports the same reason as the
  // parser. A physical pin of 0 means there is no header pin.
  IsWebMiteBoard = 1;
  Text error;
  EXPECT_EQ(ParsePin(u"GP29", error), -1);
  EXPECT_EQ(error, u"GP29 is used by the WiFi chip on the WebMite");
  EXPECT_EQ(Exec(u"SETPIN GP25, HEARTBEAT"), u"GP25 is used by the WiFi chip on the WebMite");
  EXPECT_EQ(PhysicalPinOf(25), 0);
  EXPECT_EQ(PhysicalPinOf(28), 34);
}

TEST_F(Pins, VariableNamesItsPin) {
  // The value 1 is header pin 1, so led stands for GP0. The table keeps the name as written, while
  // the map finds it by its upper-case form.
  EXPECT_EQ(Exec(u"led = 1"), u"");
  EXPECT_EQ(Exec(u"SETPIN led, DOUT"), u"");
  EXPECT_EQ(PinTable[0].PinName, u"led");
  EXPECT_EQ(*PinNameMap.Find(u"LED"), 0);
  EXPECT_EQ(Exec(u"SETPIN 4 + 0, DOUT"), u"");
  EXPECT_EQ(Exec(u"SETPIN led + 0, DIN"), u"");
  EXPECT_EQ(PinTable[0].PinName, u"led"); // an expression names nothing new
  ResetPinModel();
  EXPECT_EQ(PinTable[0].PinName, u"");
  EXPECT_EQ(PinNameMap.Find(u"LED"), nullptr);
}

TEST_F(Pins, SetpinForms) {
  EXPECT_EQ(Exec(u"SETPIN GP3, DIN, PULLUP"), u"");
  EXPECT_EQ(PinTable[3].PinMode, kPinDigitalIn);
  EXPECT_EQ(PinTable[3].PinLevel, 1);
  EXPECT_EQ(Exec(u"SETPIN GP3, DIN, PULLSIDEWAYS"), u"Expected PULLUP or PULLDOWN");
  EXPECT_EQ(Exec(u"SETPIN GP3, INTH"), u"Expected , and the interrupt SUB or label");
  // No program is loaded, so the SUB is entered by hand; SETPIN looks its name up when it sets the
  // interrupt.
  RoutineLines.Insert(u"HIT") = 1;
  EXPECT_EQ(Exec(u"SETPIN GP3, INTB, Hit, PULLDOWN"), u"");
  EXPECT_EQ(PinTable[3].PinIntType, 3);
  EXPECT_EQ(PinTable[3].PinIntRoutine, u"HIT");
  EXPECT_EQ(PinModeName(3), u"INTB");
  RoutineLines.Erase(u"HIT");

  EXPECT_EQ(Exec(u"SETPIN GP5, AIN"), u"GP5 cannot be an analogue input (use GP26, GP27 or GP28)");
  EXPECT_EQ(Exec(u"SETPIN 31, AIN"), u"");
  EXPECT_EQ(PinModeName(26), u"AIN");
  EXPECT_EQ(Exec(u"SETPIN GP4, HEARTBEAT"), u"Only GP25 (the on-board LED) can be HEARTBEAT");
  EXPECT_EQ(Exec(u"SETPIN GP4, PWM1A"), u"");
  EXPECT_EQ(PinModeName(4), u"PWM");
  EXPECT_EQ(Exec(u"SETPIN GP9, IR"), u"");
  EXPECT_EQ(PinModeName(9), u"IR");
  // An IR receiver's output rests high, so the pin starts at 1.
  EXPECT_EQ(PinTable[9].PinLevel, 1);
  EXPECT_EQ(Exec(u"SETPIN GP9, 0"), u"");
  EXPECT_EQ(PinModeName(9), u"OFF");
  EXPECT_EQ(Exec(u"SETPIN GP10, PIO1"), u"");
  EXPECT_EQ(PinModeName(10), u"PIO1");
  EXPECT_EQ(Exec(u"SETPIN GP10, DOUT extra"), u"Syntax error near 'extra'");

  // In the forms with several pins the position decides the role: the first pin is RX, the second
  // TX. The later lines give GP4 to GP6 to another bus without switching them off first.
  EXPECT_EQ(Exec(u"SETPIN GP0, GP1, COM1"), u"");
  EXPECT_EQ(PinTable[0].PinOwner, u"COM1 RX");
  EXPECT_EQ(PinTable[1].PinOwner, u"COM1 TX");
  EXPECT_EQ(Exec(u"SETPIN GP4, GP5, GP6, spi2"), u"");
  EXPECT_EQ(PinTable[6].PinOwner, u"SPI2 CLK");
  EXPECT_EQ(Exec(u"SETPIN GP4, GP5, I2C2"), u"");
  EXPECT_EQ(PinTable[5].PinOwner, u"I2C2 SCL");
  EXPECT_EQ(Exec(u"SETPIN GP4, GP5, GP6, COM2"), u"SETPIN rx, tx, COM2 needs 2 pins");

  EXPECT_EQ(Exec(u"SETPIN GP1, FFIN"), u"FFIN is only on GP1 of an RP2350 board");
  IsRp2350Board = 1;
  EXPECT_EQ(Exec(u"SETPIN GP1, FFIN, 100"), u"");
  EXPECT_EQ(PinModeName(1), u"FIN");
}

TEST_F(Pins, CountingSetupAndValues) {
  EXPECT_EQ(Exec(u"SETPIN GP7, FIN"), u"");
  // A counting pin at 0 V is preset to a 1000 Hz signal. The voltage stands for a frequency of 10
  // ^ (5 * V / 3.3), and 5 * 1.98 / 3.3 = 3.
  EXPECT_DOUBLE_EQ(PinTable[7].PinVolts, 1.98);
  EXPECT_DOUBLE_EQ(CountingPinValue(7), 1000);
  EXPECT_EQ(CountingValueText(7), u"1000.0 Hz");
  PinTable[7].PinVolts = 2.5;
  EXPECT_EQ(Exec(u"SETPIN GP7, FIN, 10"), u"");
  EXPECT_DOUBLE_EQ(PinTable[7].PinVolts, 2.5); // the user's voltage is kept
  EXPECT_EQ(Exec(u"SETPIN GP7, FIN, 5"), u"FIN gate time must be 10 to 100000 ms");
  EXPECT_EQ(Exec(u"SETPIN GP8, PIN, 0"), u"PIN: the number of cycles must be 1 to 10000");
  EXPECT_EQ(Exec(u"SETPIN GP8, PIN"), u"");
  EXPECT_EQ(CountingValueText(8), u"1.000 ms");

  // The scale is logarithmic with one decimal: 0.02 V gives 10 ^ 0.03 = 1.07, shown as 1.1. At
  // 0.01 V and below the signal counts as absent.
  struct Volts {
    double volts, hz;
  } table[] = {{0, 0}, {0.01, 0}, {0.02, 1.1}, {0.66, 10}, {1.98, 1000}, {3.3, 100000}};
  for (const Volts& v : table) {
    PinTable[8].PinVolts = v.volts;
    EXPECT_DOUBLE_EQ(FrequencyFromVolts(8), v.hz) << v.volts;
  }
  // Without a signal the period reads 0, so no division by a zero frequency reaches the program.
  PinTable[8].PinVolts = 0;
  EXPECT_DOUBLE_EQ(CountingPinValue(8), 0);

  // A 10 ms gate measures 1234 Hz as 1200.
  PinTable[7].PinCountKind = 1;
  PinTable[7].PinCountParam = 10;
  // The inverse of the voltage formula. In 10 ms, 1234 Hz makes 12.34 cycles, of which 12 are
  // counted, and 12 / 0.01 s is 1200.
  PinTable[7].PinVolts = 3.3 * std::log10(1234.0) / 5;
  EXPECT_DOUBLE_EQ(FrequencyFromVolts(7), 1234);
  EXPECT_DOUBLE_EQ(CountingPinValue(7), 1200);
}

TEST_F(Pins, TickCountsPulsesAndHeartbeat) {
  RunState = kRunning;
  EXPECT_EQ(Exec(u"SETPIN GP6, CIN"), u"");
  // At 1000 Hz half a second holds 500 cycles; with option 5 the same signal counts twice per
  // cycle, hence 1000 below.
  EXPECT_EQ(Exec(u"SETPIN GP9, CIN, 5"), u"");
  EXPECT_EQ(Exec(u"SETPIN GP25, HEARTBEAT"), u"");
  EXPECT_EQ(PinTable[25].PinLevel, 1);
  EXPECT_EQ(PinModeName(25), u"HEARTBEAT");
  EXPECT_EQ(Exec(u"SETPIN GP2, DOUT"), u"");
  PinTable[2].PinLevel = 1;
  PinTable[2].PinPulseEnd = FakeNow + 50;

  SimulationTick(); // sets the counting time base
  FakeNow += 500;
  SimulationTick();
  EXPECT_DOUBLE_EQ(PinTable[6].PinCountValue, 500);
  EXPECT_DOUBLE_EQ(PinTable[9].PinCountValue, 1000);
  EXPECT_EQ(CountingValueText(6), u"500 (1000.0 Hz)");
  EXPECT_EQ(PinTable[2].PinLevel, 0);
  EXPECT_EQ(PinTable[2].PinPulseEnd, 0);
  EXPECT_EQ(PinTable[25].PinLevel, 1);
  // The heartbeat changes once 1000 ms have passed, and the next period runs from the tick that
  // made the change. The change seen at 1100 ms is followed by one at 2100, so 2099 is still too
  // early.
  FakeNow += 600;
  SimulationTick();
  EXPECT_EQ(PinTable[25].PinLevel, 0);
  FakeNow += 999;
  SimulationTick();
  EXPECT_EQ(PinTable[25].PinLevel, 0);
  FakeNow += 1;
  SimulationTick();
  EXPECT_EQ(PinTable[25].PinLevel, 1);

  // The reset clears the counts and the counting time base. Otherwise the next tick would add the
  // whole 60 s pause as pulses.
  ResetSimulatedHardware();
  EXPECT_DOUBLE_EQ(PinTable[6].PinCountValue, 0);
  FakeNow += 60000; // idle time between runs is not counted
  SimulationTick();
  EXPECT_DOUBLE_EQ(PinTable[6].PinCountValue, 0);
}

TEST_F(Pins, ClaimsAndInterrupts) {
  // A pin claimed by one HC-SR04 role may pass to the other, but a pin set to IR keeps its owner.
  ClaimPin(3, u"HC-SR04 TRIG");
  EXPECT_EQ(PinTable[3].PinOwner, u"HC-SR04 TRIG");
  ClaimPin(3, u"HC-SR04 ECHO");
  EXPECT_EQ(PinTable[3].PinOwner, u"HC-SR04 ECHO");
  EXPECT_EQ(Exec(u"SETPIN GP5, IR"), u"");
  ClaimPin(5, u"HC-SR04 ECHO");
  EXPECT_EQ(PinTable[5].PinOwner, u"IR");
  ClearError();
  EXPECT_EQ(CheckPinFree(5, u"IR"), 1);
  EXPECT_EQ(CheckPinFree(5, u"COM1"), 0);
  // The message gives the header pin, so GP5 appears as pin 7.
  EXPECT_EQ(ErrorMessage, u"Pin 7 is already in use");
  ClearError();
  EXPECT_EQ(CheckPinFree(30, u"X"), 0);
  EXPECT_EQ(ErrorMessage, u"GP0 to GP29");
  ClearError();

  PinTable[4].PinMode = kPinDigitalIn;
  PinTable[4].PinIntType = 1; // INTH
  // The arguments are pin, old level and new level. INTH reacts to 0 to 1 only and INTB to both
  // directions, and nothing becomes pending unless a program runs.
  PinChangeInterrupt(4, 0, 1);
  EXPECT_EQ(PinTable[4].PinIntPending, 0); // no program runs
  RunState = kRunning;
  PinChangeInterrupt(4, 1, 0);
  EXPECT_EQ(PinTable[4].PinIntPending, 0);
  PinChangeInterrupt(4, 0, 1);
  EXPECT_EQ(PinTable[4].PinIntPending, 1);
  PinTable[4].PinIntPending = 0;
  PinTable[4].PinIntType = 3; // INTB
  PinChangeInterrupt(4, 1, 0);
  EXPECT_EQ(PinTable[4].PinIntPending, 1);
}

TEST_F(Pins, PinsListRows) {
  EXPECT_EQ(Exec(u"SETPIN GP25, HEARTBEAT"), u"");
  EXPECT_EQ(Exec(u"SETPIN GP28, AIN"), u"");
  PinTable[28].PinVolts = 1.5;
  EXPECT_EQ(Exec(u"SETPIN GP2, PWM"), u"");
  PinTable[2].PinDuty = 25;
  // PWM frequencies are kept per slice, and two neighbouring pins share one: GP2 and GP3 use slice
  // 1.
  PwmFrequency[1] = 1000;
  EXPECT_EQ(Exec(u"SETPIN GP8, CIN"), u"");
  std::vector<PinsListRow> rows;
  BuildPinsListRows(rows);
  // Only pins in use get a row, sorted by GP number and not by the order of the statements. The
  // checks below index the rows, so a wrong count has to end the test here.
  ASSERT_EQ(rows.size(), 4u);
  auto joined = [](const PinsListRow& r) { return r.gp + u"|" + r.pin + u"|" + r.mode + u"|" + r.value; };
  EXPECT_EQ(joined(rows[0]), u"GP2|4|PWM|25.0% @ 1000Hz");
  EXPECT_EQ(joined(rows[1]), u"GP8|11|CIN|0 (1000.0 Hz)");
  EXPECT_EQ(joined(rows[2]), u"GP25|LED|DOUT|1");
  EXPECT_EQ(joined(rows[3]), u"GP28|34|AIN|1.50V");
}
