// SUB and FUNCTION calls beyond what the golden programs show: copy-back rules, STATIC,
// the nesting limit for SUBs, and a FUNCTION's own loop under Stop, Pause, Step and
// breakpoints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"
#include "support/events.h"

using namespace tav;

namespace {

double Number(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->number : -12345;
}

class Calls : public ::testing::Test {
protected:
  void SetUp() override {
    HeadlessResetUi();
    ResetEventDispatch();
    SetMessageDialogPolicy({true, DialogAnswerChoice::Yes});
  }
  void TearDown() override {
    StopRunningProgram();
    SetClockSourceForTests({});
    SetMessageDialogPolicy({});
    HeadlessResetUi();
    ResetEventDispatch();
  }
  // Runs (or goes on running) until the end, at most maxSlices slices; gives the status.
  Text Finish(int maxSlices = 200) {
    for (int i = 0; i < maxSlices && RunState != kStopped; ++i) {
      NowMs(); // the user looks at the screen (see PlayUser)
      if (!Paused) RunSlice();
      if (RunState == kTimedWait) SleepMs(1);
    }
    return StatusText();
  }
  Text RunText(const char* program) {
    EditorTextStandIn = Utf8ToText(program);
    RunProgram();
    return Finish();
  }
  // The program in a code editor (window 0, gadget 13), with a breakpoint on each of
  // breakpointLines.
  void LoadIntoEditor(const char* program, const std::vector<int>& breakpointLines) {
    OpenWindow(WindowMain, 0, 0, 900, 700, u"Tavrino", WindowTitleBar);
    CreateGadget(GadgetKind::CodeEditor, GadgetCodeEditor, GadgetParent(WindowMain), 0, 0, 800,
                 600);
    SetGadgetText(GadgetCodeEditor, Utf8ToText(program));
    for (int line : breakpointLines) SciMarkerAdd(GadgetCodeEditor, line - 1, 0);
  }
  // A clock that moves 1 ms at each reading, and plays the user: at each pause that
  // holds the program (in the main loop, or inside a FUNCTION) it notes the status
  // (and variable A) and presses the next button of answers.
  void PlayUser(std::vector<int> answers) {
    Answers = std::move(answers);
    SetClockSourceForTests([this] {
      const bool held = FunctionPauseDepth > 0 || NestedLoopDepth == 0;
      if (Paused && held && RunState != kStopped && !AnsweredThisPause) {
        AnsweredThisPause = true;
        const Variable* a = FindVariable(u"A");
        Seen.push_back(TextToUtf8(StatusText()) + " A=" + std::to_string(a ? int(a->number) : 0));
        if (!Answers.empty()) {
          PostEvent(tav::test::MenuEvent(Answers.front()));
          Answers.erase(Answers.begin());
        }
      }
      if (!Paused) AnsweredThisPause = false;
      return ++Clock;
    });
  }
  int64_t Clock = 1000;
  std::vector<int> Answers;
  std::vector<std::string> Seen;
  bool AnsweredThisPause = false;
};

constexpr const char* kSmallFunction = "X = F(2)\n"
                                       "PRINT X\n"
                                       "END\n"
                                       "FUNCTION F(N)\n"
                                       "  A = 1\n"
                                       "  A = 2\n"
                                       "  F = N * 10\n"
                                       "END FUNCTION\n";

} // namespace

TEST_F(Calls, CopyBackFollowsTheCallersType) {
  RunText("DIM I% = 3, F = 2.5\nCONST K = 7\nTOFLOAT I%\nTOINT F\nTOFLOAT K\n"
          "SUB TOFLOAT(X)\n  X = X + 0.5\nEND SUB\n"
          "SUB TOINT(N%)\n  N% = N% * 2\nEND SUB\n");
  EXPECT_EQ(Number(u"I%"), 4); // 3.5 rounded half away from zero
  EXPECT_EQ(Number(u"F"), 6);  // 2.5 came in as 3
  EXPECT_EQ(Number(u"K"), 7);  // a constant is passed by value
  EXPECT_EQ(RunText("N = 1\nS N\nSUB S(A$)\nEND SUB"), u"Error in line 2: Expected a string");
}

TEST_F(Calls, StaticValuesArePerRoutine) {
  RunText("FOR I = 1 TO 3 : P : Q : NEXT\n"
          "SUB P\n  STATIC C\n  C = C + 1\n  PC = C\nEND SUB\n"
          "SUB Q\n  STATIC C\n  C = C + 10\n  QC = C\nEND SUB\n");
  EXPECT_EQ(Number(u"PC"), 3);
  EXPECT_EQ(Number(u"QC"), 30);
  EXPECT_EQ(FindVariable(u"C"), nullptr); // never a global
}

TEST_F(Calls, SubNestingStopsAtSixtyFourLevels) {
  const char* program = "R 1\nSUB R(N)\n  D = N\n  IF N < LIMIT THEN R N + 1\nEND SUB\n";
  EXPECT_EQ(RunText((std::string("LIMIT = 64\n") + program).c_str()), u"Program finished");
  EXPECT_EQ(Number(u"D"), 64);
  EXPECT_EQ(RunText((std::string("LIMIT = 65\n") + program).c_str()),
            u"Error in line 5: Too many nested SUB / FUNCTION calls");
  EXPECT_EQ(Number(u"D"), 64);
}

TEST_F(Calls, ExitFunctionKeepsTheValueSoFar) {
  RunText("X = F(5)\nY = F(-1)\nFUNCTION F(N)\n  F = 1\n  IF N < 0 THEN EXIT FUNCTION\n"
          "  F = N\nEND FUNCTION\n");
  EXPECT_EQ(Number(u"X"), 5);
  EXPECT_EQ(Number(u"Y"), 1);
}

TEST_F(Calls, StopEndsALongFunction) {
  PlayUser({});
  PostEvent(tav::test::MenuEvent(MenuIdStop)); // waiting for the FUNCTION's first event pump
  EditorTextStandIn = u"X = F()\nY = 1\nFUNCTION F()\n  DO : N = N + 1 : LOOP\nEND FUNCTION\n";
  RunProgram();
  RunSlice();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(StatusText(), u"Stopped");
  EXPECT_GT(Number(u"N"), 0);
  EXPECT_EQ(FindVariable(u"Y"), nullptr);
  EXPECT_EQ(NestedLoopDepth, 0);
}

TEST_F(Calls, BreakpointInsideAFunctionPausesThere) {
  LoadIntoEditor(kSmallFunction, {6});
  PlayUser({MenuIdRun});
  RunProgram();
  EXPECT_EQ(Finish(), u"Program ended (END)");
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Breakpoint at line 6 inside FUNCTION F - Step, or Run to continue A=1"}));
  EXPECT_EQ(Number(u"X"), 20);
  EXPECT_EQ(Number(u"A"), 2);
  EXPECT_EQ(FunctionPauseDepth, 0);

  // Stop while held there ends the run; the statement that called F never completes.
  PlayUser({MenuIdStop});
  RunProgram();
  EXPECT_EQ(Finish(), u"Stopped");
  EXPECT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Number(u"X"), 0);
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(NestedLoopDepth, 0);
  EXPECT_EQ(FunctionPauseDepth, 0);
}

TEST_F(Calls, StepsWalkThroughAFunction) {
  LoadIntoEditor(kSmallFunction, {5});
  PlayUser({MenuIdStep, MenuIdStep, MenuIdStep, MenuIdRun});
  RunProgram();
  EXPECT_EQ(Finish(), u"Program ended (END)");
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Breakpoint at line 5 inside FUNCTION F - Step, or Run to continue A=0",
                      "Inside FUNCTION F at line 6 - Step, or Run to continue A=1",
                      "Inside FUNCTION F at line 7 - Step, or Run to continue A=2",
                      "Inside FUNCTION F at line 8 - Step, or Run to continue A=2"}));
  EXPECT_EQ(Number(u"X"), 20);
}

TEST_F(Calls, StepEntersAFunctionAndStepOverDoesNot) {
  LoadIntoEditor(kSmallFunction, {});
  PlayUser({MenuIdRun});
  StepProgram(kStepOne); // starts paused before the first statement
  Seen.clear();
  StepProgram(kStepOne);
  EXPECT_EQ(Finish(), u"Program ended (END)");
  EXPECT_EQ(Seen, (std::vector<std::string>{
                      "Inside FUNCTION F at line 5 - Step, or Run to continue A=0"}));

  PlayUser({});
  StepProgram(kStepOne);
  Seen.clear();
  StepProgram(kStepOver);
  Finish(5);
  EXPECT_EQ(Seen, (std::vector<std::string>{"Paused at line 2 - press Run to continue A=2"}));
  EXPECT_EQ(Number(u"X"), 20);
}

TEST_F(Calls, PauseArrivingDuringAFunctionHoldsItThere) {
  PlayUser({MenuIdRun});
  PostEvent(tav::test::MenuEvent(MenuIdPause)); // taken by the FUNCTION's first event pump
  EditorTextStandIn = u"X = F()\nEND\nFUNCTION F()\n  DO : A = A + 1 : LOOP UNTIL A >= 500\n"
                      u"  F = A\nEND FUNCTION\n";
  RunProgram();
  EXPECT_EQ(Finish(), u"Program ended (END)");
  ASSERT_EQ(Seen.size(), 1u);
  EXPECT_EQ(Seen[0].rfind("Inside FUNCTION F at line 4 - Step, or Run to continue A=", 0), 0u)
      << Seen[0];
  EXPECT_EQ(Number(u"X"), 500);
}
