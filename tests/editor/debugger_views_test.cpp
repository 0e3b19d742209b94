// The Variables view, changing a value, the Watch window and value tips.
#include "debugger_fixture.h"

#include <chrono>
#include <climits>
#include <cstdio>

#include "core/parse_state.h"
#include "editor/value_tips.h"
#include "editor/variables_view.h"
#include "editor/watch_window.h"
#include "interpreter/arrays.h"
#include "interpreter/run_glue.h"
#include "shell/event_dispatch.h"
#include "shell/settings.h"

namespace tav {
namespace {

constexpr int V = GadgetVariablesList;

// The row of a name in the Variables view, its cells joined with "|".
Text Row(const Text& name, const Text& scope = u"global") {
  for (int r = 0; r < CountGadgetItems(V); ++r) {
    if (GetGadgetItemText(V, r, 0) != name || GetGadgetItemText(V, r, 5) != scope) continue;
    Text row;
    for (int c = 1; c < 5; ++c) row += GetGadgetItemText(V, r, c) + u"|";
    return row;
  }
  return u"(none)";
}

void Select(const Text& name, const Text& scope = u"global") {
  for (int r = 0; r < CountGadgetItems(V); ++r)
    if (GetGadgetItemText(V, r, 0) == name && GetGadgetItemText(V, r, 5) == scope)
      SetGadgetState(V, r);
}

// A watch expression and the value and type text it must show.
struct WatchCase {
  const char16_t* expression;
  const char16_t* value;
  const char16_t* type;
};

template <size_t N> void ExpectWatches(const WatchCase (&cases)[N]) {
  for (const WatchCase& c : cases) {
    Text type = u"?";
    EXPECT_EQ(EvaluateWatchExpression(c.expression, type), c.value) << TextToUtf8(c.expression);
    EXPECT_EQ(type, c.type) << TextToUtf8(c.expression);
  }
}

void AnswerInput(const Text& answer, bool cancel = false) {
  RequesterAnswer a;
  a.Kind = RequesterKind::Input;
  a.Value = answer;
  a.Cancel = cancel;
  QueueRequesterAnswer(a);
}

TEST_F(DebuggerTest, VariablesViewRows) {
  Program("TYPE PT\n X AS INTEGER\nEND TYPE\nDIM P AS PT, Q(2,3) AS PT\n"
          "CONST K = 3\nDIM N% = 7\nDIM S$ = \"hi\"\nDIM B(4)\nLED = 20\nSETPIN LED, DOUT\n"
          "C = 9 : SETPIN C, FIN\nR 2\nEND\n"
          "SUB R(D)\n LOCAL L = D\n IF D > 1 THEN R D - 1 ELSE PAUSE 100000\nEND SUB\n");
  Settings.Layout.VariablesPanelShown = true;
  RunProgram();
  RunMainLoopUntil([] { return CallDepth >= 2; }, 3000, 0);
  BreakOrContinue();
  VariablesListSignature.clear();
  RefreshVariablesWindow();
  EXPECT_EQ(Row(u"P"), u"STRUCT|AS PT|||");
  EXPECT_EQ(Row(u"Q"), u"STRUCT|AS PT (2, 3)|||");
  EXPECT_EQ(Row(u"P.X"), u"INTEGER|0|||");
  EXPECT_EQ(Row(u"K"), u"CONST FLOAT|3|||");
  EXPECT_EQ(Row(u"N%"), u"INTEGER|7|||");
  EXPECT_EQ(Row(u"S$"), u"STRING|\"hi\"|||");
  EXPECT_EQ(Row(u"B()"), u"FLOAT|array (4)|||");
  EXPECT_EQ(Row(u"LED"), u"FLOAT|20|GP15 (pin 20)|Output|");
  EXPECT_EQ(Row(u"C"), u"FLOAT|9|GP6 (pin 9)|Counting (FIN)|");
  // A recursive SUB shows its locals once per level, both under its name.
  int levels = 0;
  for (int r = 0; r < CountGadgetItems(V); ++r)
    if (GetGadgetItemText(V, r, 0) == u"L" && GetGadgetItemText(V, r, 5) == u"R") ++levels;
  EXPECT_EQ(levels, 2);
  // Editing a local changes the deepest level of that name.
  Select(u"L", u"R");
  AnswerInput(u"42");
  EditVariableValue();
  EXPECT_EQ(StatusText(), u"L changed to 42");
  EXPECT_EQ(Scopes[CallDepth].variables.Find(u"L")->number, 42);
  EXPECT_EQ(Scopes[CallDepth - 1].variables.Find(u"L")->number, 2);
}

TEST_F(DebuggerTest, ChangingAValue) {
  Program("DIM I% = 1\nF = 2\nS$ = \"x\"\nDIM A(2)\nCONST K = 1\nPAUSE 100000\n");
  Settings.Layout.VariablesPanelShown = true;
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  RefreshVariablesWindow();
  const struct {
    const char16_t* name;
    const char16_t* answer;
    bool cancel;
    const char16_t* status; // "" when nothing is said
  } cases[] = {
      {u"I%", u"2.5", false, u"I% changed to 2.5"},
      {u"F", u"", false, u""},     // empty: a number keeps its value
      {u"F", u"lots", false, u"F not changed: lots is not a number"},
      {u"F", u"1e3", false, u"F changed to 1e3"},
      {u"S$", u"", true, u""},     // cancelled: nothing changes
      {u"S$", u"", false, u"S$ changed to "},
      {u"K", u"1", false,
       u"K can't be changed here (a constant, an array or a structure: change its elements)"},
  };
  for (const auto& c : cases) {
    SetStatusText(u"");
    Select(c.name);
    AnswerInput(c.answer, c.cancel);
    EditVariableValue();
    EXPECT_EQ(StatusText(), c.status) << TextToUtf8(c.name);
    FlushEvents();
  }
  EXPECT_EQ(Number(u"I%"), 3); // halves away from zero
  EXPECT_EQ(Number(u"F"), 1000);
  EXPECT_EQ(FindVariable(u"S$")->text, u"");
}

// An array is one row until it is opened; then a page of its elements follows it, with
// rows that move to the earlier and later pages. Elements change as variables do.
TEST_F(DebuggerTest, ArraysOpenAPageOfElementsAtATime) {
  Program("DIM N(450), S$(2)\nFOR I = 0 TO 450 : N(I) = I : NEXT\nS$(1) = \"b\"\nPAUSE 100000\n");
  Settings.Layout.VariablesPanelShown = true;
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 60000, 0);
  RefreshVariablesWindow();
  EXPECT_EQ(CountGadgetItems(V), 3); // N(), S$() and I
  EXPECT_EQ(Row(u"N()"), u"FLOAT|array (450)|||");
  EXPECT_EQ(Row(u"N(7)"), u"(none)");
  const auto open = [](const Text& name) {
    Select(name);
    EditVariableValue();
  };
  open(u"N()");
  ASSERT_EQ(CountGadgetItems(V), 3 + 200 + 1);
  int array = 0;
  while (array < CountGadgetItems(V) && GetGadgetItemText(V, array, 0) != u"N()") ++array;
  EXPECT_EQ(GetGadgetItemText(V, array + 1, 0), u"N(0)"); // right under it, in index order
  EXPECT_EQ(GetGadgetItemText(V, array + 200, 0), u"N(199)");
  EXPECT_EQ(Row(u"N(7)"), u"FLOAT|7|||");
  EXPECT_EQ(Row(u"\u25BC N(200) to N(399)"), u"|later elements|||");
  open(u"\u25BC N(200) to N(399)");
  EXPECT_EQ(Row(u"\u25B2 N(0) to N(199)"), u"|earlier elements|||");
  EXPECT_EQ(Row(u"N(399)"), u"FLOAT|399|||");
  EXPECT_EQ(Row(u"N(7)"), u"(none)");
  open(u"\u25BC N(400) to N(450)");
  ASSERT_EQ(CountGadgetItems(V), 3 + 1 + 51);
  // An element is changed like a variable.
  Select(u"N(450)");
  AnswerInput(u"9");
  EditVariableValue();
  EXPECT_EQ(StatusText(), u"N(450) changed to 9");
  EXPECT_EQ(Row(u"N(450)"), u"FLOAT|9|||");
  open(u"N()"); // closes it
  EXPECT_EQ(CountGadgetItems(V), 3);
  open(u"S$()");
  EXPECT_EQ(Row(u"S$(0)"), u"STRING|\"\"|||");
  EXPECT_EQ(Row(u"S$(1)"), u"STRING|\"b\"|||");
  EXPECT_EQ(CountGadgetItems(V), 3 + 3);
}

// Every element shows the value it holds, whatever its type, its dimensions, the base of
// its indexes or the structure it belongs to; a value changed from the view shows at once.
TEST_F(DebuggerTest, VariablesViewShowsEveryElementType) {
  const auto open = [](const Text& name) {
    Select(name);
    EditVariableValue();
  };
  for (int base = 0; base <= 1; ++base) {
    SCOPED_TRACE(base);
    Program(("OPTION BASE " + std::to_string(base) +
            "\nTYPE PT\n X(2) AS INTEGER\n F AS FLOAT\nEND TYPE\n"
            "DIM S%(3), M%(2,2), F(2), W$(2,1), P AS PT\n"
            "S%(2) = 42 : M%(1,1) = -7 : M%(2,2) = 9007199254740993 : F(2) = 1.5\n"
            "W$(2,1) = \"z\" : P.X(1) = 12\nPAUSE 100000\n")
                .c_str());
    Settings.Layout.VariablesPanelShown = true;
    RunProgram();
    RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
    VariablesListSignature.clear();
    RefreshVariablesWindow();
    open(u"S%()");
    EXPECT_EQ(Row(u"S%(2)"), u"INTEGER|42|||");
    EXPECT_EQ(Row(u"S%(3)"), u"INTEGER|0|||");
    EXPECT_EQ(Row(u"S%(0)"), base == 0 ? u"INTEGER|0|||" : u"(none)");
    Select(u"S%(2)");
    AnswerInput(u"99");
    EditVariableValue();
    EXPECT_EQ(StatusText(), u"S%(2) changed to 99");
    EXPECT_EQ(Row(u"S%(2)"), u"INTEGER|99|||");
    open(u"M%()");
    EXPECT_EQ(Row(u"M%(1,1)"), u"INTEGER|-7|||");
    EXPECT_EQ(Row(u"M%(2,2)"), u"INTEGER|9007199254740993|||"); // beyond a float's reach
    open(u"F()");
    EXPECT_EQ(Row(u"F(2)"), u"FLOAT|1.5|||");
    open(u"W$()");
    EXPECT_EQ(Row(u"W$(2,1)"), u"STRING|\"z\"|||");
    open(u"P.X()");
    EXPECT_EQ(Row(u"P.X(1)"), u"INTEGER|12|||");
    EXPECT_EQ(Row(u"P.X(2)"), u"INTEGER|0|||");
    StopRunningProgram();
  }
}

// A watch finds every variable the program can name: members of a structure array,
// indexed by a number or a variable, and whole structures.
TEST_F(DebuggerTest, WatchShowsStructureArraysAndWholeStructures) {
  Program("TYPE pt\n x AS INTEGER\n n AS STRING\nEND TYPE\n"
          "DIM q(2) AS pt : q(1).x = 9 : q(2).n = \"b\"\nDIM p AS pt : p.x = 4 : p.n = \"a\"\n"
          "i = 1\nPAUSE 100000\n");
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  const WatchCase cases[] = {
      {u"q(1).x", u"9", u"Number"},
      {u"q(i).x * 2", u"18", u"Number"},
      {u"q(2).n", u"\"b\"", u"String"},
      {u"p.x", u"4", u"Number"},
      {u"p", u"x = 4, n = \"a\"", u"STRUCT"},
      {u"q", u"AS PT (2)", u"STRUCT"},
      {u"r(1).x", u"(no variable R yet)", u""},
  };
  ExpectWatches(cases);
}

// Without windows on a screen a running program is not slowed by the views: the slow
// timer leaves them alone until the program stops or pauses.
TEST_F(DebuggerTest, NoViewWorkWhileRunningWithoutWindows) {
  Settings.Layout.VariablesPanelShown = true;
  ResetVariables(false);
  Scopes[0].variables.Insert(u"X");
  ClearGadgetItems(V);
  VariablesListSignature.clear();
  VariablesListKeys.clear();
  ASSERT_FALSE(ViewsOnScreen); // a headless start
  RunState = kRunning;
  NextSlowRefresh = 0;
  SlowTimerWork();
  EXPECT_EQ(CountGadgetItems(V), 0);
  ViewsOnScreen = true;
  SlowTimerWork();
  EXPECT_EQ(CountGadgetItems(V), 1);
  ViewsOnScreen = false;
  RunState = kStopped;
}

TEST_F(DebuggerTest, WatchExpressions) {
  Program("A$ = \"ab\" : N = 4 : DIM V(3)\nV(2) = 9\nPAUSE 100000\nFUNCTION F(X)\n F = X\nEND FUNCTION\n");
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  const WatchCase cases[] = {
      {u"n * 2 + 1", u"9", u"Number"},
      {u"LEFT$(a$, 1) + \"z\"", u"\"az\"", u"String"},
      {u"v(2)", u"9", u"Number"},
      {u"&HFF + N", u"259", u"Number"},
      {u"RND", u"(not worked out: RND would change what the program sees)", u""},
      {u"inkey$", u"(not worked out: INKEY$ would change what the program sees)", u""},
      {u"EVAL(\"N\")", u"(not worked out: EVAL would change what the program sees)", u""},
      {u"f(2)", u"(not worked out: it would run the FUNCTION F)", u""},
      {u"q", u"(no variable Q yet)", u""},
      {u"a$ + 1", u"(Expected a string)", u""},
      {u"N N", u"(Syntax error near 'N')", u""},
      {u"PIN(GP15)", u"0", u"Number"},
  };
  const int64_t line = CurrentLine;
  ExpectWatches(cases);
  EXPECT_EQ(ErrorPending, 0);
  EXPECT_EQ(CurrentLine, line);
}

TEST_F(DebuggerTest, WatchWindowList) {
  Program("N = 4\nPAUSE 100000\n");
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  WindowEvent menu;
  menu.Kind = EventKind::Menu;
  menu.MenuId = MenuIdWindowWatch;
  Host.HandleEvent(menu);
  ASSERT_TRUE(IsWindowVisible(WindowWatch));
  EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowWatch));
  SetGadgetText(GadgetWatchExpression, u"n + 1");
  menu.MenuId = MenuIdWatchEnter;
  Host.HandleEvent(menu);
  EXPECT_EQ(GetGadgetItemText(GadgetWatchList, 0, 1), u"5");
  EXPECT_EQ(GetGadgetText(GadgetWatchExpression), u"");
  AddWatch(u"N + 1");
  EXPECT_EQ(StatusText(), u"Already in the Watch window: N + 1");
  EXPECT_EQ(Settings.Editor.WatchList.size(), 1u);
  SetGadgetState(GadgetWatchList, -1);
  RemoveWatch();
  EXPECT_EQ(StatusText(), u"Select a watch to remove first");
  SetGadgetState(GadgetWatchList, 0);
  SimulateGadgetClick(GadgetWatchRemove);
  RunMainLoopUntil([] { return Settings.Editor.WatchList.empty(); }, 1000, 0);
  EXPECT_EQ(CountGadgetItems(GadgetWatchList), 0);
  // Add Watch from the editor: a selection over two lines takes the word at the caret.
  SciSetSelection(GadgetCodeEditor, SciPositionFromLine(GadgetCodeEditor, 1) + 2, 0);
  AddWatchFromSelection();
  ASSERT_EQ(Settings.Editor.WatchList.size(), 1u);
  EXPECT_EQ(Settings.Editor.WatchList[0], u"N");
  SimulateCloseRequest(WindowWatch);
  RunMainLoopUntil([] { return WatchWindowShown == 0; }, 1000, 0);
  EXPECT_FALSE(IsWindowVisible(WindowWatch));
  EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdWindowWatch));
}

TEST_F(DebuggerTest, ValueTips) {
  Program("DIM A(3) : I = 1 : S$ = \"hi\" : A(2) = 7\nL$ = STRING$(250, \"x\")\nPAUSE 100000\n"
          "FUNCTION F(X)\n F = X\nEND FUNCTION\n");
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  const struct {
    const char* line;
    int column;
    const char16_t* tip;
  } cases[] = {
      {"PRINT I + 1", 7, u"I = 1"},
      {"PRINT s$", 6, u"s$ = \"hi\""},
      {"X = a(i + 1) * 2", 4, u"a(i + 1) = 7"},
      {"X = a(i +", 4, u""},          // the bracket closes on a later line
      {"X = 123", 5, u""},            // a number
      {"X = RND", 5, u""},
      {"X = a(RND)", 4, u""},
      {"X = f(2)", 4, u""},
      {"X = a(f(1))", 4, u""},
      {"X = INPUT$(1, #1)", 5, u""},
      {"X = TIMER", 5, u"TIMER = "}, // the start of it: the value moves on
      {"PRINT Q", 6, u"Q = 0"},       // as the program would read it
  };
  for (const auto& c : cases) {
    int start = -1;
    const Text tip = HoverValueText(c.line, c.column, start);
    EXPECT_EQ(tip.substr(0, Text(c.tip).size()), c.tip) << c.line;
    if (Text(c.tip).empty()) {
      EXPECT_EQ(tip, u"") << c.line;
    }
  }
  int start = -1;
  const Text long_tip = HoverValueText("? L$", 3, start);
  EXPECT_EQ(long_tip.size(), 204u);
  EXPECT_EQ(long_tip.substr(196), u"xxxx ...");
  EXPECT_EQ(start, 2);
  // Through the editor: only while paused.
  SetEditorText(u"PRINT I\n");
  ShowHoverValue(GadgetCodeEditor, 6);
  EXPECT_EQ(SciCallTipText(GadgetCodeEditor), "");
  BreakOrContinue();
  ShowHoverValue(GadgetCodeEditor, 6);
  EXPECT_EQ(SciCallTipText(GadgetCodeEditor), "I = 1");
  EXPECT_EQ(ErrorPending, 0);
}

// A keyword that is no expression shows no tip, although the evaluator would read it as a
// variable; built-in functions do, and so does a variable named like a keyword.
TEST_F(DebuggerTest, NoValueTipOnAKeyword) {
  Program("DIM A(3) : I = 1 : S$ = \"hi\" : TEMP = 4 : A(2) = 7\nIF I = 1 THEN PAUSE 100000\n");
  RunProgram();
  RunMainLoopUntil([] { return RunState == kTimedWait; }, 3000, 0);
  const struct {
    const char* line;
    const char* word; // the mouse rests on its first character
    const char16_t* tip;
  } cases[] = {
      {"IF I = 1 THEN PAUSE 10 ELSE END", "IF", u""},
      {"IF I = 1 THEN PAUSE 10 ELSE END", "THEN", u""},
      {"IF I = 1 THEN PAUSE 10 ELSE END", "PAUSE", u""},
      {"IF I = 1 THEN PAUSE 10 ELSE END", "ELSE", u""},
      {"FOR K = 1 TO 9 STEP 2 : NEXT K", "FOR", u""},
      {"FOR K = 1 TO 9 STEP 2 : NEXT K", "TO", u""},
      {"FOR K = 1 TO 9 STEP 2 : NEXT K", "STEP", u""},
      {"FOR K = 1 TO 9 STEP 2 : NEXT K", "NEXT", u""},
      {"DO : LOOP UNTIL I", "DO", u""},
      {"DO : LOOP UNTIL I", "LOOP", u""},
      {"DO : LOOP UNTIL I", "UNTIL", u""},
      {"GOTO 10", "GOTO", u""},
      {"PRINT(I)", "PRINT", u""},
      {"X = I AND 1 OR NOT I", "AND", u""},
      {"X = I AND 1 OR NOT I", "OR", u""},
      {"X = I AND 1 OR NOT I", "NOT", u""},
      {"DIM X AS INTEGER", "INTEGER", u""},
      {"PRINT I AND 1", "I", u"I = 1"},
      {"PRINT s$", "s$", u"s$ = \"hi\""},
      {"PRINT a(2)", "a", u"a(2) = 7"},
      {"PRINT TEMP", "TEMP", u"TEMP = 4"}, // a word kept for statements, here a variable
      {"PRINT TIMER", "TIMER", u"TIMER = "},
      {"PRINT PI", "PI", u"PI = 3.14159"},
      {"PRINT MM.VER", "MM.VER", u"MM.VER = "},
      {"PRINT MM.ERRNO", "MM.ERRNO", u"MM.ERRNO = 0"},
      {"PRINT LEN(s$) + 1", "LEN", u"LEN(s$) = 2"},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    const size_t at = line.rfind(c.word, 0) == 0 ? 0 : line.find(std::string(" ") + c.word) + 1;
    int start = -1;
    const Text tip = HoverValueText(line, int(at), start);
    if (Text(c.tip).empty()) {
      EXPECT_EQ(tip, u"") << c.line << " / " << c.word;
    } else {
      EXPECT_EQ(tip.substr(0, Text(c.tip).size()), c.tip) << c.line << " / " << c.word;
    }
  }
  EXPECT_EQ(ErrorPending, 0);
}

TEST_F(DebuggerTest, UnchangedVariablesRefreshQuickly) {
  Settings.Layout.VariablesPanelShown = true;
  ResetVariables(false);
  for (int i = 0; i < 2000; ++i) {
    Variable& v = Scopes[0].variables.Insert(u"V" + Utf8ToText(std::to_string(i)));
    v.number = i * 1.5;
  }
  RefreshVariablesWindow();
  ASSERT_EQ(CountGadgetItems(V), 2000);
  // A rebuild (a new variable) keeps the rows the user scrolled to, and the selection.
  EnsureListItemVisible(V, 1500);
  const int top = GetListTopItem(V);
  ASSERT_GT(top, 0);
  SetGadgetState(V, top + 1);
  Scopes[0].variables.Insert(u"ZZ");
  RefreshVariablesWindow();
  ASSERT_EQ(CountGadgetItems(V), 2001);
  EXPECT_EQ(GetListTopItem(V), top);
  EXPECT_EQ(GetGadgetState(V), top + 1);
  // The best of five, so a busy machine does not decide it.
  int64_t best = INT64_MAX;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    RefreshVariablesWindow();
    const auto took = std::chrono::steady_clock::now() - start;
    best = std::min<int64_t>(best, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
  }
  std::printf("refresh of 2000 unchanged variables: %lld us\n", (long long)best);
  EXPECT_LT(best, 5000);
  ResetVariables(false);
}

} // namespace
} // namespace tav
