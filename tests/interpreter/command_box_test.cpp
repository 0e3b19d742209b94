// The command box with Tavrino started on the headless toolkit: the history, lines run
// while the program is paused or waiting, Stop and Esc during a command's SUB, and
// SAVE / LOAD CONTEXT's copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "hardware/stepper.h"
#include "interpreter/run_glue.h"
#include "interpreter/command_box.h"
#include "interpreter/arrays.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/run_control.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "support/events.h"

namespace tav {
namespace {

void Type(const Text& line) {
  SetGadgetText(GadgetCommandBox, line);
  HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
}

double Number(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->number : -12345;
}

bool ConsoleHas(const Text& line) {
  for (const Text& l : ConsoleLines())
    if (l == line) return true;
  return false;
}

void HandleWaitingEvents() {
  for (WindowEvent e = WaitWindowEvent(0); e.Kind != EventKind::None; e = WaitWindowEvent(0))
    HandleEvent(e);
}

class CommandBox : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_cmdbox_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    HeadlessResetUi();
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
    StartOptions options;
    options.Headless = true;
    options.OpenNoProgram = true;
    ASSERT_EQ(StartTavrino(options), 0);
    ResetCommandBox();
    Settings.Editor.CommandHistory.clear();
    RefillCommandHistory();
  }
  void TearDown() override {
    StopRunningProgram();
    RunState = kStopped;
    Paused = 0;
    NestedLoopDepth = 0;
    ResetCommandBox();
    SetMessageDialogPolicy({});
    ShutdownFacilities();
    HeadlessResetUi();
    std::filesystem::remove_all(Folder);
  }
  // Runs the program until it stops, pauses or waits.
  void Start(const char* program) {
    SetEditorText(Utf8ToText(program));
    RunProgram();
    ASSERT_NE(RunState, kStopped) << TextToUtf8(StatusText());
  }
  void RunToEnd() {
    ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 5000, 0));
  }
  std::filesystem::path Folder;
};

} // namespace

TEST_F(CommandBox, HistoryKeepsTwentyDistinctLinesNewestFirst) {
  Type(u"A = 1");
  Type(u"B = 2");
  Type(u"  A = 1  ");
  EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"");
  ASSERT_EQ(Settings.Editor.CommandHistory.size(), 2u);
  EXPECT_EQ(Settings.Editor.CommandHistory[0], u"A = 1");
  EXPECT_EQ(Settings.Editor.CommandHistory[1], u"B = 2");
  for (int i = 1; i <= 20; ++i) Type(Utf8ToText("X" + std::to_string(i) + " = " + std::to_string(i)));
  ASSERT_EQ(Settings.Editor.CommandHistory.size(), 20u);
  EXPECT_EQ(Settings.Editor.CommandHistory.front(), u"X20 = 20");
  EXPECT_EQ(Settings.Editor.CommandHistory.back(), u"X1 = 1");
  // The combo's list follows the history.
  ASSERT_EQ(CountGadgetItems(GadgetCommandBox), 20);
  EXPECT_EQ(GetGadgetItemText(GadgetCommandBox, 0), u"X20 = 20");
  EXPECT_EQ(Number(u"X20"), 20);
  // A blank line does nothing at all.
  Type(u"   ");
  EXPECT_EQ(Settings.Editor.CommandHistory.front(), u"X20 = 20");
}

TEST_F(CommandBox, UpAndDownStepThroughTheHistory) {
  Type(u"A = 1");
  Type(u"B = 2");
  Type(u"C = 3");
  const WindowEvent up = test::MenuEvent(MenuIdCommandUp, WindowCommand);
  const WindowEvent down = test::MenuEvent(MenuIdCommandDown, WindowCommand);
  const char16_t* expectedUp[] = {u"C = 3", u"B = 2", u"A = 1", u"A = 1"};
  for (const char16_t* e : expectedUp) {
    HandleEvent(up);
    EXPECT_EQ(GetGadgetText(GadgetCommandBox), e);
  }
  const char16_t* expectedDown[] = {u"B = 2", u"C = 3", u""};
  for (const char16_t* e : expectedDown) {
    HandleEvent(down);
    EXPECT_EQ(GetGadgetText(GadgetCommandBox), e);
  }
  EXPECT_EQ(CommandHistoryIndex, -1);
  // Enter puts the position back to none.
  HandleEvent(up);
  HandleEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
  EXPECT_EQ(CommandHistoryIndex, -1);
  // The Run button beside the box does what Enter does, and gives the box the focus.
  SetGadgetText(GadgetCommandBox, u"Z = 4");
  WindowEvent click;
  click.Kind = EventKind::Gadget;
  click.Window = WindowCommand;
  click.Gadget = GadgetCommandRun;
  click.Type = EventType::LeftClick;
  HandleEvent(click);
  EXPECT_EQ(Number(u"Z"), 4);
  EXPECT_EQ(GetActiveGadget(), GadgetCommandBox);
}

TEST_F(CommandBox, LineWhilePausedKeepsTheProgramsPlace) {
  Start("A = 1\nB = A * 2\nC = A + B\n");
  PauseProgram();
  RunCurrentStatement(); // A = 1
  const int64_t place = CurrentLine;
  Type(u"A = 10");
  Type(u"? A + 1");
  EXPECT_TRUE(ConsoleHas(u" 11"));
  EXPECT_EQ(CurrentLine, place);
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RunState, kRunning);
  EXPECT_EQ(CommandBoxActive, 0);
  ContinueRun();
  RunToEnd();
  EXPECT_EQ(Number(u"B"), 20);
  EXPECT_EQ(Number(u"C"), 30);
}

TEST_F(CommandBox, LineDuringATimedWaitRunsAtOnceAndTheWaitGoesOn) {
  Start("PAUSE 60000\nA = 1\n");
  RunSlice();
  ASSERT_EQ(RunState, kTimedWait);
  const int64_t wake = WakeTime;
  Type(u"Q = 7");
  EXPECT_EQ(Number(u"Q"), 7);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, wake);
  // And while INPUT waits, nothing runs.
  StopRunningProgram();
  Start("INPUT A\n");
  RunSlice();
  ASSERT_EQ(RunState, kWaitingInput);
  Type(u"Q = 8");
  EXPECT_EQ(FindVariable(u"Q"), nullptr);
  EXPECT_EQ(StatusText(), u"The program is waiting for INPUT - answer it in the console first");
}

TEST_F(CommandBox, StopAndEscActAtOnceDuringAPauseInACommandsSub) {
  SetEditorText(u"SUB Waits\n  PAUSE 5000\n  PRINT \"after\"\nEND SUB\n");
  RunProgram();
  RunToEnd();
  ClearConsole();

  // Esc in the console breaks the command; the stopped program stays stopped.
  PostEvent(test::MenuEvent(MenuIdConsoleEsc, WindowConsole));
  int64_t start = NowMs();
  Type(u"Waits");
  EXPECT_LT(NowMs() - start, 2000);
  EXPECT_TRUE(ConsoleHas(u"Error: Stopped"));
  EXPECT_FALSE(ConsoleHas(u"after"));
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Paused, 0);
  EXPECT_EQ(CallDepth, 0);

  // Stop (the toolbar's, enabled while the SUB runs) ends it too.
  PostEvent(test::MenuEvent(MenuIdStop, WindowMain));
  start = NowMs();
  Type(u"Waits");
  EXPECT_LT(NowMs() - start, 2000);
  EXPECT_FALSE(ConsoleHas(u"after"));
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(CallDepth, 0);
  EXPECT_EQ(NestedLoopDepth, 0);
}

TEST_F(CommandBox, LineRunsAtABreakpointInsideAFunctionButNotWhileOneRuns) {
  SetEditorText(u"X = F(2)\nEND\nFUNCTION F(N)\n  A = 1\n  A = 2\n  F = N * 10\nEND FUNCTION\n");
  SciMarkerAdd(GadgetCodeEditor, 4, 0); // line 5
  SetClockSourceForTests([] { return int64_t(1000); }); // no pump before the breakpoint
  SetGadgetText(GadgetCommandBox, u"? N * 100 + A");
  PostEvent(test::MenuEvent(MenuIdCommandEnter, WindowCommand));
  PostEvent(test::MenuEvent(MenuIdRun, WindowMain));
  RunProgram();
  while (RunState != kStopped) RunSlice();
  SetClockSourceForTests({});
  EXPECT_TRUE(ConsoleHas(u" 201"));
  EXPECT_EQ(Number(u"X"), 20);

  // While a FUNCTION runs (its loop handing events on), the line waits in the box.
  NestedLoopDepth = 1;
  Type(u"Q = 1");
  NestedLoopDepth = 0;
  EXPECT_EQ(FindVariable(u"Q"), nullptr);
  EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"Q = 1");
}

// Enter takes the line typed up to it at the press: keys typed before its event is handled
// begin the next line; a line that may not run yet goes back before them.
TEST_F(CommandBox, EnterRunsTheLineTypedUpToIt) {
  // The box's keys are shortcuts while it has the focus.
  HandleEvent(test::GadgetEvent(GadgetCommandBox, EventType::Focus));
  SetGadgetText(GadgetCommandBox, u"PRINT 1+1");
  ASSERT_TRUE(SimulateKeyPress(WindowCommand, KeyReturn));
  EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"");
  SetGadgetText(GadgetCommandBox, u"PRINT 3");
  HandleWaitingEvents();
  EXPECT_TRUE(ConsoleHas(u"> PRINT 1+1"));
  EXPECT_TRUE(ConsoleHas(u" 2"));
  EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"PRINT 3");

  SetGadgetText(GadgetCommandBox, u"Q = 1");
  ASSERT_TRUE(SimulateKeyPress(WindowCommand, KeyReturn));
  SetGadgetText(GadgetCommandBox, u"+2");
  NestedLoopDepth = 1;
  HandleWaitingEvents();
  NestedLoopDepth = 0;
  EXPECT_EQ(FindVariable(u"Q"), nullptr);
  EXPECT_EQ(GetGadgetText(GadgetCommandBox), u"Q = 1+2");
}

// INPUT and LINE INPUT from the console wait inside a FUNCTION (and in what it calls) the
// way its PAUSE does: the console asks, the windows stay alive, and the answer typed there
// goes on with the FUNCTION. An answer the variable refuses is reported at the INPUT's
// line; Stop during the wait ends the run quietly.
TEST_F(CommandBox, InputWaitsInsideAFunction) {
  static std::vector<Text> answers;
  static size_t next = 0;
  static int waitsInside = 0;
  answers = {u"41", u"Ada", u"36", u"7"};
  next = 0;
  waitsInside = 0;
  // What the user does while the FUNCTION waits: reads the console's question, answers.
  NestedPumpHook = [] {
    if (RunState != kWaitingInput || Paused || next >= answers.size()) return;
    if (NestedLoopDepth > 0 && GetGadgetText(GadgetConsoleInputLabel) == u"Input:" &&
        StatusText() == u"Waiting for input: type it in the console and press Enter")
      ++waitsInside;
    SetGadgetText(GadgetConsoleInput, answers[next++]);
    PostEvent(test::MenuEvent(MenuIdConsoleEnter, WindowConsole));
  };
  Start("G = 0 : x = F(1)\nPRINT \"x =\"; x\nPRINT Named$(\"Hi\")\nPRINT Outer(2)\nEND\n"
        "FUNCTION F(a)\n  INPUT \"n\"; n\n  F = a + n\nEND FUNCTION\n"
        "FUNCTION Named$(g$)\n  LINE INPUT \"Name? \", w$\n"
        "  IF w$ <> \"\" THEN INPUT \"age\", age : Named$ = g$ + \" \" + w$ + STR$(age)\n"
        "END FUNCTION\n"
        "FUNCTION Outer(k)\n  Outer = Inner(k) * 2\nEND FUNCTION\n"
        "SUB Ask\n  INPUT G\nEND SUB\n"
        "FUNCTION Inner(k)\n  Ask : Inner = G + k\nEND FUNCTION\n");
  RunToEnd();
  EXPECT_EQ(StatusText(), u"Program ended (END)");
  EXPECT_TRUE(ConsoleHas(u"n? 41"));
  EXPECT_TRUE(ConsoleHas(u"x = 42"));
  EXPECT_TRUE(ConsoleHas(u"Name? Ada"));
  EXPECT_TRUE(ConsoleHas(u"age36"));
  EXPECT_TRUE(ConsoleHas(u"Hi Ada36"));
  EXPECT_TRUE(ConsoleHas(u"? 7"));
  EXPECT_TRUE(ConsoleHas(u" 18"));
  EXPECT_EQ(waitsInside, 4);
  EXPECT_EQ(NestedLoopDepth, 0);

  // A refused answer: reported at the INPUT inside the FUNCTION.
  answers = {u"5"};
  next = 0;
  Start("CONST K = 1\nPRINT F()\nFUNCTION F()\n  INPUT K\n  F = K\nEND FUNCTION\n");
  RunToEnd();
  EXPECT_EQ(StatusText().substr(0, 17), u"Error in line 4: ");
  EXPECT_EQ(NestedLoopDepth, 0);

  // Stop while the FUNCTION waits: the run ends as by Stop, without an error.
  NestedPumpHook = [] {
    if (RunState == kWaitingInput) PostEvent(test::MenuEvent(MenuIdStop, WindowMain));
  };
  Start("PRINT F()\nPRINT \"after\"\nFUNCTION F()\n  INPUT a\n  F = a\nEND FUNCTION\n");
  RunToEnd();
  EXPECT_EQ(StatusText(), u"Stopped");
  EXPECT_FALSE(ConsoleHas(u"after"));
  EXPECT_EQ(NestedLoopDepth, 0);
  NestedPumpHook = nullptr;
}

// A line typed while the program waits runs at once; its own waits (a SUB's PAUSE, an
// EXECUTE'd PAUSE) leave the program's wake time, and a paused program's remainder, as
// they were.
TEST_F(CommandBox, ACommandBoxLineThatWaitsLeavesTheProgramsWakeTime) {
  Start("t0 = TIMER : PAUSE 400 : PRINT \"done after 400:\"; TIMER - t0 >= 400\nEND\n"
        "SUB W\n  PAUSE 150\nEND SUB\n");
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kTimedWait; }, 5000, 0));
  const int64_t wake = WakeTime;
  Type(u"W");
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, wake);
  Type(u"EXECUTE \"PAUSE 100\" : Q = 1");
  EXPECT_EQ(Number(u"Q"), 1);
  EXPECT_EQ(WakeTime, wake);
  Type(u"IF 1 THEN PAUSE 50 : Q = 2");
  EXPECT_EQ(Number(u"Q"), 2);
  EXPECT_EQ(WakeTime, wake);
  RunToEnd();
  EXPECT_TRUE(ConsoleHas(u"done after 400: 1"));

  // Paused in the wait: the remainder stays, also when Run during the line breaks it.
  Start("PAUSE 60000\nEND\nSUB W\n  PAUSE 150\nEND SUB\n");
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kTimedWait; }, 5000, 0));
  PauseProgram();
  const int64_t remaining = PausedWaitRemaining;
  Type(u"W");
  EXPECT_EQ(PausedWaitRemaining, remaining);
  PostEvent(test::MenuEvent(MenuIdRun, WindowMain));
  Type(u"W");
  EXPECT_EQ(StatusText(), u"The command was stopped");
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(PausedWaitRemaining, remaining);
}

TEST_F(CommandBox, ContextCopiesKeepTheirOwnElements) {
  Start("DIM C(3)\nFOR k = 0 TO 3 : C(k) = k : NEXT\nS = C(2)\n");
  RunToEnd();
  Variable* live = FindVariableAt(0, u"C()");
  ASSERT_NE(live, nullptr);

  Type(u"SAVE CONTEXT CLEAR");
  Variable* parked = SavedContextMap.Find(u"C()");
  ASSERT_NE(parked, nullptr);
  EXPECT_EQ(FindVariableAt(0, u"C()"), nullptr);
  EXPECT_NE(GetGadgetText(GadgetActivityLog).find(u"SAVE CONTEXT: 7 variables put aside, and cleared"),
            Text::npos);

  Type(u"LOAD CONTEXT KEEP");
  EXPECT_EQ(SavedContextValid, 1);
  live = FindVariableAt(0, u"C()");
  ASSERT_NE(live, nullptr);
  Type(u"C(2) = C(3) * 10");
  Type(u"? C(2); S");
  EXPECT_TRUE(ConsoleHas(u" 30 2"));
  EXPECT_NE(GetGadgetText(GadgetActivityLog).find(u"LOAD CONTEXT: 7 variables back, saved copy kept"),
            Text::npos);
  // The parked copy did not change with the live one.
  EXPECT_EQ(ArrayElementAt(*SavedContextMap.Find(u"C()"), 2, 0, false).Number(), 2);
}

TEST_F(CommandBox, OptionAutorunKeepsItsSettingOnABadSlot) {
  struct Case {
    const char16_t* statement;
    const char16_t* setting;
    const char16_t* error;
  } cases[] = {
      {u"OPTION AUTORUN ON", u"On", nullptr},
      {u"OPTION AUTORUN 2", u"2", nullptr},
      {u"OPTION AUTORUN 4", u"2", u"OPTION AUTORUN must be ON, OFF or a flash slot 1 to 3"},
      {u"option autorun off", u"Off", nullptr},
      {u"OPTION AUTORUN 2.5", u"3", nullptr},
      {u"OPTION AUTORUN 0", u"3", u"OPTION AUTORUN must be ON, OFF or a flash slot 1 to 3"},
  };
  for (const Case& c : cases) {
    ClearError();
    ExecuteStatement(c.statement);
    EXPECT_EQ(Settings.Board.AutorunSetting, c.setting) << TextToUtf8(c.statement);
    EXPECT_EQ(ErrorPending, c.error ? 1 : 0) << TextToUtf8(c.statement);
    if (c.error) {
      EXPECT_EQ(ErrorMessage, c.error);
    }
  }
  ClearError();
}

TEST_F(CommandBox, OptionWifiOnAWebMiteStoresTheSettings) {
  ASSERT_EQ(SelectBoardByIndex(FindBoardByName(u"WebMiteRP2040")), 0);
  ClearError();
  ExecuteStatement(u"OPTION WIFI \"Home\", \"s3cret\", \"pico\", \"10.0.0.9\"");
  EXPECT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
  EXPECT_EQ(Settings.Wifi.WifiSsid, u"Home");
  EXPECT_EQ(Settings.Wifi.WifiPassword, u"s3cret");
  EXPECT_EQ(Settings.Wifi.WifiIp, u"10.0.0.9");
  EXPECT_NE(StatusText().find(u"Home"), Text::npos);
  EXPECT_EQ(StatusText().find(u"s3cret"), Text::npos);
  // An empty address keeps the one there was; no password means an open network.
  ExecuteStatement(u"OPTION WIFI \"Cafe\", \"\", \"\", \"\"");
  EXPECT_EQ(Settings.Wifi.WifiSsid, u"Cafe");
  EXPECT_EQ(Settings.Wifi.WifiPassword, u"");
  EXPECT_EQ(Settings.Wifi.WifiIp, u"10.0.0.9");
  ClearError();
}

TEST_F(CommandBox, MovesQueuedFromTheBoxRunWithoutAProgram) {
  static int64_t clock = 1000;
  clock = 1000;
  SetClockSourceForTests([] { return clock; });
  ASSERT_EQ(SelectBoardByIndex(FindBoardByName(u"PicoMiteRP2350")), 0);
  Type(u"STEPPER INIT");
  Type(u"STEPPER GC G1 X10 F600");
  ASSERT_EQ(RunState, kStopped);
  // Not running yet: the loop sleeps until an event and the move waits.
  EXPECT_EQ(MainLoopWaitMs(), -1);
  Type(u"STEPPER RUN");
  Type(u"STEPPER GC G4 P200");
  Type(u"STEPPER GC X0");
  EXPECT_GE(MainLoopWaitMs(), 0); // the loop wakes to tick the moves
  for (; clock < 1000 + 60000 && IsStepperBusy(); clock += 10) MainLoopPass(0);
  // 10 units at 10 units/s each way plus the dwell: a little over 2.2 s.
  EXPECT_FALSE(IsStepperBusy());
  EXPECT_NEAR(double(clock - 1000), 2200, 50);
  EXPECT_EQ(StepperCurrentPosition[0], 0);
  EXPECT_EQ(StepperState.MovesDone, 2);
  EXPECT_EQ(MainLoopWaitMs(), -1);
  SetClockSourceForTests({});
}


// A SUB or GOSUB called from a part of a single-line IF typed in the box comes back to
// the parts after it, as in a program. The program, paused between its own SUB's return
// and the rest of its IF, still runs that rest once when it goes on.
TEST_F(CommandBox, CallsFromSingleLineIfPartsComeBackToTheRestOfTheLine) {
  Start("IF 1 THEN S : A = A + 1\nB = 1\nEND\n"
        "SUB S\nC = C + 1\nEND SUB\n"
        "SUB T\nD = D + 1\nEND SUB\n"
        "Lbl:\nE = E + 1\nRETURN\n");
  PauseProgram();
  for (int step = 0; step < 3; ++step) { // the IF, S's two statements
    StepProgram(kStepOne);
    RunSlice();
  }
  ASSERT_EQ(CurrentLine, 1);
  ASSERT_EQ(Number(u"C"), 1);
  ASSERT_EQ(Number(u"A"), -12345);
  Type(u"IF 1 THEN T : D = D * 10 : GOSUB Lbl : E = E * 10 : T");
  EXPECT_EQ(Number(u"D"), 11);
  EXPECT_EQ(Number(u"E"), 10);
  Type(u"IF 0 THEN T ELSE GOSUB Lbl : EXECUTE \"IF 1 THEN T : D = D * 2\" : E = E + 100");
  EXPECT_EQ(Number(u"D"), 24);
  EXPECT_EQ(Number(u"E"), 111);
  EXPECT_EQ(CurrentLine, 1);
  EXPECT_EQ(CallDepth, 0);
  EXPECT_EQ(GosubCount, 0);
  ContinueRun();
  RunToEnd();
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(Number(u"B"), 1);
  EXPECT_EQ(Number(u"C"), 1);
}

// After the return: an error ends the line with its message, END inside the SUB ends it
// quietly, and a GOSUB whose subroutine runs off the program's end ends it too.
TEST_F(CommandBox, LineAfterACallFromAnIfPartStopsAtAnErrorOrEnd) {
  SetEditorText(u"PRINT \"ran\"\nEND\nSUB S\nN = N + 1\nEND SUB\n"
                u"SUB Fin\nN = N + 100\nEND\nEND SUB\nTail:\nN = N + 1000\n");
  RunProgram();
  RunToEnd();
  ClearConsole();
  Type(u"IF 1 THEN S : X = 1 / 0 : N = N + 10");
  EXPECT_TRUE(ConsoleHas(u"Error: Divide by zero"));
  EXPECT_EQ(Number(u"N"), 1);
  Type(u"IF 1 THEN Fin : N = N + 10");
  EXPECT_EQ(Number(u"N"), 101);
  Type(u"IF 1 THEN GOSUB Tail : N = N + 10");
  EXPECT_EQ(Number(u"N"), 1101);
  Type(u"IF 1 THEN S : N = N + 10");
  EXPECT_EQ(Number(u"N"), 1112);
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(CallDepth, 0);
  EXPECT_EQ(GosubCount, 0);
}

} // namespace tav
