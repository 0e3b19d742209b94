// ADC sampling with a test clock and set input voltages, and the hardware-use scan of a
// program's statements.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/run_state.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "interpreter/block_linking.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "support/statement.h"
#include "interpreter/arrays.h"

using namespace tav;

namespace {

// In milliseconds. The fixture's clock reads this variable, so a test moves time by assigning it.
// It isn't reset between tests, so expectations are relative to its current value.
int64_t FakeNow = 70000;

Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }

// The key is the upper-case name with its index, such as "A!(0)" for an element of a!. A missing
// element gives -999, which no test expects, so the comparison fails.
double Element(const char16_t* key) {
  const VarRef v = FindRefAt(0, key, false);
  return v ? v.Number() : -999;
}

class AdcAndScan : public ::testing::Test {
protected:
  void SetUp() override {
    SetClockSourceForTests([] { return FakeNow; });
    ResetVariables(false);
    ClearPinVoltages();
    ResetPinModel();
    ResetSimulatedHardware();
    CloseAdc();
    RunState = kRunning;
  }
  // The run state, program and clock source are global, so they are put back for whichever test
  // runs next.
  void TearDown() override {
    CloseAdc();
    RunState = kStopped;
    LoadProgram(u"");
    SetClockSourceForTests(nullptr);
  }
};

} // namespace

TEST_F(AdcAndScan, StartFillsEachChannelScaledOrNotAndWaits) {
  PinTable[26].PinVolts = 1.65;
  PinTable[27].PinVolts = 3.3;
  Exec(u"DIM a!(99), b!(99)");
  EXPECT_EQ(Exec(u"ADC OPEN 1000, 2"), u"");
  EXPECT_EQ(PinTable[26].PinMode, kPinAnalogIn);
  EXPECT_EQ(Exec(u"ADC START a!(), b!(), 0, 100"), u"");
  // 1.65 V is half of the 3.3 V full scale, so the range 0 to 100 gives 50.
  EXPECT_DOUBLE_EQ(Element(u"A!(0)"), 50);  // scaled
  EXPECT_DOUBLE_EQ(Element(u"B!(99)"), 3.3); // no range given: volts
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, FakeNow + 200); // 2 channels x 100 samples at 1000 Hz
  EXPECT_EQ(Exec(u"ADC CLOSE"), u"");
  EXPECT_EQ(PinTable[26].PinMode, kPinOff); // claimed by OPEN: given back
}

// SETPIN made the pin analogue before OPEN, so closing must not turn it off as it does a pin that
// OPEN claimed.
TEST_F(AdcAndScan, AnAnalogueInputStaysOneAfterClose) {
  Exec(u"SETPIN GP26, AIN");
  EXPECT_EQ(Exec(u"ADC OPEN 1000, 1"), u"");
  CloseAdc();
  EXPECT_EQ(PinTable[26].PinMode, kPinAnalogIn);
}

TEST_F(AdcAndScan, RunFillsTheBuffersInTurnWithPackedSamples) {
  PinTable[26].PinVolts = 3.3;
  PinTable[27].PinVolts = 0;
  Exec(u"DIM a%(9), b%(9)");
  Exec(u"ADC OPEN 1000, 2");
  EXPECT_EQ(Exec(u"ADC RUN a%(), b%()"), u"");
  const int64_t start = FakeNow;
  // 0 until a buffer is full, then 1 for a% at 80 ms, 2 for b% at 160 ms and 1 again at 240 ms.
  const int expected[] = {0, 1, 2, 1};
  for (int i = 0; i < 4; ++i) {
    FakeNow = start + 80 * i; // 10 elements x 8 samples at 1000 Hz: a buffer per 80 ms
    SimulationTick();
    EXPECT_EQ(AdcRunBuffer, expected[i]) << i;
  }
  // Channel 0, 1, 0, 1 ... from the lowest byte: 255, 0, 255, 0 ...
  EXPECT_EQ(Element(u"A%(9)"), double(int64_t(0x00FF00FF00FF00FFull)));
  // The value needs 56 bits and a double holds 53, so both sides round alike and the lowest bits
  // aren't really compared.
  EXPECT_EQ(Element(u"B%(0)"), double(int64_t(0x00FF00FF00FF00FFull)));
}

TEST_F(AdcAndScan, ScanMarksServosAndListsAddressesAndPortsWithoutRunningCode) {
  // &H68 and COM2 each appear twice but must be listed once. The undeclared name and the call to
  // Touch() give no address, and a file name is no port.
  LoadProgram(u"CONST rtc = &H68\n"
              u"SETPIN GP4, PWM\n"
              u"SERVO 2, 50\n"
              u"I2C WRITE rtc, 0, 1, 0\n"
              u"I2C READ &H50, 0, 1, x\n"
              u"I2C2 WRITE &H68, 0, 1, 0\n"
              u"I2C WRITE later, 0, 1, 0\n"
              u"I2C WRITE Touch(), 0, 1, 0\n"
              u"OPEN \"COM2:9600\" AS #1\n"
              u"open \" com2:115200\" as #2\n"
              u"OPEN \"data.txt\" FOR INPUT AS #3\n"
              u"FUNCTION Touch()\n"
              u"  PRINT \"ran\"\n"
              u"  Touch = &H40\n"
              u"END FUNCTION\n");
  ASSERT_TRUE(BuildBlockLinks());
  PrescanDeclarations(true, true); // runs CONST and SETPIN, as the editor's prescan does
  ReportHardwareUse(0);
  EXPECT_EQ(ScannedI2cAddresses, (std::vector<int>{0x68, 0x50}));
  EXPECT_EQ(ScannedComPorts, (std::vector<int>{2}));
  EXPECT_EQ(PinTable[4].PinIsServo, 1);
  // At 50 Hz a period lasts 20 ms, so 7.5 % is a 1.5 ms pulse, the servo's middle position.
  EXPECT_EQ(PinTable[4].PinDuty, 7.5);
  EXPECT_EQ(PwmFrequency[2], 50);
  EXPECT_EQ(ErrorPending, 0);

  // Starts at a value the check below rejects, so I2cUseLine must have set it.
  int missing = -1;
  SetDefaultI2cDevices(); // a DS3231 at &H68 and an LM75 at &H48
  // The LM75 is on the bus but the program never addresses it, so it isn't named.
  EXPECT_EQ(I2cUseLine(missing), u"Program uses: &H68 DS3231 clock,  &H50 nothing there (use Add)");
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(ComUseLine(), u"* program opens COM2");
}
