// Start-up, the main loop, the console and the exit on the real wx back end.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/app_paths.h"
#include "desktop_fixture.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

using ShellLoopGui = GuiTavrinoTest;

TEST_F(ShellLoopGui, StartsWithTheMainWindowOnly) {
  EXPECT_TRUE(IsWindowVisible(WindowMain));
  EXPECT_EQ(WindowWidth(WindowMain), 1000);
  EXPECT_EQ(WindowHeight(WindowMain), 660);
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 0),
            u"Type a program or open a .bas file (File > Open, drag and drop, or command line).");
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
}

TEST_F(ShellLoopGui, CtrlKShowsAndHidesTheConsole) {
  // The key press is simulated only after the activation has been handled.
  ActivateWindow(WindowMain);
  SettleUntilHandled();
  ASSERT_TRUE(SimulateKeyPress(WindowMain, KeyControl | 'K'));
  // The flag is awaited first, then the window and the menu's tick, which may follow it later.
  EXPECT_TRUE(SettleUntil([] { return ConsoleShown == 1; }));
  SettleUntil([] {
    return IsWindowVisible(WindowConsole) && GetMenuItemState(MenuBarMain, MenuIdViewConsole);
  });
  EXPECT_TRUE(IsWindowVisible(WindowConsole));
  EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdViewConsole));
  // This time the key goes to the console window, so the shortcut has to work there as well as in
  // the main window.
  ASSERT_TRUE(SimulateKeyPress(WindowConsole, KeyControl | 'K'));
  EXPECT_TRUE(SettleUntil([] { return ConsoleShown == 0; }));
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
}

TEST_F(ShellLoopGui, ConsoleKeepsTheLast2000Of2001Lines) {
  ShowConsoleWindow(1);
  for (int i = 1; i <= 2001; i++)
    ConsoleWriteLine(Utf8ToText("line " + std::to_string(i)));
  MainLoopPass(0);
  SettleUntil([] {
    return CountGadgetItems(GadgetConsoleOutput) == 2000 &&
           GetGadgetItemText(GadgetConsoleOutput, 1999) == u"line 2001" &&
           GetStatusBarText(kMainStatusBar, 1) == u"Last output: line 2001";
  });
  ASSERT_EQ(CountGadgetItems(GadgetConsoleOutput), 2000);
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 0), u"line 2");
  EXPECT_EQ(GetGadgetItemText(GadgetConsoleOutput, 1999), u"line 2001");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 1), u"Last output: line 2001");
}

TEST_F(ShellLoopGui, ClosingAfterTypingAsksAndEscKeepsTavrinoOpen) {
  SetActiveGadget(GadgetCodeEditor);
  SimulateTyping(GadgetCodeEditor, u"x");
  // The edit must be registered before the close request, since the question is about unsaved
  // changes.
  EXPECT_TRUE(SettleUntil([] { return ProgramModified == 1; }));
  // The dialog is answered as Esc would (its last button, Cancel) without waiting for a
  // person. It is answered inside the handling of the close, which is over once the main
  // loop's pass that showed it returns.
  bool asked = false;
  SetMessageDialogPolicy(MessageDialogPolicy{});
  SetMessageDialogShownHook([&asked](const MessageDialogView& view) {
    asked = true;
    SimulateGadgetClick(view.Buttons.back());
  });
  SimulateCloseRequest(WindowMain);
  EXPECT_TRUE(SettleUntil([&asked] { return asked; }));
  // The hook holds a reference to the local asked, so it is removed before the test returns.
  SetMessageDialogShownHook({});
  EXPECT_EQ(MainLoop.QuitLoop, 0);
  EXPECT_TRUE(IsWindowVisible(WindowMain));
  // Clears the mark of the typed x, so that nothing after the test meets an unsaved program.
  ProgramModified = 0;
}

// ---------------------------------------------------------------------------------------
// The program itself: started as a process, closed by its close box, exit code 0.

TEST(TavrinoProgram, ClosesWithExitCodeZeroAndWritesItsSettings) {
  const std::filesystem::path folder = FreshFolder("tav_gui_program");
  // The settings go to a fresh folder, named in the environment before the process starts, so the
  // file can be read back from a known place.
  std::filesystem::create_directories(folder / "config");
  ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

  const pid_t child = SpawnProcess({TAV_TAVRINO_PATH});
  ASSERT_GT(child, 0);
  const bool closed = SendCloseToWindowTitled(child, kMainTitle, 15000);
  // Without a close request nothing has asked the program to end, so the wait is then 0. It stands
  // before the asserts because a failed assert leaves the test at once.
  const int status = WaitForExit(child, closed ? 15000 : 0);
  ASSERT_TRUE(closed) << "the main window did not appear";
  ASSERT_NE(status, -1) << "Tavrino did not end after its close box";
  // WEXITSTATUS means something only after a normal exit, not after a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Read as binary so that the byte order mark and the CR LF line ends arrive unchanged.
  std::ifstream ini(folder / "config" / "Tavrino" / "Tavrino.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
  // The UTF-8 byte order mark. If the file is missing, text is empty and substr(0, 3) gives an
  // empty string, so the check fails without an exception.
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("Width = 1000\r\n"), std::string::npos);
  std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tav
