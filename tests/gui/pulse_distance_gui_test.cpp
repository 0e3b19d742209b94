// The Pulse / Distance window on the real wx back end: its sliders and boxes change what
// PULSIN and DISTANCE give a running program, and its ticked "Always On Top" is kept over
// a restart of Tavrino.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "core/settings_record.h"
#include "editor/code_editor.h"
#include "hardware/hardware.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

class PulseDistanceGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_pulse_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(200);
  }
  void TearDown() override {
    RunExitSequence();
    const int64_t end = NowMs() + 100;
    while (NowMs() < end) WaitWindowEvent(10);
    std::filesystem::remove_all(Folder);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  static void Menu(int id) {
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = WindowMain;
    e.MenuId = id;
    HandleEvent(e);
  }
  // The user drags a slider to value, or clicks a box.
  static void Slide(int slider, int value) {
    SetGadgetState(slider, value);
    SimulateGadgetClick(slider);
    Settle(100);
  }
  static Text RunAndReadLastLine(const char16_t* program) {
    SetEditorText(program);
    Menu(MenuIdRun);
    RunMainLoopUntil([] { return RunState == kStopped; }, 5000);
    return ConsoleLineText(ConsoleLineCount() - 1);
  }
  // A picture of the window for a person to look at, when TAV_SCREENSHOT_DIR is set.
  static void MaybeSave(int window, const char* name) {
    const char* dir = std::getenv("TAV_SCREENSHOT_DIR");
    if (!dir) return;
    const Image image = CaptureWindowImage(window);
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6 %d %d 255\n", image.Width, image.Height);
    for (uint32_t p : image.Pixels) {
      const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  std::filesystem::path Folder;
};

TEST_F(PulseDistanceGui, SlidersAndBoxesChangeWhatTheProgramReads) {
  Menu(MenuIdViewPulseDistance);
  Settle(200);
  ASSERT_TRUE(IsWindowVisible(WindowPulseDistance));
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Not read by the program yet");

  Slide(GadgetPulseSlider, 2500);
  Slide(GadgetDistanceSlider, 37);
  EXPECT_EQ(GetGadgetText(GadgetPulseValue), u"2500 \u00b5s");
  EXPECT_EQ(GetGadgetText(GadgetDistanceValue), u"37 cm");
  const char16_t* program = u"SETPIN GP5, DIN\nPRINT PULSIN(GP5, 1); DISTANCE(GP3, GP4)\n";
  EXPECT_EQ(RunAndReadLastLine(program), u" 2500 37");
  EXPECT_EQ(GetGadgetText(GadgetPulseLastRead), u"Last read: DISTANCE on GP3 / GP4");
  MaybeSave(WindowPulseDistance, "pulse_distance");

  SimulateGadgetClick(GadgetNoPulse);
  SimulateGadgetClick(GadgetNoEcho);
  Settle(100);
  EXPECT_EQ(RunAndReadLastLine(program), u"-1-1");
  SimulateGadgetClick(GadgetNoPulse);
  SimulateGadgetClick(GadgetNoEcho);
  Settle(100);
}

TEST_F(PulseDistanceGui, AlwaysOnTopIsKeptOverARestart) {
  Menu(MenuIdViewPulseDistance);
  Settle(100);
  SimulateGadgetClick(GadgetPulseOnTop);
  Settle(100);
  EXPECT_TRUE(Settings.Program.ToolWindowOnTop[ModulePulseDistance]);
  EXPECT_TRUE(GetWindowStayOnTop(WindowPulseDistance));

  RunExitSequence(); // writes the settings file, closes the windows
  Settings = SettingsRecord{};
  ASSERT_EQ(StartTavrino(StartOptions{}), 0);
  Settle(200);
  EXPECT_TRUE(Settings.Program.ToolWindowOnTop[ModulePulseDistance]);
  EXPECT_TRUE(GetWindowStayOnTop(WindowPulseDistance));
  EXPECT_EQ(GetGadgetState(GadgetPulseOnTop), 1);
  EXPECT_FALSE(GetWindowStayOnTop(WindowKeypad));
}

} // namespace
} // namespace tav
