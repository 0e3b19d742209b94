// The Pulse / Distance window on the real wx back end: its sliders and boxes change what
// PULSIN and DISTANCE give a running program, and its ticked "Always On Top" is kept over
// a restart of Tavrino.
#include "gui_fixture.h"

#include "core/settings_record.h"
#include "hardware/hardware.h"

namespace tav {
namespace {

class PulseDistanceGui : public GuiTavrinoTest {
protected:
  // The user drags a slider to value; waits until the window has handled it.
  static void Slide(int slider, int value) {
    SetGadgetState(slider, value);
    SimulateGadgetClick(slider);
    SettleUntil([=] {
      return (slider == GadgetPulseSlider ? SimulatedPulseWidth : SimulatedDistance) == value;
    });
  }
  // The user clicks both boxes; waits until the window has handled them.
  static void ClickNoPulseAndNoEcho() {
    SimulateGadgetClick(GadgetNoPulse);
    SimulateGadgetClick(GadgetNoEcho);
    SettleUntil([] {
      return NoPulseOption == GetGadgetState(GadgetNoPulse) &&
             NoEchoOption == GetGadgetState(GadgetNoEcho);
    });
  }
  static Text RunAndReadLastLine(const char16_t* program) {
    RunToEnd(program);
    return ConsoleLineText(ConsoleLineCount() - 1);
  }
};

TEST_F(PulseDistanceGui, SlidersAndBoxesChangeWhatTheProgramReads) {
  Menu(MenuIdViewPulseDistance);
  SettleUntil([] { return IsWindowVisible(WindowPulseDistance); });
  ASSERT_TRUE(IsWindowVisible(WindowPulseDistance));
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Not read by the program yet");

  Slide(GadgetPulseSlider, 2500);
  Slide(GadgetDistanceSlider, 37);
  EXPECT_EQ(GetGadgetText(GadgetPulseValue), u"2500 \u00b5s");
  EXPECT_EQ(GetGadgetText(GadgetDistanceValue), u"37 cm");
  const char16_t* program = u"SETPIN GP5, DIN\nPRINT PULSIN(GP5, 1); DISTANCE(GP3, GP4)\n";
  EXPECT_EQ(RunAndReadLastLine(program), u" 2500 37");
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Last read: DISTANCE on GP3 / GP4");
  MaybeSave(CaptureWindowImage(WindowPulseDistance), "pulse_distance");

  ClickNoPulseAndNoEcho();
  EXPECT_EQ(RunAndReadLastLine(program), u"-1-1");
  ClickNoPulseAndNoEcho();
}

TEST_F(PulseDistanceGui, AlwaysOnTopIsKeptOverARestart) {
  Menu(MenuIdViewPulseDistance);
  SettleUntil([] { return IsWindowVisible(WindowPulseDistance); });
  SimulateGadgetClick(GadgetPulseOnTop);
  SettleUntil([] { return Settings.Program.ToolWindowOnTop[ModulePulseDistance]; });
  EXPECT_TRUE(Settings.Program.ToolWindowOnTop[ModulePulseDistance]);
  EXPECT_TRUE(GetWindowStayOnTop(WindowPulseDistance));

  RunExitSequence(); // writes the settings file, closes the windows
  Settings = SettingsRecord{};
  ASSERT_EQ(StartTavrino(StartOptions{}), 0);
  SettleUntil(MainWindowOnScreen);
  EXPECT_TRUE(Settings.Program.ToolWindowOnTop[ModulePulseDistance]);
  EXPECT_TRUE(GetWindowStayOnTop(WindowPulseDistance));
  EXPECT_EQ(GetGadgetState(GadgetPulseOnTop), 1);
  EXPECT_FALSE(GetWindowStayOnTop(WindowKeypad));
}

} // namespace
} // namespace tav
