// PWM channel duties and frequencies, PULSE timing through the tick, and the Pulse /
// Distance window's sliders and boxes as PULSIN and DISTANCE read them.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/windows.h"
#include "support/statement.h"

using namespace tav;

namespace {

int64_t FakeNow = 50000;

Text Exec(const char16_t* statement) { return test::StatementMessage(statement); }

double Number(const char16_t* expression) {
  Exec((Text(u"result = ") + expression).c_str());
  const Variable* v = FindVariable(u"RESULT");
  return v ? v->number : -999;
}

class PwmPulses : public ::testing::Test {
protected:
  void SetUp() override {
    SetClockSourceForTests([] { return FakeNow; });
    ResetVariables(false);
    ResetPinModel();
    ResetSimulatedHardware();
    SimulatedPulseWidth = 1500, SimulatedDistance = 100;
    NoPulseOption = NoEchoOption = 0;
    PulseLastReadText.clear();
    RunState = kRunning; // the tick acts only on a running program
  }
  void TearDown() override {
    RunState = kStopped;
    SetClockSourceForTests(nullptr);
  }
};

} // namespace

TEST_F(PwmPulses, PwmSetsTheChannelsPins) {
  Exec(u"SETPIN GP2, PWM");
  Exec(u"SETPIN GP3, PWM");
  Exec(u"SETPIN GP18, PWM"); // channel 1 too (A output)
  PinTable[3].PinDuty = 40;
  PinTable[18].PinIsServo = 1;
  EXPECT_EQ(Exec(u"PWM 1, 1000, 25"), u"");
  EXPECT_EQ(PinTable[2].PinDuty, 25);
  EXPECT_EQ(PinTable[18].PinDuty, 25);
  EXPECT_EQ(PinTable[18].PinIsServo, 0); // PWM takes it over from SERVO
  EXPECT_EQ(PinTable[3].PinDuty, 40);    // no dutyB: kept
  EXPECT_EQ(PwmFrequency[1], 1000);
  EXPECT_EQ(Exec(u"PWM 1, 2000, , 75"), u"");
  EXPECT_EQ(PinTable[2].PinDuty, 25);
  EXPECT_EQ(PinTable[3].PinDuty, 75);
  EXPECT_EQ(PwmFrequency[1], 2000);
  EXPECT_EQ(Exec(u"PWM 1, OFF"), u"");
  EXPECT_EQ(PinTable[2].PinDuty, 0);
  EXPECT_EQ(PinTable[3].PinDuty, 0);
  EXPECT_EQ(PwmFrequency[1], 2000); // OFF keeps the frequency
  // A failing statement changes nothing.
  EXPECT_NE(Exec(u"PWM 1, 100, 101"), u"");
  EXPECT_EQ(PwmFrequency[1], 2000);
}

TEST_F(PwmPulses, PulseFlipsOnceAndEndsAtTheLaterEnd) {
  Exec(u"SETPIN GP2, DOUT");
  EXPECT_EQ(Exec(u"PULSE GP2, 0.3"), u"");
  EXPECT_EQ(PinTable[2].PinLevel, 1);
  EXPECT_EQ(PinTable[2].PinPulseEnd, FakeNow + 1); // below 1 ms counts as 1 ms
  EXPECT_EQ(Exec(u"PULSE GP2, 10.2"), u"");          // running: not inverted again
  EXPECT_EQ(PinTable[2].PinLevel, 1);
  FakeNow += 10;
  SimulationTick();
  EXPECT_EQ(PinTable[2].PinLevel, 1); // 10.2 ms rounds up to 11
  FakeNow += 1;
  SimulationTick();
  EXPECT_EQ(PinTable[2].PinLevel, 0);
  EXPECT_EQ(PinTable[2].PinPulseEnd, 0);
  EXPECT_EQ(Exec(u"PULSE GP2, 0"), u""); // nothing happens
  EXPECT_EQ(PinTable[2].PinLevel, 0);
}

TEST_F(PwmPulses, DistanceClaimsFreePinsOnly) {
  EXPECT_EQ(Number(u"DISTANCE(GP3)"), 100);
  EXPECT_EQ(PinTable[3].PinOwner, u"HC-SR04 TRIG/ECHO");
  EXPECT_EQ(PulseLastReadText, u"DISTANCE on GP3");
  EXPECT_EQ(Number(u"DISTANCE(GP3, GP4)"), 100);
  EXPECT_EQ(PinTable[3].PinOwner, u"HC-SR04 TRIG"); // a sibling label takes over
  EXPECT_EQ(PinTable[4].PinOwner, u"HC-SR04 ECHO");
  EXPECT_EQ(PulseLastReadText, u"DISTANCE on GP3 / GP4");
  Exec(u"SETPIN GP6, DOUT");
  NoEchoOption = 1;
  EXPECT_EQ(Number(u"DISTANCE(GP6)"), -1);
  EXPECT_EQ(PinTable[6].PinMode, kPinDigitalOut);
}

// The window as the user plays it: the sliders and boxes reach PULSIN and DISTANCE, and
// the window shows the values and the last reading.
TEST_F(PwmPulses, WindowSlidersAndBoxesDriveTheReadings) {
  HeadlessResetUi();
  ResetEventDispatch();
  ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
  BuildToolWindow(WindowPulseDistance);
  RefreshPulseDistanceWindow();
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Not read by the program yet");
  EXPECT_EQ(GetGadgetText(GadgetDistanceValue), u"100 cm");

  auto user = [](int gadget, int state) {
    SetGadgetState(gadget, state);
    WindowEvent e;
    e.Kind = EventKind::Gadget;
    e.Window = WindowPulseDistance;
    e.Gadget = gadget;
    e.Type = EventType::Change;
    HandleEvent(e);
  };
  Exec(u"SETPIN GP5, DIN");
  user(GadgetPulseSlider, 800);
  EXPECT_EQ(GetGadgetText(GadgetPulseValue), u"800 \u00b5s");
  EXPECT_EQ(Number(u"PULSIN(GP5, 1, 1000)"), 800);
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Last read: PULSIN on GP5");
  user(GadgetNoPulse, 1);
  EXPECT_EQ(Number(u"PULSIN(GP5, 1)"), -1);
  user(GadgetDistanceSlider, 250);
  EXPECT_EQ(GetGadgetText(GadgetDistanceValue), u"250 cm");
  EXPECT_EQ(Number(u"DISTANCE(GP7)"), 250);
  user(GadgetNoEcho, 1);
  EXPECT_EQ(Number(u"DISTANCE(GP7)"), -1);
  ClearPulseReading(); // as RUN does
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Not read by the program yet");
  HeadlessResetUi();
}
