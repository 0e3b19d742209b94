// HandleEvent's routes, on the headless toolkit with Tavrino started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "deploy/check_and_deploy.h"
#include "display/display.h"
#include "editor/code_appearance.h"
#include "editor/find_replace.h"
#include "editor/watch_window.h"
#include "hardware/buses.h"
#include "hardware/camera.h"
#include "hardware/char_lcd.h"
#include "hardware/com_ports.h"
#include "hardware/gamepad.h"
#include "hardware/gps.h"
#include "hardware/hardware.h"
#include "hardware/ir.h"
#include "hardware/servos.h"
#include "hardware/wii.h"
#include "hardware/ws2812.h"
#include "shell/autosave.h"
#include "shell/char_map.h"
#include "shell/colour_picker.h"
#include "shell/main_window.h"
#include "shell/module_detect.h"
#include "shell/what_works.h"
#include "wifi/network_messages.h"
#include "wifi/web_server.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/statement.h"
#include "support/events.h"
#include "support/program_state.h"

namespace tav {
namespace {

// Starts the whole program headless for each test. The tests hand events straight to HandleEvent,
// mostly without the main loop, and look at the run state, the gadgets and the status text
// afterwards. HandleEvent returns 1 when the program is to quit and 0 otherwise.
class DispatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_dispatch_" + std::to_string(::getpid()));
    // The settings folder is chosen through XDG_CONFIG_HOME, so the folder and the variable have
    // to be in place before StartTavrino; otherwise the tests would work on the user's own
    // settings.
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    HeadlessResetUi();
    // These variables outlive a test, and one that stopped at a failed ASSERT may have left them
    // set. They are put back before the start so that it begins with no program running.
    RunState = kStopped;
    Paused = 0;
    NestedLoopDepth = 0;
    test::ForgetProgramFile();
    StartOptions options;
    options.Headless = true;
    ASSERT_EQ(StartTavrino(options), 0);
    // Lets the tests compare the whole key buffer, not just its end.
    KeyBuffer.clear();
  }
  void TearDown() override {
    // The program counts as stopped before anything is closed, and the dialog policy goes back to
    // its default because it too is process-wide. The folder is removed last, once the facilities
    // and the toolkit are shut down.
    RunState = kStopped;
    NestedLoopDepth = 0;
    SetMessageDialogPolicy(MessageDialogPolicy{});
    ShutdownFacilities();
    HeadlessResetUi();
    std::filesystem::remove_all(Folder);
  }
  std::filesystem::path Folder;
};

TEST_F(DispatchTest, ConsoleInputGoesToTheProgramKeyByKeyWhileItRuns) {
  RunState = kRunning;
  // While a program runs, each typed text goes to KeyBuffer and the box is emptied at once, so the
  // second event brings only "b" and not "ab".
  EXPECT_EQ(HandleEvent(test::TypedEvent(GadgetConsoleInput, u"a")), 0);
  EXPECT_EQ(HandleEvent(test::TypedEvent(GadgetConsoleInput, u"b")), 0);
  EXPECT_EQ(KeyBuffer, u"ab");
  EXPECT_EQ(GetGadgetText(GadgetConsoleInput), u"");
  // At an INPUT the text stays in the box until Enter.
  RunState = kWaitingInput;
  HandleEvent(test::TypedEvent(GadgetConsoleInput, u"42"));
  EXPECT_EQ(GetGadgetText(GadgetConsoleInput), u"42");
  EXPECT_EQ(KeyBuffer, u"ab");
  // Stopped: nothing goes anywhere.
  RunState = kStopped;
  HandleEvent(test::TypedEvent(GadgetConsoleInput, u"x"));
  EXPECT_EQ(KeyBuffer, u"ab");
}

TEST_F(DispatchTest, EscInTheConsoleIsAKeyForARunningProgram) {
  // A program in a timed wait counts as running, so Esc arrives as character 27 in its key buffer
  // and does not close the console.
  RunState = kTimedWait;
  HandleEvent(test::MenuEvent(MenuIdConsoleEsc));
  EXPECT_EQ(KeyBuffer, Text(1, char16_t(27)));
  RunState = kStopped;
}

TEST_F(DispatchTest, ClosingToolWindowsHidesThem) {
  ShowConsoleWindow(1);
  ASSERT_TRUE(IsWindowVisible(WindowConsole));
  EXPECT_EQ(HandleEvent(test::CloseEvent(WindowConsole)), 0);
  EXPECT_FALSE(IsWindowVisible(WindowConsole));
  // Closing only hides the window: it and its gadgets stay, and the View menu shows the same
  // window again. ConsoleShown has to follow, or the menu command would start from the wrong
  // state.
  EXPECT_TRUE(WindowExists(WindowConsole));
  EXPECT_EQ(ConsoleShown, 0);
  HandleEvent(test::MenuEvent(MenuIdViewConsole));
  EXPECT_TRUE(IsWindowVisible(WindowConsole));

  ShowKeypadWindow(1);
  ASSERT_TRUE(IsWindowVisible(WindowKeypad));
  EXPECT_EQ(HandleEvent(test::CloseEvent(WindowKeypad)), 0);
  EXPECT_FALSE(IsWindowVisible(WindowKeypad));
  EXPECT_TRUE(WindowExists(WindowKeypad));
}

TEST_F(DispatchTest, ExitAndTheMainWindowsCloseBoxQuit) {
  // The program is unmodified here, so both ways out return 1 without asking anything.
  EXPECT_EQ(HandleEvent(test::MenuEvent(MenuIdExit)), 1);
  EXPECT_EQ(HandleEvent(test::CloseEvent(WindowMain)), 1);
  ProgramModified = 1;
  MessageDialogPolicy policy;
  policy.Unattended = true;
  policy.Answer = DialogAnswerChoice::Cancel;
  SetMessageDialogPolicy(policy);
  // With unsaved changes the exit asks first, and Cancel turns the return value into 0.
  EXPECT_EQ(HandleEvent(test::MenuEvent(MenuIdExit)), 0);
  // Yes saves first: the untitled program goes to Save As, whose requester is cancelled,
  // so Tavrino stays open with the program still unsaved.
  policy.Answer = DialogAnswerChoice::Yes;
  SetMessageDialogPolicy(policy);
  EXPECT_EQ(HandleEvent(test::CloseEvent(WindowMain)), 0);
  EXPECT_EQ(ProgramModified, 1);
}

TEST_F(DispatchTest, TypingInTheEditorMarksTheProgramModified) {
  SimulateTyping(GadgetCodeEditor, u"x");
  // The typing reaches HandleEvent as an editor notification through the main loop. The condition
  // never holds, so the loop runs for its full 30 ms and the notification has time to arrive.
  RunMainLoopUntil([] { return false; }, 30, 0);
  EXPECT_EQ(ProgramModified, 1);
  SciSetText(GadgetCodeEditor, "");
  // The notification is built by hand to reach the handler directly. It reports a change, yet the
  // flag is cleared: the handler goes by whether the text equals the loaded one, here empty, and
  // not by the fact that something was edited.
  WindowEvent note;
  note.Kind = EventKind::Editor;
  note.Gadget = GadgetCodeEditor;
  note.Editor.Code = EditorNote::Modified;
  note.Editor.ModificationType = SciModDeleteText;
  HandleEvent(note);
  EXPECT_EQ(ProgramModified, 0); // back to the loaded text
}

TEST_F(DispatchTest, MissingFeaturesSaySoInTheStatusBar) {
  SetStatusText(u"");
  HandleEvent(test::MenuEvent(9999)); // a number with no command behind it
  EXPECT_NE(StatusText().find(u"is not available in this version of Tavrino yet"), Text::npos);
}

// Every window opened, then every gadget of them clicked, double-clicked, right-clicked
// and changed: a control that works, or is read by another one (a port chooser read by
// Send), never says "... is not available in this version of Tavrino yet".
TEST_F(DispatchTest, EveryWorkingControlIsRouted) {
  // Many of the clicks below open a dialog; the unattended policy answers No at once, so the sweep
  // never waits for a user.
  MessageDialogPolicy policy;
  policy.Unattended = true;
  policy.Answer = DialogAnswerChoice::No;
  SetMessageDialogPolicy(policy);
  // Kept as a lambda because clicks in the sweep can close windows, and then all of them are
  // opened again. It may therefore run while most windows are still open; the autosave and modules
  // windows are opened only when they are not there already.
  const auto openAll = [] {
    ShowConsoleWindow(1);
    OpenFindReplaceWindow();
    ShowSerialTerminalWindow(1);
    ShowI2cDevicesWindow(1);
    ShowServosWindow(1);
    ShowWs2812Window(1);
    ShowKeypadWindow(1);
    ShowPulseDistanceWindow(1);
    ShowPicoDeviceWindow(1);
    if (!IsWindowShown(WindowAutosave))
      OpenAutosaveWindow(0, 0);
    ShowDs18b20Window(1);
    ShowIrRemoteWindow(1);
    ShowWifiSimWindow(1);
    ShowDisplayWindow(1);
    ShowNetworkMessagesWindow(1);
    ShowWebBrowserWindow(1);
    ShowDeployWindow(1);
    ShowWhatWorks();
    DrawLcdWindow();
    ShowWiiWindow();
    ShowI2cMasterWindow();
    OpenCodeAppearanceDialog();
    ShowCameraWindow(1);
    ShowPopOutWindow(WindowPicoPicture, 1);
    ShowPopOutWindow(WindowCommand, 1);
    ShowGpsWindow(1);
    ShowGamepadWindowNow();
    ShowColourPicker();
    ShowCharacterMap();
    if (!WindowExists(WindowModules))
      OpenModulesDialog();
    ShowWatchWindow(1);
  };
  openAll();
  // Window numbers run from 0 to WindowCount - 1 without gaps, so a newly added window fails here
  // until openAll opens it too.
  for (int w = 0; w < WindowCount; ++w)
    ASSERT_TRUE(WindowExists(w)) << "window " << w;
  // The numbers are collected before the first click, since clicks can remove gadgets and would
  // change the set during the sweep.
  std::vector<int> gadgets;
  for (int g = 0; g < 1000; ++g)
    if (GadgetExists(g))
      gadgets.push_back(g);
  // Guards against a sweep that passes because it found hardly any gadgets.
  ASSERT_GT(gadgets.size(), 400u);
  // Controls that truly have nothing behind them in this build (none left).
  const std::vector<int> notAvailable = {};
  std::string faults;
  for (int g : gadgets) {
    for (EventType type : {EventType::LeftClick, EventType::LeftDoubleClick, EventType::RightClick,
                           EventType::Change, EventType::None}) {
      // An earlier event may have closed this gadget's window. It is opened again, and a gadget
      // that still doesn't exist after that is skipped without counting as a fault.
      if (!GadgetExists(g))
        openAll();
      if (!GadgetExists(g))
        continue;
      // Cleared before each event, so a message found afterwards comes from this event and not
      // from the one before.
      SetStatusText(u"");
      HandleEvent(test::GadgetEvent(g, type));
      const bool says =
          StatusText().find(u"is not available in this version of Tavrino yet") != Text::npos;
      const bool expected =
          std::find(notAvailable.begin(), notAvailable.end(), g) != notAvailable.end();
      // Differs in both directions: a control that refuses without being listed is a fault, and so
      // is a listed one that works. Each fault is noted as gadget number/event type with the
      // status text, and the sweep goes on, so one run shows them all.
      if (says != expected)
        faults += " " + std::to_string(g) + "/" + std::to_string(int(type)) + " (" +
                  TextToUtf8(StatusText()) + ")\n";
      // A click may have started or paused a program; the next gadget must again meet a stopped
      // one.
      RunState = kStopped;
      Paused = 0;
    }
  }
  EXPECT_EQ(faults, "");
}

TEST_F(DispatchTest, DeployWindowControlsAreReadAtTheStartNotRefused) {
  ShowDeployWindow(1);
  SetStatusText(u"");
  HandleEvent(test::GadgetEvent(GadgetDeployRun));
  HandleEvent(test::TypedEvent(GadgetDeployPort, u"/dev/ttyACM0"));
  for (int g : {GadgetDeployVerify, GadgetDeployLibrary, GadgetDeployCrunch,
                GadgetDeployOptionList, GadgetDeployMethod, GadgetDeploySaveTo})
    HandleEvent(test::GadgetEvent(g));
  // None of the eight events may write to the status bar at all, which is stricter than looking
  // for the refusal text.
  EXPECT_EQ(StatusText(), u"");
  ShowDeployWindow(0);
}

TEST_F(DispatchTest, RunIsRefusedWhileAStatementIsStillExecuting) {
  NestedLoopDepth = 1; // a FUNCTION's event pump is on the stack
  SetStatusText(u"");
  HandleEvent(test::MenuEvent(MenuIdRun));
  EXPECT_EQ(RunState, kStopped);
  EXPECT_NE(StatusText().find(u"inside a FUNCTION"), Text::npos);
  SetStatusText(u"");
  // Choosing another board is refused for the same reason as Run. The status text was cleared in
  // between, so this message can't be the one from Run.
  HandleEvent(test::MenuEvent(MenuIdBoardFirst));
  EXPECT_NE(StatusText().find(u"inside a FUNCTION"), Text::npos);
  // Back to 0, as with any other count above it Run and the board menu would stay refused.
  NestedLoopDepth = 0;
}

TEST_F(DispatchTest, SdCardAndOptions) {
  // Both commands toggle, so the checks compare with the value found before and don't depend on
  // the defaults. The expected message goes by that old value as well: a card that was in is now
  // out.
  bool before = Settings.Board.SdCardPresent;
  HandleEvent(test::MenuEvent(MenuIdSdCardInserted));
  EXPECT_EQ(Settings.Board.SdCardPresent, !before);
  EXPECT_EQ(StatusText(), before ? u"SD card out: drive B: gives 'SD card not found'"
                                 : u"SD card in");
  bool caps = Settings.Editor.CapitaliseKeywords;
  HandleEvent(test::MenuEvent(MenuIdCapitaliseKeywords));
  EXPECT_EQ(Settings.Editor.CapitaliseKeywords, !caps);
  // The tick in the menu has to follow the setting.
  EXPECT_EQ(GetMenuItemState(MenuBarMain, MenuIdCapitaliseKeywords), !caps);
}

TEST_F(DispatchTest, ConsoleClearEmptiesTheOutput) {
  ConsoleWriteLine(u"one");
  HandleEvent(test::MenuEvent(MenuIdConsoleClear));
  EXPECT_EQ(ConsoleLineCount(), 0);
  // The gadget is empty right after the command, with no flush in between.
  EXPECT_EQ(GetGadgetText(GadgetConsoleOutput), u"");
}

TEST_F(DispatchTest, SlowTimerThrottleWhileRunning) {
  int64_t now = 1000;
  // The clock reads now by reference, so assigning to now moves the time for the code under test.
  SetClockSourceForTests([&now] { return now; });
  ViewsOnScreen = true; // the throttle of views a user sees
  RunState = kRunning;
  // A due time of 0 has long passed, so the first tick refreshes; SlowRefreshStart then shows when
  // the last refresh began.
  NextSlowRefresh = 0;
  WindowEvent tick;
  tick.Kind = EventKind::Timer;
  tick.Window = WindowMain;
  tick.Timer = TimerSlow;
  HandleEvent(tick);
  EXPECT_EQ(SlowRefreshStart, 1000);
  now = 1300;
  NextSlowRefresh = 2000; // as after a refresh that took 50 ms at 1050
  HandleEvent(tick);
  EXPECT_EQ(SlowRefreshStart, 1000); // throttled
  now = 2000;
  // The due time itself counts as due: at exactly 2000 the refresh runs again.
  HandleEvent(tick);
  EXPECT_EQ(SlowRefreshStart, 2000);
  ViewsOnScreen = false;
  RunState = kStopped;
  // The clock source refers to the local variable now, so it has to be taken away before the test
  // returns.
  SetClockSourceForTests(nullptr);
}

// An exception that escapes a statement or an event's handling is a fault of ours: it
// becomes the error "Internal error: " + what with a line in the Activity log, and the
// program stops, never Tavrino.
TEST_F(DispatchTest, AnEscapedExceptionStopsTheProgramNotTavrino) {
  int faults = 0; // clock readings left that throw
  // Only as many readings throw as faults says. With 1, the first reading fails and the next ones
  // give 1000, so the error handling that follows can read the clock itself.
  SetClockSourceForTests([&]() -> int64_t {
    if (faults > 0) {
      --faults;
      throw std::runtime_error("clock fault");
    }
    return 1000;
  });
  // First case: TIMER reads the clock while a statement runs, so the exception is caught around
  // the statement and becomes its error message.
  faults = 1;
  EXPECT_EQ(test::StatementMessage(u"PRINT TIMER"), u"Internal error: clock fault");

  ViewsOnScreen = true; // the views' refresh reads the clock
  RunState = kRunning;
  // Armed again, since the first case used up the fault. Here the exception comes from the refresh
  // and no statement is running; HandleEvent has to catch it, return 0 so that the program stays
  // open, and stop the running BASIC program.
  faults = 1;
  WindowEvent tick;
  tick.Kind = EventKind::Timer;
  tick.Window = WindowMain;
  tick.Timer = TimerSlow;
  EXPECT_EQ(HandleEvent(tick), 0);
  ViewsOnScreen = false;
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(StatusText(), u"Internal error: clock fault");

  int logged = 0;
  // Only the end of each log line is compared, because other text stands before the message.
  for (int i = 0; i < CountGadgetItems(GadgetActivityLog); ++i)
    logged += GetGadgetItemText(GadgetActivityLog, i).ends_with(u"  Internal error: clock fault");
  // One line for the statement's fault and one for the event's.
  EXPECT_EQ(logged, 2);
  // The clock source holds a reference to the local faults, so it must not outlive this test.
  SetClockSourceForTests(nullptr);
}

} // namespace
} // namespace tav
