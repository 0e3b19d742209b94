// The real program and basrun, each started as a process of its own, end on SIGTERM and
// SIGINT as File > Exit does, without asking: the settings are written and an unsaved
// program's text is kept in a new file beside it. Until they caught the signals themselves
// the sound library swallowed both and a log-out waited on Tavrino for ever.
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "core/clock.h"
#include "desktop_fixture.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/windows.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;

using test::WriteBytes;

// Waits (polling, at most ms: the machine may be busy) until ready() holds.
template <class F> bool WaitFor(F ready, int ms = 60000) {
  for (int64_t end = NowMs() + ms; NowMs() < end; SleepMs(50))
    if (ready())
      return true;
  return ready();
}

#ifdef TAV_TAVRINO_PATH
// A line typed at the end of the program in the main window (titled title): true once the
// title's star shows the program changed.
bool TypeALineIntoTheEditor(const char* title) {
  bool changed = false;
  int x = 0, y = 0, w = 0, h = 0;
  // Typed into the code editor as a user types: a click into it, then the keys. Every
  // other window stays above the main window, and the Console (shown for the program's
  // PRINT) and the pop-outs may lie over the editor: the click goes where none does, and
  // when they cover all of it, the one on top at its middle is closed first, as a user
  // moves it out of the way. The Console is closed in any case (so that it shows again
  // only for a run). The keys go once the window manager has passed the click on and
  // given the main window the focus; start-up may still activate the Console after that:
  // then the keys reach no editor and it all goes again.
  const char* console = "Tavrino - Console";
  for (int64_t end = NowMs() + 60000; !changed && NowMs() < end;) {
    // The editor's part that holds lines on any layout: below the menu bar, the toolbar
    // and the Program label, above the Pins and Variables panels, right of the margin.
    WindowRectTitled(title, x, y, w, h);
    const int left = x + w / 10, top = y + h * 3 / 10, width = w * 8 / 10, height = h / 4;
    int px = 0, py = 0;
    const bool consoleShown = CountVisibleWindowsTitled(console) > 0;
    if (consoleShown || !UncoveredPointIn(title, false, left, top, width, height, px, py)) {
      const std::string cover =
          consoleShown ? console : TopWindowTitleAt(left + width / 2, top + height / 2);
      if (cover.rfind("Tavrino - ", 0) == 0) {
        CloseWindowsTitled(cover.c_str());
        WaitFor([&] { return CountVisibleWindowsTitled(cover.c_str()) == 0; }, 3000);
      } else { // nothing of Tavrino's on top there: the main window is still being shown
        WaitFor([&] { return UncoveredPointIn(title, false, left, top, width, height, px, py); },
                3000);
      }
      continue;
    }
    ClickScreen(px, py);
    if (!WaitFor([&] { return HasInputFocusTitled(title); }, 3000))
      continue;
    PressChord({XK_Control_L, XK_End});
    for (unsigned long key : {XK_Return, XK_R, XK_E, XK_M})
      PressChord({key});
    changed = WaitFor([&] { return WindowTitleStarting(title).find('*') != std::string::npos; },
                      3000);
  }
  return changed;
}
#endif

class QuitSignalProcess : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    Folder = FreshFolder("tav_quit_" + std::to_string(GetParam()));
    std::filesystem::create_directories(Folder / "config");
    std::filesystem::create_directories(Folder / "drive_a");
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::filesystem::path Folder;
};

#ifdef TAV_TAVRINO_PATH
TEST_P(QuitSignalProcess, TavrinoEndsAsExitDoesKeepingTheUnsavedProgram) {
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  const StopProcessAtExit stopWm{wm};
  ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
  const std::filesystem::path program = Folder / "ends.bas";
  WriteBytes(program, "PRINT \"running\"\r\nDO : LOOP\r\n");
  const pid_t child = SpawnProcess({TAV_TAVRINO_PATH, program.string()}, Folder / "output.txt");
  ASSERT_GT(child, 0);

  // A line typed at the end of the program, then Run: the program runs with its change
  // unsaved (the title's star).
  const char* title = "Tavrino (Ver 1.2a) - ends.bas";
  int x = 0, y = 0, w = 0, h = 0;
  const bool shown = WaitFor([&] { return WindowRectTitled(title, x, y, w, h); });
  bool changed = false, running = false;
  if (shown) {
    changed = TypeALineIntoTheEditor(title);
    // F5 in the editor: the run shows the Console again.
    PressChord({XK_F5});
    running = WaitFor([&] { return CountVisibleWindowsTitled("Tavrino - Console") > 0; });
  }
  kill(child, GetParam());
  const int status = WaitForExit(child, 60000);
  ASSERT_TRUE(shown) << "the main window did not appear";
  EXPECT_TRUE(changed) << "the typed line did not mark the program changed";
  EXPECT_TRUE(running) << "the program's console did not appear";
  ASSERT_NE(status, -1) << "Tavrino went on after the signal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(Folder / "config" / "Tavrino" / "Tavrino.ini"));
  EXPECT_EQ(ReadBytes(program), "PRINT \"running\"\r\nDO : LOOP\r\n");
  std::string kept = ReadBytes(Folder / "ends.unsaved.bas");
  for (char& c : kept)
    c = char(std::toupper((unsigned char)c));
  EXPECT_EQ(kept.rfind("PRINT \"RUNNING\"\r\nDO : LOOP\r\n", 0), 0u) << kept;
  EXPECT_NE(kept.find("\r\nREM"), std::string::npos) << kept;
}
#endif

#ifdef TAV_TAVRINO_PATH
// The signal comes while File > Open's requester is open (its loop is the toolkit's, inside
// Tavrino's): the unsaved text is kept and Tavrino ends without anyone answering it. (That
// the text is kept before the requester closes: quit_signal_requester_gui_test.cpp.)
TEST_P(QuitSignalProcess, TavrinoKeepsTheUnsavedProgramWhileARequesterIsOpen) {
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  const StopProcessAtExit stopWm{wm};
  ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
  const std::filesystem::path program = Folder / "asks.bas";
  WriteBytes(program, "PRINT \"asks\"\r\n");
  const pid_t child = SpawnProcess({TAV_TAVRINO_PATH, program.string()}, Folder / "output.txt");
  ASSERT_GT(child, 0);
  const char* title = "Tavrino (Ver 1.2a) - asks.bas";
  const char* requester = "Open MMBasic program";
  const std::filesystem::path kept = Folder / "asks.unsaved.bas";
  int x = 0, y = 0, w = 0, h = 0;
  const bool shown = WaitFor([&] { return WindowRectTitled(title, x, y, w, h); });
  bool changed = false, asking = false, keptAfterSignal = false;
  if (shown && (changed = TypeALineIntoTheEditor(title))) {
    // Ctrl+O in the editor, which has the keyboard after the typing.
    PressChord({XK_Control_L, XK_o});
    asking = WaitFor([&] { return CountVisibleWindowsTitled(requester) > 0; });
  }
  if (asking) {
    kill(child, GetParam());
    keptAfterSignal = WaitFor([&] { return std::filesystem::exists(kept); });
  } else {
    kill(child, SIGTERM);
  }
  const int status = WaitForExit(child, 60000);
  ASSERT_TRUE(shown) << "the main window did not appear";
  EXPECT_TRUE(changed) << "the typed line did not mark the program changed";
  ASSERT_TRUE(asking) << "File > Open's requester did not appear";
  EXPECT_TRUE(keptAfterSignal) << "the unsaved program was not kept";
  ASSERT_NE(status, -1) << "Tavrino went on after the signal";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadBytes(program), "PRINT \"asks\"\r\n");
  std::string text = ReadBytes(kept);
  for (char& c : text)
    c = char(std::toupper((unsigned char)c));
  EXPECT_EQ(text.rfind("PRINT \"ASKS\"\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("\r\nREM"), std::string::npos) << text;
}
#endif

#ifdef TAV_BASRUN_PATH
TEST_P(QuitSignalProcess, BasrunStopsTheRunAndPrintsTheConsole) {
  const std::filesystem::path program = Folder / "loop.bas";
  // The file tells the test that the run has started.
  WriteBytes(program, "PRINT \"before\"\r\nOPEN \"started.txt\" FOR OUTPUT AS #1\r\n"
                     "CLOSE #1\r\nDO : LOOP\r\n");
  const std::filesystem::path drive = Folder / "drive_a";
  const pid_t child = SpawnProcess({TAV_BASRUN_PATH, program.string(), "--drive-a", drive.string(),
                             "--timeout", "120"},
                            Folder / "output.txt");
  ASSERT_GT(child, 0);
  const bool started = WaitFor([&] { return std::filesystem::exists(drive / "started.txt"); });
  kill(child, GetParam());
  const int status = WaitForExit(child, 60000);
  ASSERT_TRUE(started);
  ASSERT_NE(status, -1) << "basrun went on after the signal";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  EXPECT_NE(ReadBytes(Folder / "output.txt").find("before\n"), std::string::npos);
}
#endif

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalProcess, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

#ifdef TAV_TAVRINO_PATH
// ---------------------------------------------------------------------------------------
// The start after a signal: the notice of the kept program comes while the windows are
// still being laid out (the window manager maximises the main window, the Console is
// shown), and they are laid out as after any other start all the same.

// Where the gadgets of the main window and the Console stand, as text (inside their
// windows, with the windows' inner sizes).
std::string GadgetLayout() {
  std::ostringstream out;
  for (int window : {WindowMain, WindowConsole})
    out << "window " << window << ": " << WindowWidth(window) << "x" << WindowHeight(window)
        << "\n";
  for (int gadget : {GadgetCodeSplitter, GadgetCodeEditor, GadgetPinsList, GadgetVariablesList,
                     GadgetConsoleOnTop, GadgetConsoleMonitor, GadgetConsoleWordWrap,
                     GadgetConsoleOutput, GadgetConsoleInputLabel, GadgetConsoleInput})
    out << "gadget " << gadget << ": " << GadgetX(gadget) << "," << GadgetY(gadget) << " "
        << GadgetWidth(gadget) << "x" << GadgetHeight(gadget) << "\n";
  return out.str();
}

// The main loop runs until the layout has not changed for a second (a minute at most); the
// layout then.
std::string SteadyLayout() {
  std::string last = GadgetLayout();
  int64_t since = NowMs();
  RunMainLoopUntil(
      [&] {
        const std::string now = GadgetLayout();
        if (now != last) {
          last = now;
          since = NowMs();
        }
        return NowMs() - since >= 1000;
      },
      60000);
  return last;
}

// Tavrino started in this process on the settings in config, as GuiTavrinoTest starts it.
bool StartInProcess(const std::filesystem::path& config) {
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  test::ForgetProgramFile();
  ForgetShownWindows();
  CentrePointer();
  FlushEvents();
  return StartTavrino(StartOptions{}) == 0;
}

void EndInProcess() {
  RunExitSequence();
  const int64_t end = NowMs() + 100;
  while (NowMs() < end)
    WaitWindowEvent(10);
  FlushEvents();
}

class SignalledStart : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    Folder = FreshFolder(std::string("tav_signalled_start_") + (GetParam() ? "max" : "normal"));
    std::filesystem::create_directories(Folder / "config");
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::filesystem::path Folder;
};

TEST_P(SignalledStart, TheStartAfterASignalIsLaidOutLikeAnyOther) {
  const bool maximised = GetParam();
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  const StopProcessAtExit stopWm{wm};
  const std::filesystem::path config = Folder / "config";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::filesystem::path program = Folder / "laid.bas";
  WriteBytes(program, "PRINT \"laid out\"\r\n");

  // A real Tavrino, maximised or not, with the Console shown and an unsaved edit, ended by
  // SIGTERM.
  const pid_t child = SpawnProcess({TAV_TAVRINO_PATH, program.string()}, Folder / "output.txt");
  ASSERT_GT(child, 0);
  const char* title = "Tavrino (Ver 1.2a) - laid.bas";
  int x = 0, y = 0, w = 0, h = 0;
  const bool shown = WaitFor([&] { return WindowRectTitled(title, x, y, w, h); });
  bool ready = shown && TypeALineIntoTheEditor(title);
  if (ready && maximised)
    ready = SetMaximisedTitled(title, false, true) &&
            WaitFor([&] { return IsMaximisedTitled(title, false); });
  if (ready) {
    // View > Console (Ctrl+K) in the main window, which has the keyboard after the typing.
    PressChord({XK_Control_L, XK_k});
    ready = WaitFor([] { return CountVisibleWindowsTitled("Tavrino - Console") > 0; });
  }
  kill(child, SIGTERM);
  const int status = WaitForExit(child, 60000);
  ASSERT_TRUE(ready) << "the main window, its edit or the Console did not come";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(std::filesystem::exists(Folder / "laid.unsaved.bas"));

  // The next start, in this process: the notice is answered from the keyboard once the
  // windows are up (the main window maximised again, the Console shown) and the notice has
  // the keyboard, as a user reads it and presses Return.
  std::atomic<bool> noticeSeen{false};
  std::thread user([&] {
    noticeSeen = WaitFor([&] {
      int fx = 0, fy = 0, fw = 0, fh = 0;
      return FrameRectOf("Tavrino", true, fx, fy, fw, fh) &&
             CountVisibleWindowsTitled("Tavrino - Console") > 0 &&
             (!maximised || IsMaximisedTitled(title, false)) && ActiveWindowTitle() == "Tavrino";
    });
    // Unseen in time, the notice is still answered (if it is there), or the start would
    // wait for ever.
    if (!noticeSeen)
      ActivateTitled("Tavrino", true);
    PressChord({XK_Return});
  });
  const bool started = StartInProcess(config);
  user.join();
  ASSERT_TRUE(started);
  EXPECT_TRUE(noticeSeen) << "the notice did not come above the windows";
  const std::string afterSignal = SteadyLayout();
  EXPECT_EQ(IsWindowVisible(WindowConsole), true);
  EndInProcess();

  // A start like any other on the same settings (the notice was shown once: not again).
  int notices = 0;
  SetMessageDialogShownHook([&](const MessageDialogView&) { ++notices; });
  ASSERT_TRUE(StartInProcess(config));
  SetMessageDialogShownHook({});
  const std::string normal = SteadyLayout();
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(GetWindowState(WindowMain) == WindowState::Maximized, maximised);
  EndInProcess();
  EXPECT_EQ(afterSignal, normal);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, SignalledStart, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Maximised" : "Normal");
                         });
#endif

} // namespace
} // namespace tav
