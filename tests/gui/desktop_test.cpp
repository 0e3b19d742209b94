// What a new user sees on a desktop with a window manager (openbox): the first start, the
// message dialog answered from the keyboard, and the main window's place over restarts.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"

extern char** environ;
// desktop_x11.cpp and shell_loop_x11.cpp
long StartWindowManager();
void StopWindowManager(long pid);
bool PressReturnKey();
int CountVisibleWindowsTitled(const char* prefix);
void CloseWindowsTitled(const char* prefix);
bool WindowRectTitled(const char* prefix, int& x, int& y, int& w, int& h);
bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs);

namespace tav {
namespace {

bool Overlaps(const UiRect& a, const UiRect& b) {
  return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height &&
         b.Y < a.Y + a.Height;
}

// Waits for a dialog titled title, presses Return, and reports whether the dialog
// closed; a dialog that stays open is closed by its close box so the test never hangs.
class KeyboardUser {
public:
  // Each title in turn: wait for it, press Return, see it close.
  explicit KeyboardUser(std::vector<std::string> titles)
      : Thread([this, titles] {
          for (const std::string& title : titles) {
            bool shown = false;
            for (int64_t end = NowMs() + 8000; !shown && NowMs() < end; SleepMs(50))
              shown = CountVisibleWindowsTitled(title.c_str()) > 0;
            if (!shown) {
              Failure = "\"" + title + "\" never appeared";
              return;
            }
            SleepMs(400);
            PressReturnKey();
            bool closed = false;
            for (int64_t end = NowMs() + 3000; !closed && NowMs() < end; SleepMs(50))
              closed = CountVisibleWindowsTitled(title.c_str()) == 0;
            if (!closed) {
              Failure = "\"" + title + "\" did not close on Enter";
              CloseWindowsTitled(title.c_str());
              return;
            }
          }
        }) {}
  std::string Join() {
    Thread.join();
    return Failure;
  }

private:
  std::string Failure;
  std::thread Thread;
};

class DesktopGui : public ::testing::Test {
protected:
  void SetUp() override {
    Wm = StartWindowManager();
    if (Wm < 0)
      GTEST_SKIP() << "no window manager could be started (openbox)";
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_desktop_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    FlushEvents();
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(800);
  }
  void TearDown() override {
    if (Wm < 0)
      return;
    RunExitSequence();
    for (int64_t end = NowMs() + 100; NowMs() < end;)
      WaitWindowEvent(10);
    FlushEvents();
    std::filesystem::remove_all(Folder);
    StopWindowManager(Wm);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  static void Menu(int id) {
    WindowEvent e;
    e.Kind = EventKind::Menu;
    e.Window = WindowMain;
    e.MenuId = id;
    HandleEvent(e);
    Settle(300);
  }
  long Wm = -1;
  std::filesystem::path Folder;
};

TEST_F(DesktopGui, FirstStartLeavesTheEditorUncoveredAndShowsLineNumbers) {
  SetEditorText(u"PRINT 1\n");
  Settle(200);
  EXPECT_GT(SciGetMarginWidth(GadgetCodeEditor, 0), 0);
  UiRect editor = GadgetScreenRect(GadgetCodeEditor);
  editor.Width = std::min(editor.Width, 300);
  editor.Height = std::min(editor.Height, 150);
  ASSERT_GT(editor.Width, 0);
  for (const char* title : {"Tavrino - Pico", "Tavrino - Command and Breakpoints"}) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!WindowRectTitled(title, x, y, w, h))
      continue;
    const UiRect popOut{x, y - 30, w, h + 30}; // with its title bar
    EXPECT_FALSE(Overlaps(editor, popOut)) << title << " covers the editor";
  }
}

TEST_F(DesktopGui, CheckBoxAfterAPausedSteppedStoppedRunClosesOnEnter) {
  SetEditorText(u"DO\n  X = X + 1\nLOOP\n");
  Menu(MenuIdRun);
  Menu(MenuIdPause);
  Menu(MenuIdStep);
  Menu(MenuIdStop);
  SetEditorText(u"DO\n  X = X + 1\nLOOP\nIF X THEN\n");
  KeyboardUser user({"Tavrino - Check"});
  Menu(MenuIdCheck);
  EXPECT_EQ(user.Join(), "");
}

TEST_F(DesktopGui, ErrorBoxAfterRunAnywayClosesOnEnter) {
  SetEditorText(u"X = 1\nIF X THEN\n  PRINT X\n");
  KeyboardUser user({"Tavrino - Check", "Tavrino - Error"});
  Menu(MenuIdRun); // "Run anyway?" Yes, then the error of the unclosed IF
  EXPECT_EQ(user.Join(), "");
}

// ---------------------------------------------------------------------------------------
// The program itself, started three times on one settings folder.

TEST(TavrinoOnADesktop, KeepsItsPlaceOverRestartsAndPrintsNoToolkitWarnings) {
  const long wm = StartWindowManager();
  if (wm < 0)
    GTEST_SKIP() << "no window manager could be started (openbox)";
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                 ("tav_gui_restarts_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "config");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  const std::string errors = (folder / "stderr.txt").string();

  std::vector<std::pair<int, int>> places;
  for (int run = 0; run < 3; ++run) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    char program[] = TAV_TAVRINO_PATH;
    char* argv[] = {program, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int x = 0, y = 0, w = 0, h = 0;
    bool shown = false;
    for (int64_t end = NowMs() + 15000; !shown && NowMs() < end; SleepMs(100))
      shown = WindowRectTitled("Tavrino (Ver 1.2a)", x, y, w, h);
    SleepMs(1000); // the pop-outs placed, the layout settled
    WindowRectTitled("Tavrino (Ver 1.2a)", x, y, w, h);
    places.push_back({x, y});
    const bool closed = SendCloseToWindowTitled(child, "Tavrino (Ver 1.2a)", 5000);
    int status = 0;
    pid_t done = 0;
    for (int64_t end = NowMs() + 15000; closed && done == 0 && NowMs() < end; SleepMs(50))
      done = waitpid(child, &status, WNOHANG);
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    ASSERT_TRUE(shown) << "the main window did not appear";
    ASSERT_TRUE(closed && done == child) << "Tavrino did not end after its close box";
  }
  StopWindowManager(wm);
  EXPECT_EQ(places[1], places[0]);
  EXPECT_EQ(places[2], places[0]);
  std::ifstream in(errors);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("Gtk-WARNING"), std::string::npos) << text;
  EXPECT_EQ(text.find("Gtk-CRITICAL"), std::string::npos) << text;
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tav
