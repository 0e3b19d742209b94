// Start-up, the main loop's wait rules and passes, and the exit sequence, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/app_paths.h"
#include "core/ini_file.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "deploy/monitor.h"
#include "editor/code_editor.h"
#include "interpreter/calls.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/status_bar.h"
#include "started_fixture.h"
#include "support/events.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;

class StartupTest : public FreshSettingsTest {
protected:
  StartupTest() : FreshSettingsTest("tav_startup_") {}
  void SetUp() override {
    FreshSettingsTest::SetUp();
    PendingAction = kActionNone;
    PicoTerminal.MonitoringRealPico = false;
    WatchdogDeadline = 0;
    SetMessageDialogPolicy(MessageDialogPolicy{});
  }
  void Start() {
    StartOptions options;
    options.Headless = true;
    ASSERT_EQ(StartTavrino(options), 0);
  }
};

TEST_F(StartupTest, FirstStartWithoutSettingsFile) {
  Start();
  EXPECT_TRUE(IsWindowVisible(WindowMain));
  EXPECT_EQ(WindowWidth(WindowMain), 1000);
  EXPECT_EQ(WindowHeight(WindowMain), 660);
  // Centred on the one monitor together with the Pico window beside it (24 pixels kept
  // free at the group's right).
  const int left = WindowX(WindowMain);
  const int right = WindowX(WindowPicoPicture) + WindowOuterWidth(WindowPicoPicture) + 24;
  EXPECT_NEAR((left + right) / 2, 1920 / 2, 1);
  EXPECT_EQ(WindowY(WindowPicoPicture), WindowY(WindowMain));
  EXPECT_EQ(StatusText(),
            u"Type a program or open a .bas file (File > Open, drag and drop, or command line).");
  EXPECT_EQ(GetStatusBarText(kMainStatusBar, 0), StatusText());
  EXPECT_TRUE(WindowExists(WindowConsole));
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
  EXPECT_EQ(ConsoleShown, 0);
  EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
  EXPECT_TRUE(IsGadgetDisabled(GadgetConsoleInput));
  EXPECT_TRUE(TavrinoStarted());

  RunExitSequence();
  std::string ini = ReadBytes(SettingsFilePath());
  ASSERT_GE(ini.size(), 3u);
  EXPECT_EQ(ini.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(ini.find("\r\n"), std::string::npos);
  EXPECT_EQ(ini.find('\n'), ini.find("\r\n") + 1); // every line ends in CR LF
  EXPECT_NE(ini.find("Width = 1000\r\n"), std::string::npos);
  EXPECT_FALSE(TavrinoStarted());
}

TEST_F(StartupTest, ConsoleStateSurvivesARestart) {
  Start();
  ShowConsoleWindow(1);
  ChooseConsoleColours(MenuIdConsoleBlackOnWhite);
  ConsoleWordWrap = 0;
  RunExitSequence();
  HeadlessResetUi();
  ResetConsoleState();
  Start();
  EXPECT_EQ(ConsoleShown, 1);
  EXPECT_TRUE(IsWindowVisible(WindowConsole));
  EXPECT_EQ(GetActiveWindow(), WindowMain);
  EXPECT_EQ(ConsoleBackColour, 0xFFFFFF);
  EXPECT_EQ(ConsoleWordWrap, 0);
  EXPECT_EQ(GetGadgetColor(GadgetConsoleOutput, ColorRole::Back), 0xFFFFFF);
}

TEST_F(StartupTest, ClosingWithUnsavedChangesAsksFirst) {
  Start();
  ProgramModified = 1;
  MessageDialogPolicy policy;
  policy.Unattended = true;
  policy.Answer = DialogAnswerChoice::Cancel; // Esc
  SetMessageDialogPolicy(policy);
  WindowEvent close;
  close.Kind = EventKind::Close;
  close.Window = WindowMain;
  EXPECT_EQ(HandleEvent(close), 0);
  policy.Answer = DialogAnswerChoice::No;
  SetMessageDialogPolicy(policy);
  EXPECT_EQ(HandleEvent(close), 1);
  ProgramModified = 0;
  SetMessageDialogPolicy(MessageDialogPolicy{});
  EXPECT_EQ(HandleEvent(close), 1); // nothing to save: no question
}

TEST_F(StartupTest, WaitRules) {
  RunState = kStopped;
  EXPECT_EQ(MainLoopWaitMs(), -1);
  PicoTerminal.MonitoringRealPico = true;
  EXPECT_EQ(MainLoopWaitMs(), 10);
  PicoTerminal.MonitoringRealPico = false;
  WatchdogDeadline = NowMs() + 1000;
  EXPECT_EQ(MainLoopWaitMs(), 10);
  WatchdogDeadline = 0;
  RunState = kRunning;
  Paused = 1;
  EXPECT_EQ(MainLoopWaitMs(), -1);
  Paused = 0;
  EXPECT_EQ(MainLoopWaitMs(), 0);
  RunState = kWaitingInput; // sleeps until something is due (here nothing: the longest)
  EXPECT_EQ(MainLoopWaitMs(), kLongestWaitMs);
  RunState = kTimedWait;
  WakeTime = NowMs() + 500; // until the wait ends
  EXPECT_GE(MainLoopWaitMs(), 499);
  EXPECT_LE(MainLoopWaitMs(), 500);
  WakeTime = NowMs() + 3;
  int wait = MainLoopWaitMs();
  EXPECT_GE(wait, 2);
  EXPECT_LE(wait, 3);
  WakeTime = NowMs() - 10;
  EXPECT_EQ(MainLoopWaitMs(), 0);
  RunState = kStopped;
}

TEST_F(StartupTest, QuitFromANestedLoopEndsThePassButFinishesIt) {
  Start();
  ResetMainLoop();
  QuitRequested = 1; // a FUNCTION's event pump got a quit result
  PendingAction = kActionFocusEditor;
  EXPECT_EQ(MainLoopPass(0), 1);
  EXPECT_EQ(PendingAction, kActionNone); // the pass still ran its pending action
  EXPECT_FALSE(RunMainLoopUntil([] { return false; }, 1000));
  QuitRequested = 0;
  RunExitSequence();
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
}

TEST_F(StartupTest, ExitInAFunctionsEventPumpStopsTheRunQuietly) {
  Start();
  ResetMainLoop();
  int dialogs = 0;
  SetMessageDialogShownHook([&](const MessageDialogView&) { ++dialogs; });
  SetEditorText(u"DO : LOOP\n");
  RunProgram();
  ASSERT_NE(RunState, kStopped);
  // What a FUNCTION's pump does while the program waits inside it.
  PostEvent(test::MenuEvent(MenuIdExit));
  EXPECT_EQ(PumpWindowEvents(0), 1);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(RunState, kStopped); // ended as by Stop: the statement reports no error
  EXPECT_EQ(StatusText(), u"Stopped");
  EXPECT_EQ(MainLoopPass(0), 1);
  EXPECT_EQ(dialogs, 0);
  SetMessageDialogShownHook({});
  QuitRequested = 0;
}

TEST_F(StartupTest, LoopRunsTimersAndStopsAtTheDeadline) {
  Start();
  ResetMainLoop();
  int64_t start = NowMs();
  EXPECT_FALSE(RunMainLoopUntil([] { return false; }, 150));
  EXPECT_GE(NowMs() - start, 150);
  EXPECT_LT(NowMs() - start, 1000);
  EXPECT_EQ(MainLoop.QuitLoop, 0);
}

} // namespace
} // namespace tav

namespace tav {
namespace {

// basrun's way: start headless, put a program into the editor, Run, loop until it ends.
TEST_F(StartupTest, RunsAProgramThroughTheMainLoop) {
  MessageDialogPolicy policy;
  policy.Unattended = true; // an error must never wait for a person here
  SetMessageDialogPolicy(policy);
  StartOptions options;
  options.Headless = true;
  options.OpenNoProgram = true;
  ASSERT_EQ(StartTavrino(options), 0);
  SetEditorText(u"PRINT \"hi\"\nPRINT 1 + 2\nPRINT \"done\"\n");
  RunProgram();
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 5000, 0));
  ASSERT_EQ(ConsoleLineCount(), 3);
  EXPECT_EQ(ConsoleLineText(0), u"hi");
  EXPECT_EQ(ConsoleLineText(1), u" 3");
  EXPECT_EQ(ConsoleLineText(2), u"done");
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), ConsoleAllText());
}

} // namespace
} // namespace tav

namespace tav {
namespace {

using test::WriteBytes;

TEST_F(StartupTest, ASettingsFileTooBigToReadIsKept) {
  const std::filesystem::path folder = Folder / "config" / "Tavrino";
  std::filesystem::create_directories(folder);
  std::string bytes = "\xEF\xBB\xBF\r\n[Options]\r\nFontSize = 14\r\n";
  bytes.append(size_t(kMaxIniFileBytes), 'x');
  WriteBytes(folder / "Tavrino.ini", bytes);
  // A file of that name from an earlier time stays as it is: the next free name is taken.
  WriteBytes(folder / "Tavrino.too-big.ini", "earlier");
  Start();
  const std::filesystem::path aside = folder / "Tavrino.too-big-2.ini";
  const Text note = u"The settings file is too big to read (over 8 MB): it is kept as " +
                    Utf8ToText(aside.string()) + u" and Tavrino starts with its defaults";
  EXPECT_EQ(StatusText(), note);
  EXPECT_NE(GetGadgetText(GadgetActivityLog).find(note), Text::npos);
  RunExitSequence();
  EXPECT_TRUE(ReadBytes(aside) == bytes) << "the file set aside is not the user's";
  EXPECT_EQ(ReadBytes(folder / "Tavrino.too-big.ini"), "earlier");
  // The defaults went to a new Tavrino.ini, beside the kept one.
  const std::string written = ReadBytes(folder / "Tavrino.ini");
  EXPECT_LT(written.size(), size_t(64 * 1024));
  EXPECT_NE(written.find("[Main]"), std::string::npos);

  // Said once: the next start reads the new file and says nothing of it.
  ShutdownFacilities();
  HeadlessResetUi();
  HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
  ResetMainLoop();
  ResetEventDispatch();
  test::ForgetProgramFile();
  Start();
  EXPECT_NE(StatusText(), note);
  RunExitSequence();

  // A settings file that cannot be read at all (here a folder in its place) is kept too.
  ShutdownFacilities();
  HeadlessResetUi();
  HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
  ResetMainLoop();
  ResetEventDispatch();
  test::ForgetProgramFile();
  std::filesystem::remove(folder / "Tavrino.ini");
  std::filesystem::create_directories(folder / "Tavrino.ini" / "inside");
  Start();
  EXPECT_EQ(StatusText(), u"The settings file cannot be read: it is kept as " +
                              Utf8ToText((folder / "Tavrino.unreadable.ini").string()) +
                              u" and Tavrino starts with its defaults");
  RunExitSequence();
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Tavrino.unreadable.ini" / "inside"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Tavrino.ini"));
}

} // namespace
} // namespace tav

namespace tav {
namespace {

// A failed check of the window toolkit asks the user nothing: it is written down where the
// user follows what happened, and Tavrino goes on.
TEST_F(StartupTest, AToolkitAssertionIsLoggedAndTavrinoGoesOn) {
  Start();
  const Text what = u"./include/wx/x.h(1): assert \"ok\" failed in F()";
  ReportToolkitAssertion(what, true);
  EXPECT_NE(GetGadgetText(GadgetActivityLog).find(u"The window toolkit reported: " + what),
            Text::npos);
  EXPECT_EQ(ToolkitAssertions().back(), what);
  // One reported off the main thread is kept, not logged (the gadgets are the main thread's).
  ReportToolkitAssertion(u"elsewhere", false);
  EXPECT_EQ(GetGadgetText(GadgetActivityLog).find(u"elsewhere"), Text::npos);
  EXPECT_EQ(ToolkitAssertions().back(), u"elsewhere");
  RunExitSequence();
}

} // namespace
} // namespace tav
