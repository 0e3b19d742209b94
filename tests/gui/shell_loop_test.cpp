// Start-up, the main loop, the console and the exit on the real wx back end.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/ids.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

extern char** environ;
bool SendCloseToWindowTitled(long pid, const char* prefix, int timeoutMs); // shell_loop_x11.cpp

namespace tav {
namespace {

class ShellLoopGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_loop_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    FlushEvents();
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(300);
  }
  void TearDown() override {
    RunExitSequence();
    int64_t end = NowMs() + 100;
    while (NowMs() < end)
      WaitWindowEvent(10);
    FlushEvents();
    std::filesystem::remove_all(Folder);
  }
  // Runs the main loop for a while (events, timers, the console's batches).
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  std::filesystem::path Folder;
};

TEST_F(ShellLoopGui, StartsWithTheMainWindowOnly) {
  EXPECT_TRUE(IsWindowVisible(WindowMain));
  EXPECT_EQ(WindowWidth(WindowMain), 1000);
  EXPECT_EQ(WindowHeight(WindowMain), 660);
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 0),
            u"Type a program or open a .bas file (File > Open, drag and drop, or command line).");
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
}

TEST_F(ShellLoopGui, CtrlKShowsAndHidesTheConsole) {
  ActivateWindow(WindowMain);
  Settle(100);
  ASSERT_TRUE(SimulateKeyPress(WindowMain, KeyControl | 'K'));
  EXPECT_TRUE(RunMainLoopUntil([] { return ConsoleShown == 1; }, 3000));
  Settle(100);
  EXPECT_TRUE(IsWindowVisible(WindowConsole));
  EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdViewConsole));
  ASSERT_TRUE(SimulateKeyPress(WindowConsole, KeyControl | 'K'));
  EXPECT_TRUE(RunMainLoopUntil([] { return ConsoleShown == 0; }, 3000));
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
}

TEST_F(ShellLoopGui, ConsoleKeepsTheLast2000Of2001Lines) {
  ShowConsoleWindow(1);
  for (int i = 1; i <= 2001; i++)
    ConsoleWriteLine(Utf8ToText("line " + std::to_string(i)));
  MainLoopPass(0);
  Settle(100);
  ASSERT_EQ(CountGadgetItems(GadgetConsoleOutput), 2000);
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 0), u"line 2");
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 1999), u"line 2001");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: line 2001");
}

TEST_F(ShellLoopGui, ClosingAfterTypingAsksAndEscKeepsTavrinoOpen) {
  SetActiveGadget(GadgetCodeEditor);
  SimulateTyping(GadgetCodeEditor, u"x");
  EXPECT_TRUE(RunMainLoopUntil([] { return ProgramModified == 1; }, 3000));
  // The dialog answers as Esc would (Cancel) without waiting for a person.
  MessageDialogPolicy policy;
  policy.Unattended = true;
  policy.Answer = DialogAnswerChoice::Cancel;
  SetMessageDialogPolicy(policy);
  SimulateCloseRequest(WindowMain);
  Settle(500);
  SetMessageDialogPolicy(MessageDialogPolicy{});
  EXPECT_EQ(MainLoop.QuitLoop, 0);
  EXPECT_TRUE(IsWindowVisible(WindowMain));
  ProgramModified = 0;
}

// ---------------------------------------------------------------------------------------
// The program itself: started as a process, closed by its close box, exit code 0.

TEST(TavrinoProgram, ClosesWithExitCodeZeroAndWritesItsSettings) {
  std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                 ("tav_gui_program_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "config");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

  char program[] = TAV_TAVRINO_PATH;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);

  if (!SendCloseToWindowTitled(child, "Tavrino (Ver 1.2a)", 15000)) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    FAIL() << "the main window did not appear";
  }

  int status = 0;
  pid_t done = 0;
  for (int64_t end = NowMs() + 15000; done == 0 && NowMs() < end; SleepMs(50))
    done = waitpid(child, &status, WNOHANG);
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "Tavrino did not end after its close box";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream ini(folder / "config" / "Tavrino" / "Tavrino.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("Width = 1000\r\n"), std::string::npos);
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tav
