// Break On rows: the test after each statement, reading the rows from window 26, the
// selectors, the column layout and drag, and a run that stops on a row.
#include "debugger_fixture.h"

#include "interpreter/run_glue.h"

#include <vector>

#include "editor/break_on.h"
#include "editor/breakpoints.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "shell/program_file.h"
#include "shell/settings.h"

namespace tav {
namespace {

// One row on a global number or string, tested after each value of a sequence.
struct Sequence {
  int kind;
  const char16_t* target;
  std::vector<double> values;
  const char* fires; // one character per value: 'x' when the row fires
};

TEST_F(DebuggerTest, EveryKindFiresOnItsChangeOnly) {
  const Sequence cases[] = {
      {kBreakValueChange, u"", {1, 1, 2, 2, 3}, "..x.x"},
      {kBreakValueIncrease, u"", {5, 4, 6, 6}, "..x."},
      {kBreakValueDecrease, u"", {5, 6, 4, 4}, "..x."},
      {kBreakEqualsTarget, u"10", {9, 10, 10, 9, 10}, ".x..x"},
      {kBreakEqualsTarget, u"10", {10, 10, 9}, "..."}, // met at priming: no fire
      {kBreakEqualsTarget, u"", {0, 1, 0}, "..."},     // an empty target is never met
      {kBreakAboveTarget, u"10", {10, 11, 12, 9, 11}, ".x..x"},
      {kBreakBelowTarget, u"-0.5", {0, -1, -2}, ".x."},
      {kBreakRisingEdge, u"", {0, 1, 1, 0, 5}, ".x..x"},
      {kBreakFallingEdge, u"", {1, 0, 0, 3, 0}, ".x..x"},
  };
  for (const Sequence& c : cases) {
    ResetVariables(false);
    Variable& x = Scopes[0].variables.Insert(u"X");
    BreakOnRows.fill(BreakOnRow{});
    BreakOnRows[3].Name = u"X";
    BreakOnRows[3].Kind = c.kind;
    BreakOnRows[3].Target = c.target;
    BreakOnRows[3].TargetNumber = std::stod(TextToUtf8(c.target).empty() ? "0" : TextToUtf8(c.target));
    std::string seen;
    for (double v : c.values) {
      x.number = v;
      Text message;
      seen += CheckBreakOn(message) == 3 ? 'x' : '.';
    }
    EXPECT_EQ(seen, c.fires) << "kind " << c.kind;
  }
}

TEST_F(DebuggerTest, RowsReadFromTheWindow) {
  ResetVariables(false);
  Variable& s = Scopes[0].variables.Insert(u"S$");
  s.isString = true;
  Scopes[0].variables.Insert(u"N");
  FillBreakVariableSelectors();
  ASSERT_EQ(GetGadgetItemText(GadgetBreakVariableBase, 1), u"N");
  ASSERT_EQ(GetGadgetItemText(GadgetBreakVariableBase, 2), u"S$");
  // A target in double quotes is compared without them.
  SetGadgetState(GadgetBreakVariableBase, 2);
  SetGadgetState(GadgetBreakConditionBase, kBreakEqualsTarget);
  SetGadgetText(GadgetBreakTargetBase, u"  \"hi\" ");
  // Row 1: Value Change on N, but its use box unticked.
  SetGadgetState(GadgetBreakVariableBase + 1, 1);
  SetGadgetState(GadgetBreakConditionBase + 1, kBreakValueChange);
  SetGadgetState(GadgetBreakEnableBase + 1, 0);
  ReadBreakOnTable();
  EXPECT_EQ(BreakOnRows[0].Target, u"hi");
  EXPECT_EQ(BreakOnRows[1].Kind, 0);
  EXPECT_EQ(BreakOnActive, 1);
  EXPECT_EQ(ElementCacheBypass, 0);
  Text message;
  EXPECT_EQ(CheckBreakOn(message), -1); // priming
  Scopes[0].variables.Find(u"N")->number = 7;
  s.text = u"hi";
  EXPECT_EQ(CheckBreakOn(message), 0);
  EXPECT_EQ(message, u"Break On: S$ reached the target ( -> hi)");
  // Strings never increase; Value Change compares their texts.
  SetGadgetState(GadgetBreakConditionBase, kBreakValueIncrease);
  ReadBreakOnTable();
  CheckBreakOn(message);
  s.text = u"zz";
  EXPECT_EQ(CheckBreakOn(message), -1);
  SetGadgetState(GadgetBreakConditionBase, kBreakValueChange);
  ReadBreakOnTable();
  CheckBreakOn(message);
  s.text = u"yy";
  EXPECT_EQ(CheckBreakOn(message), 0);
  EXPECT_EQ(message, u"Break On: S$ changed (zz -> yy)");
  // A variable that is not there is skipped and keeps its last values.
  ResetVariables(false);
  EXPECT_EQ(CheckBreakOn(message), -1);
  EXPECT_EQ(BreakOnRows[0].LastText, u"yy");
}

TEST_F(DebuggerTest, PinRowsUseTheWatchValue) {
  BreakOnRows.fill(BreakOnRow{});
  BreakOnPinChoices[u"GP15 (pin 20)"] = 15;
  BreakOnRows[0].Name = u"GP15 (pin 20)";
  BreakOnRows[0].Kind = kBreakRisingEdge;
  PinTable[15].PinMode = kPinDigitalIn;
  PinTable[15].PinLevel = 0;
  Text message;
  EXPECT_EQ(CheckBreakOn(message), -1);
  PinTable[15].PinLevel = 1;
  EXPECT_EQ(CheckBreakOn(message), 0);
  EXPECT_EQ(message, u"Break On: GP15 (pin 20) rising edge (0 -> 1), changed on the Pico "
                     u"picture while this line ran");
  ResetPinModel();
}

TEST_F(DebuggerTest, ValueChangeRowStopsTheRunAndLightsItsLamp) {
  Program("X = 1\nX = 2\nX = 2\n");
  RunUntilStop();
  FillBreakVariableSelectors();
  ASSERT_EQ(GetGadgetItemText(GadgetBreakVariableBase, 1), u"X");
  SetGadgetState(GadgetBreakVariableBase, 1);
  SetGadgetState(GadgetBreakConditionBase, kBreakValueChange);
  ReadBreakOnTable();
  RunUntilStop();
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(), u"Break On: X changed (1 -> 2) at line 2 - Run to continue, or step");
  EXPECT_EQ(BreakOnFiredRow, 0);
  EXPECT_EQ(ImagePixel(GetGadgetImage(GadgetBreakLampBase), 9, 9) & 0xFFFFFF, 0xFF1E1Eu);
  EXPECT_EQ(ImagePixel(GetGadgetImage(GadgetBreakLampBase + 1), 9, 9) & 0xFFFFFF, 0xF0F0F0u);
  RunUntilStop(); // setting X to the 2 it holds does not fire; Continue puts the lamp out
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(BreakOnFiredRow, -1);
}

TEST_F(DebuggerTest, WholeArrayRowNamesTheElementUsed) {
  Program("DIM A(3)\nA(1) = 5\nA(2) = 5\nQ = A(1) + 1\nA(3) = 8\n");
  RunUntilStop();
  FillBreakVariableSelectors();
  const int count = CountGadgetItems(GadgetBreakVariableBase);
  int item = -1;
  for (int i = 0; i < count; ++i)
    if (GetGadgetItemText(GadgetBreakVariableBase, i) == u"A()") item = i;
  ASSERT_GE(item, 1);
  SetGadgetState(GadgetBreakVariableBase + 2, item);
  SetGadgetState(GadgetBreakConditionBase + 2, kBreakValueChange);
  ReadBreakOnTable();
  EXPECT_EQ(ElementCacheBypass, 1);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(),
            u"Break On: A() changed at A(3) (5 -> 8) at line 5 - Run to continue, or step");
  FillBreakVariableSelectors();
  EXPECT_EQ(GetGadgetText(GadgetBreakValueBase + 2), u"8");
}

// The selectors list arrays by name only; the element a row watches is typed in its Index
// column, and only that element's changes fire.
TEST_F(DebuggerTest, ArrayRowTakesItsIndexInTheRow) {
  Program("DIM A(3), B(2,2)\nA(1) = 5\nA(2) = 5\nA(1) = 6\nA(2) = 7\nB(1,2) = 4\n");
  RunUntilStop(60000);
  FillBreakVariableSelectors();
  std::vector<Text> items;
  for (int i = 1; i < CountGadgetItems(GadgetBreakVariableBase); ++i)
    items.push_back(GetGadgetItemText(GadgetBreakVariableBase, i));
  EXPECT_EQ(items, (std::vector<Text>{u"A()", u"B()"}));
  SetGadgetState(GadgetBreakVariableBase, 1);
  SetGadgetState(GadgetBreakConditionBase, kBreakValueChange);
  SetGadgetText(GadgetBreakIndexBase, u" 2 ");
  SetGadgetState(GadgetBreakVariableBase + 1, 2);
  SetGadgetText(GadgetBreakIndexBase + 1, u"1, 2");
  WindowEvent typed;
  typed.Kind = EventKind::Gadget;
  typed.Gadget = GadgetBreakIndexBase + 1;
  typed.Type = EventType::Change;
  Host.HandleEvent(typed);
  EXPECT_EQ(BreakOnRows[0].Name, u"A(2)");
  EXPECT_EQ(BreakOnRows[1].Name, u"B(1,2)");
  EXPECT_EQ(GetGadgetText(GadgetBreakValueBase + 1), u"4"); // shown as soon as typed
  EXPECT_EQ(ElementCacheBypass, 0);
  RunUntilStop(60000);
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(), u"Break On: A(2) changed (0 -> 5) at line 3 - Run to continue, or step");
  RunUntilStop(60000); // A(1) changing does not stop it
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(), u"Break On: A(2) changed (5 -> 7) at line 5 - Run to continue, or step");
  // The Clear button empties the index too.
  ClearBreakOnRow(0);
  EXPECT_EQ(GetGadgetText(GadgetBreakIndexBase), u"");
}

// A row with an element typed in its Index column: an element not written yet counts as
// 0 (or ""), so its first change is seen by every kind; an element outside the array
// (after OPTION BASE too) or with the wrong number of indexes is none and never fires.
TEST_F(DebuggerTest, BreakOnTypedIndexSeesTheFirstChange) {
  const struct {
    const char* program;
    const char16_t* array;
    const char16_t* index;
    int kind;
    const char16_t* target;
    const char16_t* status; // "" when the run ends without a stop
    const char16_t* value;  // the row's Current Value afterwards
  } cases[] = {
      {"DIM B(10)\nFOR K = 1 TO 2\nFOR J = 0 TO 9\nb(j + 1) = b(j + 1) + 0.5\nNEXT J\nNEXT K\n",
       u"B()", u"5", kBreakValueChange, u"", u"B(5) changed (0 -> 0.5) at line 4", u"0.5"},
      // The array is made part-way through the run: the row waits for it.
      {"X = 1\nX = 2\nDIM B(10)\nB(5) = 3\n", u"B()", u"5", kBreakValueChange, u"",
       u"B(5) changed (0 -> 3) at line 4", u"3"},
      {"DIM B(10)\nB(5) = 0\nB(5) = 2\n", u"B()", u"5", kBreakValueChange, u"",
       u"B(5) changed (0 -> 2) at line 3", u"2"}, // writing the 0 it holds is no change
      {"DIM S$(3)\nS$(1) = \"a\"\nS$(2) = \"hi\"\n", u"S$()", u"2", kBreakValueChange, u"",
       u"S$(2) changed ( -> hi) at line 3", u"\"hi\""},
      {"DIM N%(2,2)\nN%(1,2) = 7\n", u"N%()", u"1, 2", kBreakValueIncrease, u"",
       u"N%(1,2) increased (0 -> 7) at line 2", u"7"},
      {"DIM B(10)\nB(5) = 1\n", u"B()", u"5", kBreakRisingEdge, u"",
       u"B(5) rising edge (0 -> 1) at line 2", u"1"},
      {"DIM B(10)\nB(5) = 0.5\nB(5) = 0\nB(5) = 0.5\n", u"B()", u"5", kBreakEqualsTarget,
       u"0.5", u"B(5) reached the target (0 -> 0.5) at line 2", u"0.5"},
      {"DIM B(10)\nB(5) = 1\n", u"B()", u"7", kBreakValueChange, u"", u"", u"0"},
      {"DIM B(10)\nB(5) = 1\nB(10) = 2\n", u"B()", u"50", kBreakValueChange, u"", u"", u""},
      {"OPTION BASE 1\nDIM B(10)\nB(1) = 1\n", u"B()", u"0", kBreakValueChange, u"", u"", u""},
      {"DIM B(10)\nB(1) = 1\n", u"B()", u"1,1", kBreakValueChange, u"", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    ClearBreakOnRow(0);
    ReadBreakOnTable();
    Program(c.program);
    RunUntilStop(60000); // the arrays appear in the selectors
    ASSERT_EQ(RunState, kStopped);
    FillBreakVariableSelectors();
    int item = -1;
    for (int i = 0; i < CountGadgetItems(GadgetBreakVariableBase); ++i)
      if (GetGadgetItemText(GadgetBreakVariableBase, i) == c.array) item = i;
    ASSERT_GE(item, 1);
    SetGadgetState(GadgetBreakVariableBase, item);
    SetGadgetState(GadgetBreakConditionBase, c.kind);
    SetGadgetText(GadgetBreakTargetBase, c.target);
    SetGadgetText(GadgetBreakIndexBase, c.index);
    ReadBreakOnTable();
    RunUntilStop(60000);
    if (Text(c.status).empty()) {
      EXPECT_EQ(RunState, kStopped);
    } else {
      ASSERT_TRUE(Paused);
      EXPECT_EQ(StatusText(), u"Break On: " + Text(c.status) + u" - Run to continue, or step");
    }
    FillBreakVariableSelectors();
    EXPECT_EQ(GetGadgetText(GadgetBreakValueBase), c.value);
    StopRunningProgram();
  }
}

// A second run after Stop starts with nothing remembered from the first: no stale element
// or last value fires on its first statements.
TEST_F(DebuggerTest, BreakOnStartsCleanEachRun) {
  Program("DIM BIG(3)\nBIG(1) = 1\nBIG(1) = 2\n");
  RunUntilStop(60000);
  FillBreakVariableSelectors();
  int item = -1;
  for (int i = 0; i < CountGadgetItems(GadgetBreakVariableBase); ++i)
    if (GetGadgetItemText(GadgetBreakVariableBase, i) == u"BIG()") item = i;
  ASSERT_GE(item, 1);
  SetGadgetState(GadgetBreakVariableBase, item);
  SetGadgetState(GadgetBreakConditionBase, kBreakValueChange);
  ReadBreakOnTable();
  const Text expected =
      u"Break On: BIG() changed at BIG(1) (1 -> 2) at line 3 - Run to continue, or step";
  for (int run = 1; run <= 2; ++run) {
    RunUntilStop(60000);
    ASSERT_TRUE(Paused) << "run " << run;
    EXPECT_EQ(StatusText(), expected) << "run " << run;
    StopRunningProgram();
    ASSERT_EQ(RunState, kStopped);
  }
}

// A row on a variable that only an assignment makes keeps showing it while the next run has
// not made it yet: re-reading the table (another row's use box unticked) keeps the row, and
// it fires when the variable changes.
TEST_F(DebuggerTest, BreakOnRowsKeepTheirVariableAcrossRuns) {
  Program("total = 0\nFOR x = 1 TO 3\n  total = total + x\nNEXT x\nPRINT total\n");
  RunUntilStop();
  ASSERT_EQ(RunState, kStopped);
  FillBreakVariableSelectors();
  auto choose = [](int row, const Text& name) {
    const int g = GadgetBreakVariableBase + row;
    for (int i = 1; i < CountGadgetItems(g); ++i)
      if (GetGadgetItemText(g, i) == name) SetGadgetState(g, i);
    return GetGadgetText(g) == name;
  };
  ASSERT_TRUE(choose(0, u"TOTAL"));
  SetGadgetState(GadgetBreakConditionBase, kBreakValueIncrease);
  ASSERT_TRUE(choose(1, u"X"));
  SetGadgetState(GadgetBreakConditionBase + 1, kBreakEqualsTarget);
  SetGadgetText(GadgetBreakTargetBase + 1, u"99");
  ReadBreakOnTable();
  ASSERT_EQ(BreakOnRows[0].Name, u"TOTAL");

  // The next run, held at its first line: no variable exists yet.
  ToggleBreakpoint(1);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  ASSERT_EQ(FindVariable(u"TOTAL"), nullptr);
  FillBreakVariableSelectors();
  EXPECT_EQ(GetGadgetText(GadgetBreakVariableBase), u"TOTAL");
  EXPECT_EQ(GetGadgetText(GadgetBreakVariableBase + 1), u"X");
  SetGadgetState(GadgetBreakEnableBase + 1, 0);
  WindowEvent untick;
  untick.Kind = EventKind::Gadget;
  untick.Gadget = GadgetBreakEnableBase + 1;
  untick.Type = EventType::LeftClick;
  Host.HandleEvent(untick);
  EXPECT_EQ(BreakOnRows[0].Name, u"TOTAL");
  EXPECT_EQ(BreakOnRows[1].Kind, 0);
  ToggleBreakpoint(1);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  EXPECT_EQ(StatusText(),
            u"Break On: TOTAL increased (0 -> 1) at line 3 - Run to continue, or step");
  // Once the variable exists the selector holds it among the others, still chosen.
  FillBreakVariableSelectors();
  EXPECT_EQ(GetGadgetText(GadgetBreakVariableBase), u"TOTAL");
  EXPECT_EQ(GetGadgetItemText(GadgetBreakVariableBase, CountGadgetItems(GadgetBreakVariableBase) - 1),
            u"X");
}

TEST_F(DebuggerTest, RowsShownFollowTheLastChoice) {
  ResetVariables(false);
  Scopes[0].variables.Insert(u"N");
  FillBreakVariableSelectors();
  LayoutBreakRows();
  EXPECT_EQ(BreakOnRowsShown, 3);
  EXPECT_TRUE(IsGadgetHidden(GadgetBreakVariableBase + 3));
  SetGadgetState(GadgetBreakVariableBase + 4, 1);
  WindowEvent chosen;
  chosen.Kind = EventKind::Gadget;
  chosen.Gadget = GadgetBreakVariableBase + 4;
  chosen.Type = EventType::Change;
  Host.HandleEvent(chosen);
  EXPECT_EQ(BreakOnRowsShown, 6);
  EXPECT_EQ(WindowHeight(WindowCommand), 6 * 26 + 86);
  EXPECT_FALSE(IsGadgetHidden(GadgetBreakVariableBase + 5));
  EXPECT_TRUE(IsGadgetHidden(GadgetBreakLampBase + 6));
  chosen.Gadget = GadgetBreakClearBase + 4;
  chosen.Type = EventType::LeftClick;
  Host.HandleEvent(chosen);
  EXPECT_EQ(BreakOnRowsShown, 3);
  EXPECT_EQ(WindowHeight(WindowCommand), 3 * 26 + 86);
}

TEST_F(DebuggerTest, NewProgramClearsEveryRow) {
  ResetVariables(false);
  Scopes[0].variables.Insert(u"N");
  FillBreakVariableSelectors();
  for (int row : {0, 4}) {
    SetGadgetState(GadgetBreakVariableBase + row, 1);
    SetGadgetState(GadgetBreakConditionBase + row, kBreakValueChange);
    SetGadgetText(GadgetBreakTargetBase + row, u"5");
  }
  ReadBreakOnTable();
  ProgramModified = 0;
  NewProgram();
  EXPECT_EQ(GetGadgetState(GadgetBreakVariableBase), 0);
  EXPECT_EQ(GetGadgetState(GadgetBreakConditionBase), 0);
  EXPECT_EQ(GetGadgetText(GadgetBreakTargetBase), u"");
  EXPECT_EQ(BreakOnRows[0].Name, u"");
  // Rows 3 to 7 too: a new program has none of the old one's variables.
  EXPECT_EQ(GetGadgetState(GadgetBreakConditionBase + 4), 0);
  EXPECT_EQ(GetGadgetText(GadgetBreakTargetBase + 4), u"");
}

TEST_F(DebuggerTest, ColumnsAndTheirDrag) {
  Settings.Editor.BreakColumns = {0, 0, 0, 0, 0};
  EXPECT_EQ(BreakColumnX(0, 700), 72);
  EXPECT_EQ(BreakColumnX(1, 700), 72 + 200 * 628 / 1000);
  EXPECT_EQ(BreakColumnX(5, 700), 700);
  ResizeGadget(GadgetBreakOnHeader, UiKeep, UiKeep, 700, UiKeep);
  WindowEvent e;
  e.Kind = EventKind::Gadget;
  e.Gadget = GadgetBreakOnHeader;
  e.Type = EventType::LeftButtonDown;
  e.X = BreakColumnX(2, 700) + 3;
  DragBreakColumns(e);
  EXPECT_EQ(BreakColumnDragging, 2);
  EXPECT_EQ(GetGadgetCursor(GadgetBreakOnHeader), GadgetCursor::SizeLeftRight);
  e.Type = EventType::MouseMove;
  e.X = 0; // far left: the column keeps 60 per mille
  DragBreakColumns(e);
  EXPECT_EQ(Settings.Editor.BreakColumns[1], 60);
  EXPECT_EQ(Settings.Editor.BreakColumns[2], 340);
  e.X = 699; // far right: its neighbour keeps 60
  DragBreakColumns(e);
  EXPECT_EQ(Settings.Editor.BreakColumns[1], 340);
  EXPECT_EQ(Settings.Editor.BreakColumns[2], 60);
  e.Type = EventType::LeftButtonUp;
  DragBreakColumns(e);
  EXPECT_EQ(BreakColumnDragging, -1);
  EXPECT_EQ(GetGadgetCursor(GadgetBreakOnHeader), GadgetCursor::Default); // no border here
  EXPECT_EQ(GadgetX(GadgetBreakConditionBase), BreakColumnX(2, GadgetWidth(GadgetCommandPanel)));
  // A table with no room for columns takes no drag.
  ResizeGadget(GadgetBreakOnHeader, UiKeep, UiKeep, 72, UiKeep);
  e.Type = EventType::LeftButtonDown;
  e.X = 72;
  DragBreakColumns(e);
  EXPECT_EQ(BreakColumnDragging, -1);
}

} // namespace
} // namespace tav
