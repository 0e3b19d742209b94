// Breakpoints set through the line-number margin, where the run stops on them, the
// executing-line marks and the editor's context menu.
#include "debugger_fixture.h"

#include <utility>

#include "interpreter/run_glue.h"

#include "core/clock.h"
#include "core/host.h"
#include "editor/breakpoints.h"
#include "hardware/hardware.h"
#include "shell/event_dispatch.h"
#include "shell/program_file.h"
#include "support/events.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

void DoubleClickLineNumber(int line) {
  EditorNotification note;
  note.Code = EditorNote::MarginClick;
  note.Margin = 0;
  note.Position = SciPositionFromLine(G, line - 1);
  EditorMarginClick(note);
  EditorMarginClick(note);
}

bool HasMarkers(int line) { return (SciMarkerGet(G, line - 1) & 3u) == 3u; }

TEST(CanSetBreakpoint, RefusesBlankCommentAndRoutineLines) {
  const struct {
    const char* line;
    int allowed;
  } cases[] = {
      {"", 0},           {"   \t \r\n", 0},       {"' note\r\n", 0},
      {"  rem note", 0}, {"REM", 0},             {"Sub Main\r\n", 0},
      {"FUNCTION F(x)", 0}, {"csub c", 0},        {"  end  sub", 0},
      {"End Function", 0},  {"A = 1 : B = 2", 1}, {"Label1:", 1},
      {"DIM a(3)", 1},      {"DATA 1, 2", 1},     {"REMARK = 1", 1},
      {"SUBTOTAL = 3", 1},  {"DEFINEFONT #9", 1}, {"CFUNCTION f", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanSetBreakpointOnText(c.line), c.allowed) << c.line;
}

TEST_F(DebuggerTest, MarginDoubleClickSetsAndRefuses) {
  Program("FOR I = 1 TO 3\nA = I : B = 2\nNEXT\nEND SUB\n");
  DoubleClickLineNumber(4);
  EXPECT_EQ(StatusText(),
            u"No breakpoint on line 4: it is blank, a comment, or a SUB / FUNCTION line");
  EXPECT_EQ(SciMarkerGet(G, 3), 0u);
  DoubleClickLineNumber(2);
  EXPECT_EQ(StatusText(), u"Breakpoint set on line 2");
  EXPECT_TRUE(HasMarkers(2));
  EXPECT_EQ(SciGetSelectionStart(G), SciGetSelectionEnd(G)); // the first click's selection ends
  // A breakpoint can always be removed, whatever the line has become.
  SciSetTargetStart(G, SciPositionFromLine(G, 1));
  SciSetTargetEnd(G, SciGetLineEndPosition(G, 1));
  SciReplaceTarget(G, "' now a comment");
  DoubleClickLineNumber(2);
  EXPECT_EQ(StatusText(), u"Breakpoint removed from line 2");
  EXPECT_EQ(SciMarkerGet(G, 1) & 3u, 0u);
}

TEST_F(DebuggerTest, SingleClicksSelectLinesAndShiftExtends) {
  Program("A = 1\nB = 2\nC = 3\nD = 4\n");
  EditorNotification note;
  note.Code = EditorNote::MarginClick;
  note.Position = SciPositionFromLine(G, 1);
  EditorMarginClick(note);
  EXPECT_EQ(IsWholeLineSelected(1), 1);
  EXPECT_EQ(MarginDragging, 1);
  EditorMouseEvent([] {
    WindowEvent up;
    up.Type = EventType::LeftButtonUp;
    return up;
  }());
  EXPECT_EQ(MarginDragging, 0);
  MarginClickLine = -1; // as if the double-click time had passed
  note.Position = SciPositionFromLine(G, 3);
  note.Modifiers = KeyShift;
  EditorMarginClick(note);
  EXPECT_EQ(SciGetSelectionStart(G), SciPositionFromLine(G, 1));
  EXPECT_EQ(SciGetSelectionEnd(G), SciPositionFromLine(G, 4));
  // A click on the one line already selected takes the selection away instead.
  MarginClickLine = -1;
  SelectLineRange(2, 2);
  note.Position = SciPositionFromLine(G, 2);
  note.Modifiers = 0;
  EditorMarginClick(note);
  EXPECT_EQ(SciGetSelectionStart(G), SciGetSelectionEnd(G));
  EXPECT_EQ(MarginDragAnchor, -1);
  EXPECT_EQ(HasBreakpoints, 0);
}

TEST_F(DebuggerTest, StopsOncePerPassBeforeTheLinesFirstStatement) {
  Program("FOR I = 1 TO 3\nA = I : B = 2\nNEXT\n");
  ToggleBreakpoint(2);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(), u"Breakpoint at line 2 - Run to continue, or step");
  EXPECT_EQ(ExecutingEditorLine, 2);
  EXPECT_EQ(Number(u"I"), 1);
  EXPECT_TRUE(IsGadgetDisabled(GadgetBoardButton)); // no board change while paused
  EXPECT_FALSE(SciGetReadOnly(G));                  // but the program may be edited
  RunUntilStop(); // Continue: not again at once, but on the next pass
  ASSERT_TRUE(Paused);
  EXPECT_EQ(Number(u"I"), 2);
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(Number(u"B"), 2);
  RunUntilStop();
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"A"), 3);
  EXPECT_FALSE(IsGadgetDisabled(GadgetBoardButton));
}

TEST_F(DebuggerTest, JumpIntoTheMiddleOfALineDoesNotStop) {
  Program("FOR I = 1 TO 3 : A = A + 1 : NEXT\nB = 1\n");
  ToggleBreakpoint(1);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"A"), 3);
  EXPECT_FALSE(IsGadgetDisabled(GadgetBoardButton));
}

// A SUB called from a single-line IF's part comes back to the IF's line for the parts after
// the call: the breakpoint there fired when the IF began and does not fire again.
TEST_F(DebuggerTest, ReturnIntoASingleLineIfDoesNotStopAgain) {
  Program("FOR I = 1 TO 2\n  IF I THEN S : A = A + 1\nNEXT\nEND\nSUB S\n  D = D + 1\nEND SUB\n");
  ToggleBreakpoint(2);
  int stops = 0;
  for (RunUntilStop(); Paused && stops < 5; RunUntilStop()) ++stops;
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"D"), 2);
  EXPECT_EQ(Number(u"A"), 2);
}

// The test clock and the time a press lets the program run before the breakpoint test
// that holds it: the clock jumps there, so a tick falls due while the program runs and
// waits at the stop, as when a slice runs into a breakpoint with a tick due.
int64_t* TestClock = nullptr;
int64_t RunBeforeStopMs = 0;
int (*ShellLineHasBreakpoint)(int) = nullptr;

int LineHasBreakpointAfterRunning(int sourceLine) {
  const int has = ShellLineHasBreakpoint(sourceLine);
  if (has && TestClock) *TestClock += std::exchange(RunBeforeStopMs, 0);
  return has;
}

// Continue, Step Over or Step from a breakpoint while an interrupt is due: the routine
// runs first, then the statement paused at runs without stopping there again, and the
// loop's next pass stops again; a breakpoint inside the routine still stops. Time spent
// held makes no tick due (a pause stops the timers' clock); time the program ran does.
// The clock is the test's: a press may let time pass while the program is held (waitMs)
// or while it runs (runMs), or raise a pin.
TEST_F(DebuggerTest, ContinuePassesABreakpointWhileAnInterruptIsDue) {
  enum Action { kRun, kOver, kStep };
  struct Press {
    Action action;
    int64_t waitMs; // held, before the press
    int64_t runMs;  // running, before the stop that follows the press
    bool raisePin;  // GP2 rises before the press
    int line;       // editor line paused at afterwards
    double n;
    double cMin, cMax;
  };
  const char* tick = "SETTICK 200, Tk\nDO\nn = n + 1\nLOOP\nSUB Tk\nc = c + 1\nEND SUB\n";
  const struct {
    const char* what;
    const char* program;
    std::vector<int> breakpoints;
    std::vector<Press> presses;
  } cases[] = {
      {"Continue", tick, {2},
       {{kRun, 0, 300, false, 2, 0, 0, 0}, {kRun, 0, 0, false, 2, 1, 1, 1},
        {kRun, 300, 0, false, 2, 2, 1, 1}}},
      {"Step Over", tick, {2}, {{kRun, 0, 300, false, 2, 0, 0, 0}, {kOver, 0, 0, false, 3, 0, 1, 1},
                                {kRun, 0, 0, false, 2, 1, 1, 1}}},
      {"Step into the routine, then Continue", tick, {2},
       {{kRun, 0, 300, false, 2, 0, 0, 0}, {kStep, 0, 0, false, 7, 0, 1, 1},
        {kRun, 0, 0, false, 2, 1, 1, 1}}},
      {"a breakpoint in the routine", tick, {2, 6},
       {{kRun, 0, 300, false, 2, 0, 0, 0}, {kRun, 0, 0, false, 6, 0, 0, 0},
        {kRun, 0, 0, false, 2, 1, 1, 1}}},
      {"a label routine", "SETTICK 200, Tk\nDO\nn = n + 1\nLOOP\nTk:\nc = c + 1\nIRETURN\n",
       {2}, {{kRun, 0, 300, false, 2, 0, 0, 0}, {kRun, 0, 0, false, 2, 1, 1, 1}}},
      {"a PAUSE line", "SETTICK 50, Tk\nDO\nPAUSE 5000\nn = n + 1\nLOOP\nSUB Tk\nc = c + 1\nEND SUB\n",
       {3},
       {{kRun, 0, 0, false, 3, 0, 0, 0}, {kRun, 100, 0, false, 3, 1, 90, 110},
        {kOver, 0, 0, false, 4, 1, 180, 210}, {kRun, 0, 0, false, 3, 2, 180, 210}}},
      {"a pin interrupt", "SETPIN GP2, INTH, Up\nDO\nn = n + 1\nLOOP\nSUB Up\nc = c + 1\nEND SUB\n",
       {2},
       {{kRun, 0, 0, false, 2, 0, 0, 0}, {kRun, 0, 0, true, 2, 1, 1, 1},
        {kOver, 0, 0, true, 3, 1, 2, 2}, {kRun, 0, 0, false, 2, 2, 2, 2}}},
  };
  int64_t now = 1000;
  SetClockSourceForTests([&now] { return now; });
  TestClock = &now;
  ShellLineHasBreakpoint = Host.LineHasBreakpoint;
  Host.LineHasBreakpoint = LineHasBreakpointAfterRunning;
  struct Restore {
    ~Restore() {
      Host.LineHasBreakpoint = ShellLineHasBreakpoint;
      TestClock = nullptr;
      SetClockSourceForTests({});
    }
  } restore;
  auto value = [](const char16_t* name) {
    const Variable* v = FindVariable(name);
    return v ? v->number : 0.0;
  };
  for (const auto& c : cases) {
    Program(c.program);
    for (int line : c.breakpoints) ToggleBreakpoint(line);
    for (size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      now += p.waitMs;
      RunBeforeStopMs = p.runMs;
      if (p.raisePin) PinChangeInterrupt(2, 0, 1);
      if (p.action == kRun)
        RunProgram();
      else
        StepProgram(p.action == kOver ? kStepOver : kStepOne);
      // Slices on the test clock until the program is held again: a wait passes in 5 ms
      // steps, so ticks fall due during it as they would.
      for (int slices = 0; slices < 20000 && RunState != kStopped && !Paused; ++slices) {
        RunSlice();
        now += RunState == kTimedWait ? 5 : 1;
      }
      ASSERT_TRUE(Paused) << c.what << ", press " << i;
      EXPECT_EQ(RunBeforeStopMs, 0) << c.what << ", press " << i;
      EXPECT_EQ(ExecutingEditorLine, p.line) << c.what << ", press " << i;
      EXPECT_EQ(value(u"n"), p.n) << c.what << ", press " << i;
      EXPECT_GE(value(u"c"), p.cMin) << c.what << ", press " << i;
      EXPECT_LE(value(u"c"), p.cMax) << c.what << ", press " << i;
    }
    StopRunningProgram();
    ClearAllBreakpoints();
  }
}

// Step (F7) beside SETTICK 50 with the user reading each line for a second: the pause
// stops the tick's clock, so the steps go through the main program's lines in order and
// enter the routine only when the program's own running time makes a tick due (the tick
// due when the pause began runs first). Step Over (F10) runs a due routine and stops on
// the next line; Run (F5) lets the ticks come, and a breakpoint in the routine stops.
TEST_F(DebuggerTest, StepGoesThroughTheMainProgramBesideAFastTick) {
  Program("SETTICK 50, Tk\na = 1\nb = 2\nc = 3\nd = 4\ne = 5\nf = 6\ng = 7\nh = 8\ni = 9\n"
          "j = 10\nDO\n  n = n + 1\nLOOP\nSUB Tk\n  t = t + 1\nEND SUB\n");
  int64_t now = 1000;
  SetClockSourceForTests([&now] { return now; });
  struct ClockBack {
    ~ClockBack() { SetClockSourceForTests({}); }
  } clockBack;
  auto value = [](const char16_t* name) {
    const Variable* v = FindVariable(name);
    return v ? v->number : 0.0;
  };
  // Presses a menu command and runs slices, the clock 1 ms on for each, until the program
  // is held again; gives the editor line it is held at.
  auto press = [&](int menuId) {
    HandleEvent(test::MenuEvent(menuId, WindowMain));
    for (int slices = 0; slices < 20000 && RunState != kStopped && !Paused; ++slices) {
      RunSlice();
      ++now;
    }
    EXPECT_TRUE(Paused);
    return ExecutingEditorLine;
  };
  EXPECT_EQ(press(MenuIdStep), 1);
  for (int line = 2; line <= 11; ++line) {
    now += 1000; // the user reads the line
    EXPECT_EQ(press(MenuIdStep), line);
    EXPECT_EQ(value(u"t"), 0) << "line " << line;
  }
  now += 1000;
  EXPECT_EQ(press(MenuIdStepOver), 12);
  EXPECT_EQ(value(u"j"), 10);
  EXPECT_EQ(value(u"t"), 0);

  // Run: the ticks come as the loop runs; the breakpoint in the routine stops there.
  ToggleBreakpoint(16);
  now += 1000;
  EXPECT_EQ(press(MenuIdRun), 16);
  EXPECT_EQ(value(u"t"), 0);
  EXPECT_GE(value(u"n"), 1);
  ClearAllBreakpoints();

  // A tick due when the pause began runs first: Step Over runs the routine and stops on a
  // line of the loop; Step enters it.
  const double ticks = value(u"t");
  EXPECT_EQ(press(MenuIdStepOver), 17);
  HandleEvent(test::MenuEvent(MenuIdRun, WindowMain));
  for (int slices = 0; slices < 10; ++slices) RunSlice();
  now += 60; // a tick falls due
  HandleEvent(test::MenuEvent(MenuIdPause, WindowMain));
  ASSERT_TRUE(Paused);
  now += 1000;
  const int held = press(MenuIdStepOver);
  EXPECT_GE(held, 12);
  EXPECT_LE(held, 14);
  EXPECT_EQ(value(u"t"), ticks + 2);
  HandleEvent(test::MenuEvent(MenuIdRun, WindowMain));
  for (int slices = 0; slices < 10; ++slices) RunSlice();
  now += 60;
  HandleEvent(test::MenuEvent(MenuIdPause, WindowMain));
  now += 1000;
  EXPECT_EQ(press(MenuIdStep), 17);
  EXPECT_EQ(value(u"t"), ticks + 3);
  now += 1000;
  const int back = press(MenuIdStep);
  EXPECT_GE(back, 12);
  EXPECT_LE(back, 14);
  EXPECT_EQ(value(u"t"), ticks + 3);
  StopRunningProgram();
}

// The status texts seen while the program is held inside a FUNCTION, and Continue.
std::vector<Text> StatusesSeen;
int (*ShellHandleEvent)(const WindowEvent&) = nullptr;

TEST_F(DebuggerTest, BreakpointInsideAFunctionCalledInAnExpression) {
  Program("X = F(2) + 1\nY = X\nFUNCTION F(N)\n  F = N * 10\nEND FUNCTION\n");
  ToggleBreakpoint(4);
  StatusesSeen.clear();
  ShellHandleEvent = Host.HandleEvent;
  Host.HandleEvent = [](const WindowEvent& event) {
    StatusesSeen.push_back(StatusText());
    return ShellHandleEvent(event);
  };
  PostEvent(test::MenuEvent(MenuIdRun));
  RunUntilStop();
  Host.HandleEvent = ShellHandleEvent;
  ASSERT_FALSE(StatusesSeen.empty());
  EXPECT_EQ(StatusesSeen.front(),
            u"Breakpoint at line 4 inside FUNCTION F - Step, or Run to continue");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"Y"), 21);
}

TEST_F(DebuggerTest, StatementOfSeveralIsBoxed) {
  Program("A = 1 : B = 22\nC = 3\n");
  ToggleBreakpoint(1);
  RunUntilStop();
  StepProgram(kStepOne);
  RunMainLoopUntil([] { return RunState == kStopped || Paused; }, 3000, 0);
  ASSERT_TRUE(Paused);
  EXPECT_EQ(ExecutingEditorLine, 1);
  EXPECT_TRUE(SciMarkerGet(G, 0) & (1u << 2));
  EXPECT_TRUE(SciMarkerGet(G, 0) & (1u << 3));
  const int b = int(SciGetText(G).find("B = 22"));
  EXPECT_EQ(SciIndicatorValueAt(G, 9, b), 1);
  EXPECT_EQ(SciIndicatorValueAt(G, 9, b + 5), 1);
  EXPECT_EQ(SciIndicatorValueAt(G, 9, b + 6), 0);
  EXPECT_EQ(SciIndicatorValueAt(G, 9, 0), 0);
  StopRunningProgram();
  EXPECT_EQ(SciMarkerGet(G, 0) & (3u << 2), 0u);
  EXPECT_EQ(SciIndicatorValueAt(G, 9, b), 0);
}

TEST_F(DebuggerTest, ContextMenuNamesTheBreakpointLine) {
  Program("A = 1\nB = 2\nC = 3\n");
  ToggleBreakpoint(2);
  WindowEvent click;
  click.Kind = EventKind::Gadget;
  click.Gadget = G;
  click.Type = EventType::RightClick;
  click.X = click.Y = -1; // from the keyboard: the caret's line
  SciGotoPos(G, SciPositionFromLine(G, 1));
  EditorMouseEvent(click);
  EXPECT_EQ(HeadlessLastPopupMenu(), PopupEditor);
  EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdClearBreakpoint), u"Clear Breakpoint (line 2)");
  EXPECT_FALSE(IsMenuItemDisabled(PopupEditor, MenuIdClearBreakpoint));
  EXPECT_FALSE(IsMenuItemDisabled(PopupEditor, MenuIdClearAllBreakpoints));
  EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdCut)); // nothing selected
  SciGotoPos(G, SciPositionFromLine(G, 2));
  EditorMouseEvent(click);
  EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdClearBreakpoint), u"Clear Breakpoint");
  EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdClearBreakpoint));
  // Clear All Breakpoints through the dispatcher, then the item is disabled.
  WindowEvent all;
  all.Kind = EventKind::Menu;
  all.MenuId = MenuIdClearAllBreakpoints;
  Host.HandleEvent(all);
  EXPECT_EQ(StatusText(), u"All breakpoints cleared");
  EXPECT_EQ(SciMarkerNext(G, 0, 3u), -1);
  EditorMouseEvent(click);
  EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdClearAllBreakpoints));
}

TEST_F(DebuggerTest, AnotherProgramClearsTheBreakpoints) {
  Program("A = 1\nB = 2\n");
  ToggleBreakpoint(1);
  ProgramModified = 0; // nothing to save first
  NewProgram();
  EXPECT_EQ(SciMarkerNext(G, 0, 3u), -1);
  EXPECT_EQ(HasBreakpoints, 0);
}

} // namespace
} // namespace tav
