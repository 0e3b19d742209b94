// Tavrino started on the real wx back end with a fresh settings folder of the test's own,
// and the small steps GUI tests take: let the main loop run, choose a menu item, run a
// program, save a picture of a window for a person to look at.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "display/display.h"
#include "editor/code_editor.h"
#include "editor/watch_window.h"
#include "hardware/com_ports.h"
#include "hardware/hardware.h"
#include "hardware/ir.h"
#include "hardware/servos.h"
#include "hardware/ws2812.h"
#include "interpreter/run_control.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/windows.h"
#include "support/events.h"
#include "support/program_state.h"
#include "editor_window.h"
#include "x11_helpers.h"

namespace tav {

// A fresh folder of the test's own under the test temp folder: name and the process id
// (tests of several processes at once never share one).
inline std::filesystem::path FreshFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A picture of a window as a PPM file name.ppm, when TAV_SCREENSHOT_DIR is set.
inline void SaveScreenshot(const Image& image, const char* name) {
  const char* dir = std::getenv("TAV_SCREENSHOT_DIR");
  if (!dir) return;
  FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
  if (!f) return;
  std::fprintf(f, "P6 %d %d 255\n", image.Width, image.Height);
  for (uint32_t p : image.Pixels) {
    const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

// True when some console line reads exactly line.
inline bool ConsoleHolds(const Text& line) {
  for (int i = 0; i < ConsoleLineCount(); ++i)
    if (ConsoleLineText(i) == line) return true;
  return false;
}

// The pixels of a window's picture (shown) that differ from the picture drawn on its canvas
// gadget, the canvas at the window's left edge and top pixels down; -1 when the sizes do
// not fit.
inline int PixelsUnlikeCanvas(const Image& shown, int canvas, int top) {
  const Image drawn = GetGadgetImage(canvas);
  if (shown.Width != drawn.Width || shown.Height != drawn.Height + top) return -1;
  int differ = 0;
  for (int y = 0; y < drawn.Height; ++y)
    for (int x = 0; x < drawn.Width; ++x)
      differ +=
          (ImagePixel(shown, x, y + top) & 0xFFFFFF) != (ImagePixel(drawn, x, y) & 0xFFFFFF);
  return differ;
}

// The marks of the shown tool windows as a new process has them: the windows of an earlier
// test's Tavrino are closed at its end, their marks stay (and would tick their modules).
inline void ForgetShownWindows() {
  for (int* shown : {&ConsoleShown, &I2cDevicesShown, &KeypadShown, &PicoDeviceShown,
                     &Ds18b20Shown, &WifiSimShown, &DisplayWindowShown, &SerialTerminalShown,
                     &PulseDistanceShown, &IrRemoteShown, &ServosShown, &Ws2812Shown,
                     &WatchWindowShown})
    *shown = 0;
}

// Each test starts Tavrino afresh in the one test process, with a settings folder of its
// own (Folder / "config"); what one test leaves behind (a running program, a dialog's
// answer, a pending event, the program file) is put away before the next starts.
class GuiTavrinoTest : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = FreshFolder(std::string("tav_gui_") + ::testing::UnitTest::GetInstance()
                                                        ->current_test_info()
                                                        ->test_suite_name());
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    test::ForgetProgramFile();
    ForgetShownWindows();
    // With no window manager the keys go to the window under the pointer: it starts where
    // a new X server has it, not where an earlier test's click left it.
    CentrePointer();
    FlushEvents();
    ASSERT_EQ(StartTavrino(Options), 0);
    Started = true;
    ASSERT_TRUE(SettleUntil(MainWindowOnScreen)) << "the main window was never shown";
  }
  void TearDown() override {
    if (!Started) return;
    Started = false;
    if (RunState != kStopped) StopRunningProgram();
    SetMessageDialogShownHook({});
    SetMessageDialogPolicy({});
    RunExitSequence();
    const int64_t end = NowMs() + 100;
    while (NowMs() < end) WaitWindowEvent(10);
    FlushEvents();
    std::filesystem::remove_all(Folder);
  }
  // The main loop runs for ms, one pass at least: a pump only, never what a check relies on
  // (a check waits with SettleUntil for the state it checks).
  static void Settle(int ms) {
    const int64_t end = NowMs() + ms;
    do MainLoopPass(10);
    while (NowMs() < end && !MainLoop.QuitLoop);
  }
  // The main loop runs until done() holds; false when it did not within ms. done() is asked
  // first, so a state that holds already costs no wait.
  static bool SettleUntil(const std::function<bool()>& done, int ms = kGenerousWaitMs) {
    return RunMainLoopUntil(done, ms);
  }
  // The main loop runs until done() holds; false when it did not within a minute.
  static bool WaitFor(const std::function<bool()>& done) { return RunMainLoopUntil(done, 60000); }
  // The main loop runs until every event queued before the call has been handled: a marker
  // that every handler ignores (a refused page of no web view) goes in behind them, and the
  // queue is first in, first out. For a check that nothing happened: what would have made it
  // happen has been handled by then.
  static bool SettleUntilHandled() {
    static int markers = 0;
    WindowEvent marker;
    marker.Kind = EventKind::WebNavigate;
    marker.Window = WindowMain;
    marker.Gadget = -1;
    marker.Data = u"tavrino-test-marker:" + Utf8ToText(std::to_string(++markers));
    PostEvent(marker);
    const Text data = marker.Data;
    return SettleUntil([data] {
      return MainLoop.Event.Kind == EventKind::WebNavigate && MainLoop.Event.Data == data;
    });
  }
  // The main loop runs until the running program has gone round its loop of PAUSEs the
  // given times (each PAUSE sets a new wake time), or has stopped: what a window did to it
  // has reached it by then, an interrupt included.
  static void SettleRounds(int rounds) {
    int64_t wake = WakeTime;
    SettleUntil([&] {
      if (WakeTime != wake) {
        wake = WakeTime;
        --rounds;
      }
      return rounds <= 0 || RunState == kStopped;
    });
  }
  // The window is mapped on the X server (viewable), not only shown to wx: a user sees it.
  static bool OnScreen(int window) {
    return WindowExists(window) &&
           CountVisibleWindowsTitled(TextToUtf8(GetWindowTitle(window)).c_str()) > 0;
  }
  // The keyboard focus is in the window (keys typed now go to it).
  static bool HasKeyboard(int window) {
    return WindowExists(window) &&
           HasInputFocusTitled(TextToUtf8(GetWindowTitle(window)).c_str());
  }
  static bool MainWindowOnScreen() { return OnScreen(WindowMain); }
  // A point of the gadget on the screen where its window is on top, so that a click there
  // reaches the gadget (every other window stays above the main window and may lie over
  // part of it); false while other windows cover all of it.
  static bool UncoveredPoint(int gadget, int& x, int& y) {
    const UiRect at = GadgetScreenRect(gadget);
    const int window = GadgetWindow(gadget);
    return at.Width > 0 && WindowExists(window) &&
           UncoveredPointIn(TextToUtf8(GetWindowTitle(window)).c_str(), true, at.X, at.Y,
                            at.Width, at.Height, x, y);
  }
  static void Menu(int id, int window = WindowMain) { HandleEvent(test::MenuEvent(id, window)); }
  // Puts the program in the editor and presses Run; the caller waits as it needs.
  static void Run(const Text& program) {
    SetEditorText(program);
    Menu(MenuIdRun);
  }
  // Runs the program until it stops.
  static void RunToEnd(const Text& program) {
    Run(program);
    SettleUntil([] { return RunState == kStopped; });
  }
  static void MaybeSave(const Image& image, const char* name) { SaveScreenshot(image, name); }
  // How Tavrino starts; a fixture may change it in its constructor.
  StartOptions Options;
  std::filesystem::path Folder;
  bool Started = false;
};

} // namespace tav
