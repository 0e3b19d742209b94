// Where Tavrino's windows go on a desktop with a window manager (openbox): tool windows go
// behind the main window when it is clicked, Reset Window Layout leaves every window
// uncovered on common screens, places and sizes hold over restarts, and Esc with a menu
// open only closes the menu.
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/program_file.h"
#include "shell/windows.h"

extern char** environ;
// desktop_x11.cpp, shell_loop_x11.cpp and window_places_x11.cpp
long StartWindowManager();
void StopWindowManager(long pid);
int CountVisibleWindowsTitled(const char* prefix);
bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs);
long StartScreen(int width, int height, std::string& display);
void StopProcess(long pid);
bool FrameRectOf(const char* title, bool exact, int& x, int& y, int& w, int& h);
int StackPlaceOf(const char* title, bool exact);
bool PressChord(const std::vector<unsigned long>& keysyms);
bool ActivateTitled(const char* title, bool exact);
bool ClickScreen(int x, int y);
bool DropFilesAt(int x, int y, const std::vector<std::string>& paths, int timeoutMs);

namespace tav {
namespace {

constexpr const char* kMain = "Tavrino (Ver 1.2a)";
constexpr const char* kConsole = "Tavrino - Console";
constexpr const char* kPico = "Tavrino - Pico";
constexpr const char* kCommand = "Tavrino - Command and Breakpoints";
constexpr const char* kPicoDevice = "Tavrino - Pico Device";

bool Overlaps(const UiRect& a, const UiRect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
         b.Y < a.Y + a.Height;
}

// The frame of a window on the screen; the main window's title only starts with kMain.
UiRect Frame(const char* title) {
  UiRect r{0, 0, 0, 0};
  FrameRectOf(title, title != kMain, r.X, r.Y, r.Width, r.Height);
  return r;
}

std::string Describe(const UiRect& r) {
  return std::to_string(r.X) + "," + std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" +
         std::to_string(r.Height);
}

// ---------------------------------------------------------------------------------------
// Tavrino in this process, on the test display.

class WindowPlacesGui : public ::testing::Test {
protected:
  void SetUp() override {
    Wm = StartWindowManager();
    if (Wm < 0)
      GTEST_SKIP() << "no window manager could be started (openbox)";
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_places_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    FlushEvents();
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(500);
  }
  void TearDown() override {
    if (Wm < 0)
      return;
    RunState = kStopped;
    RunExitSequence();
    for (int64_t end = NowMs() + 100; NowMs() < end;)
      WaitWindowEvent(10);
    FlushEvents();
    std::filesystem::remove_all(Folder);
    StopWindowManager(Wm);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  static bool WaitFor(const std::function<bool()>& done) {
    return RunMainLoopUntil(done, 60000);
  }
  static bool Above(const char* upper, const char* lower) {
    const int u = StackPlaceOf(upper, upper != kMain), l = StackPlaceOf(lower, lower != kMain);
    return u >= 0 && l >= 0 && u > l;
  }
  long Wm = -1;
  std::filesystem::path Folder;
};

TEST_F(WindowPlacesGui, ToolWindowsGoBehindTheMainWindowUnlessKeptOnTop) {
  ShowConsoleWindowNow(1);
  ShowPicoDeviceWindow(1);
  ASSERT_TRUE(WaitFor([] {
    return CountVisibleWindowsTitled(kConsole) == 1 && CountVisibleWindowsTitled(kPicoDevice) == 1;
  }));
  // Each tool window first comes up front; a click on the main window puts it behind.
  ActivateTitled(kConsole, true);
  EXPECT_TRUE(WaitFor([] { return Above(kConsole, kMain); }));
  ActivateTitled(kMain, false);
  EXPECT_TRUE(WaitFor([] { return Above(kMain, kConsole) && Above(kMain, kPicoDevice); }))
      << "the main window stays under its tool windows";

  // The console's Always On Top box keeps it above.
  SetGadgetState(GadgetConsoleOnTop, 1);
  WindowEvent tick;
  tick.Kind = EventKind::Gadget;
  tick.Window = WindowConsole;
  tick.Gadget = GadgetConsoleOnTop;
  tick.Type = EventType::LeftClick;
  HandleEvent(tick);
  Settle(300);
  ActivateTitled(kMain, false);
  EXPECT_TRUE(WaitFor([] { return Above(kConsole, kMain) && Above(kMain, kPicoDevice); }));
}

TEST_F(WindowPlacesGui, EscWithAMenuOpenClosesOnlyTheMenu) {
  SetEditorText(u"DO\n  X = X + 1\nLOOP\n");
  WindowEvent run;
  run.Kind = EventKind::Menu;
  run.Window = WindowMain;
  run.MenuId = MenuIdRun;
  HandleEvent(run);
  ActivateTitled(kMain, false);
  Settle(800);
  ASSERT_NE(RunState, kStopped);
  // The File menu, opened with the mouse.
  const UiRect main = Frame(kMain);
  ClickScreen(main.X + 20, main.Y + 30);
  Settle(600);
  PressChord({XK_Escape});
  Settle(600);
  EXPECT_NE(RunState, kStopped);
  EXPECT_EQ(Paused, 0) << "Esc on the open menu broke the program";
  // With the menu closed, Esc in the main window breaks the program as ever.
  const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  ClickScreen(editor.X + editor.Width / 2, editor.Y + editor.Height / 2);
  Settle(600);
  PressChord({XK_Escape});
  EXPECT_TRUE(WaitFor([] { return Paused != 0; }));
}

TEST_F(WindowPlacesGui, AFileDroppedOnTheEditorOpens) {
  const std::filesystem::path file = Folder / "second.bas";
  std::ofstream(file) << "PRINT \"second\"\n";
  SetEditorText(u"PRINT \"first\"\n");
  Settle(300);
  const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  // A file manager offers the file list and the same addresses as text.
  bool dropped = false;
  std::thread user([&] {
    dropped = DropFilesAt(editor.X + editor.Width / 2, editor.Y + editor.Height / 2,
                          {file.string()}, 20000);
  });
  const bool opened =
      RunMainLoopUntil([&] { return CurrentProgramFile == Utf8ToText(file.string()); }, 30000);
  user.join();
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(opened) << "the dropped file did not open";
  EXPECT_EQ(EditorGetAllText().find(u"file://"), Text::npos) << "its address was pasted";
}

// ---------------------------------------------------------------------------------------
// The program itself on a screen of a given size, with a window manager.

class TavrinoOnScreen {
public:
  TavrinoOnScreen(int width, int height, const std::filesystem::path& config) {
    const char* old = std::getenv("DISPLAY");
    OldDisplay = old ? old : "";
    Xvfb = StartScreen(width, height, Display);
    if (Xvfb < 0)
      return;
    ::setenv("DISPLAY", Display.c_str(), 1);
    Wm = StartWindowManager();
    Config = config;
  }
  ~TavrinoOnScreen() {
    Stop();
    if (Wm > 0)
      StopWindowManager(Wm);
    StopProcess(Xvfb);
    ::setenv("DISPLAY", OldDisplay.c_str(), 1);
  }
  bool Ready() const { return Xvfb > 0 && Wm > 0; }
  // Starts Tavrino on the settings folder and waits for its windows to settle.
  bool Start() {
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    char program[] = TAV_TAVRINO_PATH;
    char* argv[] = {program, nullptr};
    const bool spawned = posix_spawn(&Child, program, nullptr, nullptr, argv, environ) == 0;
    ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    if (!spawned)
      return false;
    bool shown = false;
    for (int64_t end = NowMs() + 60000; !shown && NowMs() < end; SleepMs(100))
      shown = CountVisibleWindowsTitled(kMain) == 1 && CountVisibleWindowsTitled(kPico) == 1;
    return shown && Steady();
  }
  // Waits until no window has moved or changed size for a second.
  bool Steady() {
    std::map<std::string, std::string> last;
    int64_t since = NowMs();
    for (int64_t end = NowMs() + 60000; NowMs() < end; SleepMs(200)) {
      const std::map<std::string, std::string> now = Places();
      if (now != last) {
        last = now;
        since = NowMs();
      } else if (NowMs() - since >= 1000) {
        return true;
      }
    }
    return false;
  }
  std::map<std::string, std::string> Places() {
    std::map<std::string, std::string> places;
    for (const char* title : {kMain, kPico, kCommand, kConsole})
      if (CountVisibleWindowsTitled(title) > 0)
        places[title] = Describe(Frame(title));
    return places;
  }
  bool Stop() {
    if (Child <= 0)
      return true;
    const bool closed = SendCloseToWindowTitled(Child, kMain, 5000);
    int status = 0;
    pid_t done = 0;
    for (int64_t end = NowMs() + 30000; closed && done == 0 && NowMs() < end; SleepMs(50))
      done = waitpid(Child, &status, WNOHANG);
    if (done == 0) {
      kill(Child, SIGKILL);
      waitpid(Child, &status, 0);
    }
    Child = 0;
    return closed && done > 0;
  }
  void Keys(const std::vector<unsigned long>& keysyms) {
    PressChord(keysyms);
    SleepMs(700);
  }

private:
  std::string Display, OldDisplay;
  std::filesystem::path Config;
  long Xvfb = -1, Wm = -1;
  pid_t Child = 0;
};

std::filesystem::path FreshConfig(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / (name + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(WindowPlaces, ResetWindowLayoutCoversNothingOnCommonScreens) {
  struct ScreenCase {
    int Width, Height;
    bool RoomForAll; // else the console is cascaded over the main window
  };
  for (const ScreenCase& screen : {ScreenCase{1920, 1080, true}, ScreenCase{1366, 768, false}}) {
    SCOPED_TRACE(std::to_string(screen.Width) + "x" + std::to_string(screen.Height));
    const std::filesystem::path config = FreshConfig("tav_gui_layout_");
    TavrinoOnScreen tavrino(screen.Width, screen.Height, config);
    if (!tavrino.Ready())
      GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
    ASSERT_TRUE(tavrino.Start());
    tavrino.Keys({XK_Control_L, XK_k}); // View > Console
    ActivateTitled(kMain, false);
    SleepMs(500);
    tavrino.Keys({XK_Alt_L, XK_w}); // Window > Reset Window Layout
    tavrino.Keys({XK_r});
    ASSERT_TRUE(tavrino.Steady());
    const std::map<std::string, std::string> places = tavrino.Places();
    ASSERT_EQ(places.size(), 4u) << "a window is missing after the reset";
    const UiRect screenRect{0, 0, screen.Width, screen.Height};
    const char* titles[] = {kMain, kPico, kCommand, kConsole};
    for (int i = 0; i < 4; ++i) {
      const char* a = titles[i];
      const UiRect ra = Frame(a);
      EXPECT_TRUE(ra.X >= 0 && ra.Y >= 0 && ra.X + ra.Width <= screenRect.Width &&
                  ra.Y + ra.Height <= screenRect.Height)
          << a << " passes the screen's edge: " << Describe(ra);
      for (int j = i + 1; j < 4; ++j) {
        const char* b = titles[j];
        const bool cascaded = !screen.RoomForAll && (a == kConsole || b == kConsole);
        const bool mayOverlap = cascaded && (a == kMain || b == kMain);
        if (!mayOverlap) {
          EXPECT_FALSE(Overlaps(ra, Frame(b)))
              << a << " (" << Describe(ra) << ") and " << b << " (" << Describe(Frame(b))
              << ") overlap";
        }
      }
    }
    EXPECT_TRUE(tavrino.Stop());
    std::filesystem::remove_all(config);
  }
}

TEST(WindowPlaces, RestartKeepsEveryPlaceAndSize) {
  const std::filesystem::path config = FreshConfig("tav_gui_restart_");
  TavrinoOnScreen tavrino(1920, 1080, config);
  if (!tavrino.Ready())
    GTEST_SKIP() << "no screen of our own (Xvfb) or window manager (openbox)";
  ASSERT_TRUE(tavrino.Start());
  tavrino.Keys({XK_Control_L, XK_k}); // the console, shown again at each start
  ASSERT_TRUE(tavrino.Steady());
  const std::map<std::string, std::string> first = tavrino.Places();
  ASSERT_EQ(first.size(), 4u);
  ASSERT_TRUE(tavrino.Stop());
  for (int restart = 1; restart <= 3; ++restart) {
    ASSERT_TRUE(tavrino.Start());
    EXPECT_EQ(tavrino.Places(), first) << "after restart " << restart;
    ASSERT_TRUE(tavrino.Stop());
  }
  std::filesystem::remove_all(config);
}

} // namespace
} // namespace tav
