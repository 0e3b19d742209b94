#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "editor/checker.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

using namespace tav;

namespace {

// Runs a program to its end (or for at most maxSlices slices) and gives the status.
Text RunText(const char* program, int maxSlices = 1000) {
  EditorTextStandIn = Utf8ToText(program);
  RunProgram();
  for (int i = 0; i < maxSlices && RunState != kStopped; ++i) {
    if (!Paused) RunSlice();
    if (PendingAction) RunPendingAction();
    if (RunState == kTimedWait) SleepMs(1);
  }
  return StatusText();
}

double Number(const char16_t* name) {
  Variable* v = FindVariable(name);
  return v ? v->number : -12345;
}

class RunControl : public ::testing::Test {
protected:
  // The check before a run asks "Run anyway?"; these tests always run.
  void SetUp() override { SetMessageDialogPolicy({true, DialogAnswerChoice::Yes}); }
  void TearDown() override {
    SetMessageDialogPolicy({});
    StopRunningProgram();
    SetClockSourceForTests({});
    TraceOn = 0;
  }
  // The test clock: a member, so it outlives the stop in TearDown, which still reads it.
  int64_t now = 0;
  void UseTestClock(int64_t start) {
    now = start;
    SetClockSourceForTests([this] { return now; });
  }
};

} // namespace

TEST_F(RunControl, LoopRunsToTheEnd) {
  EXPECT_EQ(RunText("X = 0\nDO : X = X + 1 : LOOP UNTIL X >= 1000\nY = 2"), u"Program finished");
  EXPECT_EQ(Number(u"X"), 1000);
  EXPECT_EQ(Number(u"Y"), 2);
  EXPECT_EQ(RunState, kStopped);
}

TEST_F(RunControl, BlockErrorStopsBeforeAnythingRuns) {
  EXPECT_EQ(RunText("X = 5\nY = 1\nDO\nZ = 1"), u"Error in line 3: DO without LOOP");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(FindVariable(u"X"), nullptr);
}

TEST_F(RunControl, RunErrorNamesTheLine) {
  EXPECT_EQ(RunText("A = 1\n\nFOO 1, 2"), u"Error in line 3: Unknown command FOO");
  EXPECT_EQ(Number(u"A"), 1);
  LibraryText = u"BAR";
  EXPECT_EQ(RunText("A = 1"), u"Error in library line 1: Unknown command BAR");
  LibraryText.clear();
}

TEST_F(RunControl, NothingToRunAndEnd) {
  EXPECT_EQ(RunText("' only a comment\n"), u"Nothing to run");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(RunText("A = 1 : END : A = 2"), u"Program ended (END)");
  EXPECT_EQ(Number(u"A"), 1);
}

TEST_F(RunControl, GotoAndSingleLineIf) {
  RunText("N = 0\nTop: N = N + 1\nIF N < 5 THEN GOTO Top ELSE M = N * 10\n"
      "IF N = 5 THEN 100\nM = -1\n100 Q = 7 : IF 0 THEN R = 1 ELSE R = 2 : S = 3");
  EXPECT_EQ(Number(u"N"), 5);
  EXPECT_EQ(Number(u"M"), 50);
  EXPECT_EQ(Number(u"Q"), 7);
  EXPECT_EQ(Number(u"R"), 2);
  EXPECT_EQ(Number(u"S"), 3);
}

TEST_F(RunControl, MultiLineIfAndWhile) {
  RunText("X = 2\nIF X = 1 THEN\nA = 1\nELSEIF X = 2 THEN\nA = 2\nELSE\nA = 3\nENDIF\n"
      "I = 0\nWHILE I < 3\nI = I + 1\nWEND\nDO WHILE I < 10 : I = I + 2 : LOOP\n"
      "DO : J = J + 1 : IF J = 4 THEN EXIT DO\nLOOP");
  EXPECT_EQ(Number(u"A"), 2);
  EXPECT_EQ(Number(u"I"), 11);
  EXPECT_EQ(Number(u"J"), 4);
}

TEST_F(RunControl, BlockStatementRefusedInsideSingleLineIf) {
  EXPECT_EQ(RunText("DO\nIF 1 THEN DO\nLOOP"),
            u"Error in line 2: DO cannot be used in a single-line IF");
}

// The parts after a wait wait with it, and run once it is over.
TEST_F(RunControl, InlinePartsGoOnAfterAWait) {
  UseTestClock(1000);
  EditorTextStandIn = u"X = 1\nIF X THEN PAUSE 10 : X = 2\nY = 1";
  RunProgram();
  RunSlice();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(WakeTime, 1010);
  RunSlice();
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(Number(u"X"), 1);
  now = 1010;
  RunSlice();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"X"), 2);
  EXPECT_EQ(Number(u"Y"), 1);
}

TEST_F(RunControl, PauseFreezesATimedWait) {
  UseTestClock(0);
  EditorTextStandIn = u"PAUSE 1000\nA = 1";
  RunProgram();
  RunSlice();
  now = 300;
  EXPECT_EQ(PauseProgram(), 0);
  EXPECT_EQ(StatusText(), u"Paused at line 2 - press Run to continue");
  EXPECT_EQ(PauseProgram(), 1);
  now = 5300;
  RunProgram(); // continues
  EXPECT_EQ(StatusText(), u"Running");
  EXPECT_EQ(WakeTime, 6000);
  RunSlice();
  EXPECT_EQ(RunState, kTimedWait);
  now = 6000;
  RunSlice();
  EXPECT_EQ(Number(u"A"), 1);
}

TEST_F(RunControl, PauseOutOfBounds) {
  EXPECT_EQ(RunText("PAUSE -1"), u"Error in line 1: Number out of bounds");
}

TEST_F(RunControl, SliceEndsAtTheStatementLimit) {
  EditorTextStandIn = u"DO : X = X + 1 : LOOP";
  RunProgram();
  RunSlice();
  EXPECT_LE(Number(u"X"), kSliceStatementLimit / 3 + 1);
  EXPECT_GT(Number(u"X"), 0);
  EXPECT_EQ(RunState, kRunning);
}

TEST_F(RunControl, StepFromStoppedAndStepping) {
  EditorTextStandIn = u"A = 1 : B = 2\nC = 3";
  StepProgram(kStepOne);
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(CurrentLine, 1);
  EXPECT_EQ(FindVariable(u"A"), nullptr);
  StepProgram(kStepOne);
  EXPECT_EQ(StatusText(), u"Stepping from line 1");
  RunSlice();
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(FindVariable(u"B"), nullptr);
  EXPECT_EQ(Paused, 1);
  // Step over runs to the next source line.
  StepProgram(kStepOver);
  RunSlice();
  EXPECT_EQ(Number(u"B"), 2);
  EXPECT_EQ(CurrentLine, 3);
  EXPECT_EQ(StatusText(), u"Paused at line 2 - press Run to continue");
  // Skip Line on the last line ends the run.
  StepProgram(kSkipLine);
  EXPECT_EQ(StatusText(), u"Skipped line 2 - end of program");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(FindVariable(u"C"), nullptr);
}

// A SUB called from a single-line IF's part: stepping out of it comes back to the IF's line
// and a further step runs the parts after the call, not the IF's condition again (N is 2
// by then, so R is set only by the parts after the call). Step Over on the IF's line runs
// the whole line; inside the SUB it steps out at END SUB.
TEST_F(RunControl, SteppingOutOfASubCalledFromASingleLineIf) {
  const struct {
    const char* what;
    std::vector<int> modes;
    std::vector<int> lines; // the source line paused at after each step
  } cases[] = {
      {"Step", {kStepOne, kStepOne, kStepOne, kStepOne, kStepOne}, {2, 6, 7, 2, 3}},
      {"Step Over the IF", {kStepOne, kStepOver}, {2, 3}},
      {"Step Over in the SUB", {kStepOne, kStepOne, kStepOver, kStepOver, kStepOver},
       {2, 6, 7, 2, 3}},
  };
  for (const auto& c : cases) {
    EditorTextStandIn = u"N = 0\nIF N = 0 THEN N = N + 1 : S : R = R + 1\nE = 1\nEND\n"
                        u"SUB S\n  N = N + 1\nEND SUB";
    StepProgram(kStepOne); // paused before the first statement
    for (size_t i = 0; i < c.modes.size(); ++i) {
      StepProgram(c.modes[i]);
      RunSlice();
      ASSERT_TRUE(Paused) << c.what << " " << i;
      EXPECT_EQ(ProgramLines[size_t(CurrentLine)].sourceLine, c.lines[i]) << c.what << " " << i;
      if (i > 0 && c.lines[i] == 2) {
        EXPECT_EQ(StatusText(), u"Paused at line 2 - press Run to continue");
        EXPECT_EQ(FindVariable(u"R"), nullptr) << c.what;
      }
    }
    EXPECT_EQ(Number(u"R"), 1) << c.what;
    EXPECT_EQ(Number(u"N"), 2) << c.what;
    StopRunningProgram();
  }
}

TEST_F(RunControl, BreakAndStop) {
  EditorTextStandIn = u"DO : LOOP";
  RunProgram();
  RunSlice();
  BreakOrContinue();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(StatusText().substr(0, 12), u"Break at lin");
  BreakOrContinue();
  EXPECT_EQ(Paused, 0);
  StopRunningProgram();
  EXPECT_EQ(StatusText(), u"Stopped");
  EXPECT_EQ(RunState, kStopped);
}

TEST_F(RunControl, TraceRunsOneStatementPerInterval) {
  UseTestClock(0);
  SetTrace(1);
  EditorTextStandIn = u"A = 1\nB = 2\nC = 3";
  RunProgram();
  RunSlice();
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(FindVariable(u"B"), nullptr);
  EXPECT_EQ(StatusText(), u"Trace: line 1");
  now = 100;
  RunSlice();
  EXPECT_EQ(FindVariable(u"B"), nullptr);
  now = 250;
  RunSlice();
  EXPECT_EQ(Number(u"B"), 2);
  SetTrace(0);
}

// Trace off while paused leaves the pause alone: its notice and the marked line stay, and
// switched off while the program runs, the run's status comes back.
TEST_F(RunControl, TraceOffWhilePausedKeepsThePausedStatus) {
  UseTestClock(0);
  SetTrace(1);
  EditorTextStandIn = u"A = 1\nB = 2\nC = 3";
  RunProgram();
  RunSlice();
  PauseProgram();
  ASSERT_EQ(Paused, 1);
  const Text paused = StatusText();
  ASSERT_EQ(paused.substr(0, 15), u"Paused at line ");
  SetTrace(0);
  EXPECT_EQ(StatusText(), paused);
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RunState, kRunning);
  SetTrace(1);
  BreakOrContinue(); // continue
  ASSERT_EQ(Paused, 0);
  SetTrace(0);
  EXPECT_EQ(StatusText(), u"Running");
}

TEST_F(RunControl, PendingRestartRunsAgainAfterTheSlice) {
  EditorTextStandIn = u"A = A + 1";
  RunProgram();
  RunSlice();
  EXPECT_EQ(Number(u"A"), 1);
  PendingAction = kActionRestartRun;
  PendingActionArg = 1; // keep the variables
  RunPendingAction();
  EXPECT_EQ(RunState, kRunning);
  RunSlice();
  EXPECT_EQ(Number(u"A"), 2);
}

TEST_F(RunControl, NestedLoopRefusesARun) {
  EditorTextStandIn = u"A = 1";
  NestedLoopDepth = 1;
  RunProgram();
  EXPECT_EQ(RunState, kStopped);
  NestedLoopDepth = 0;
}

namespace {

// Runs a program on the test clock (now), 5 ms a slice, to its end.
Text RunOnClock(const char* program, int64_t& now) {
  EditorTextStandIn = Utf8ToText(program);
  RunProgram();
  for (int i = 0; i < 100000 && RunState != kStopped; ++i) {
    if (!Paused) RunSlice();
    if (PendingAction) RunPendingAction();
    now += 5;
  }
  return StatusText();
}

} // namespace

// ON ERROR SKIP counts the program's statements only: a tick routine that runs during the
// PAUSE neither uses up the count nor clears it, its own errors are not the program's to
// skip, and an ON ERROR inside it still works there.
TEST_F(RunControl, OnErrorSkipCountsTheProgramsOwnStatements) {
  const struct {
    const char* what;
    const char* program;
    const char16_t* status;
  } cases[] = {
      {"a SUB", "SETTICK 20, T : ON ERROR SKIP 2 : PAUSE 100 : X = 1 / 0\nE = MM.ERRNO\nEND\n"
                "SUB T\n  A = A + 1 : B = 1 : C = 1\nEND SUB",
       u"Program ended (END)"},
      {"a label", "SETTICK 20, T : ON ERROR SKIP 2 : PAUSE 100 : X = 1 / 0\nE = MM.ERRNO\nEND\n"
                  "T: A = A + 1 : B = 1 : C = 1\nIRETURN",
       u"Program ended (END)"},
      {"ON ERROR in the routine", "SETTICK 20, T : ON ERROR SKIP 2 : PAUSE 100 : X = 1 / 0\n"
                                  "E = MM.ERRNO\nEND\nSUB T\n  ON ERROR SKIP\n  Y = 1 / 0\n"
                                  "  A = A + 1\nEND SUB",
       u"Program ended (END)"},
      // The count is exactly the program's: the second division after it is reported.
      {"the count runs out", "SETTICK 20, T : ON ERROR SKIP 3 : PAUSE 100 : X = 1 / 0\n"
                             "E = MM.ERRNO : Z = 1 / 0\nEND\nSUB T\n  A = A + 1\nEND SUB",
       u"Error in line 2: Divide by zero"},
      {"the routine's own error", "SETTICK 20, T : ON ERROR SKIP 3 : PAUSE 100 : X = 1 / 0\n"
                                  "END\nSUB T\n  A = 1 / 0\nEND SUB",
       u"Error in line 4: Divide by zero"},
  };
  for (const auto& c : cases) {
    UseTestClock(1000);
    EXPECT_EQ(RunOnClock(c.program, now), c.status) << c.what;
    if (c.status[0] == u'P') {
      EXPECT_EQ(Number(u"E"), 16) << c.what;
      EXPECT_GE(Number(u"A"), 4) << c.what;
    }
  }
}

// A loop that leaves a CASE by EXIT, CONTINUE or a jump a thousand times: each way closes
// the SELECT levels it leaves (past 33 open ones the run would stop), a jump inside the
// block keeps its level, and the routine or GOSUB around a SELECT keeps the caller's.
TEST_F(RunControl, LeavingASelectByExitContinueOrGotoClosesIt) {
  const struct {
    const char* what;
    const char* program;
    double n;  // N at the end
    int depth; // SELECT levels open at the end
  } cases[] = {
      {"EXIT FOR", "FOR i = 1 TO 1000\nFOR j = 1 TO 3\nSELECT CASE j\nCASE 2 : EXIT FOR\n"
                   "CASE ELSE : N = N + 1\nEND SELECT\nNEXT\nNEXT",
       1000, 0},
      {"EXIT DO", "FOR i = 1 TO 1000\nDO\nSELECT CASE 1\nCASE 1\nN = N + 1 : EXIT DO\n"
                  "END SELECT\nLOOP\nNEXT",
       1000, 0},
      {"CONTINUE FOR", "FOR i = 1 TO 1000\nSELECT CASE i MOD 2\nCASE 0 : CONTINUE FOR\n"
                       "END SELECT\nN = N + 1\nNEXT",
       500, 0},
      {"CONTINUE DO", "DO WHILE i < 1000\ni = i + 1\nSELECT CASE 0\nCASE 0 : CONTINUE DO\n"
                      "END SELECT\nN = N + 1\nLOOP\nN = N + i",
       1000, 0},
      {"GOTO a line number", "FOR i = 1 TO 1000\nSELECT CASE 1\nCASE 1 : N = N + 1 : GOTO 20\n"
                             "END SELECT\n20 NEXT",
       1000, 0},
      {"a single-line IF's line number", "FOR i = 1 TO 1000\nSELECT CASE 1\n"
                                         "CASE 1 : N = N + 1 : IF 1 THEN 20\nEND SELECT\n20 NEXT",
       1000, 0},
      {"ON GOTO back to the SELECT", "Top: i = i + 1\nSELECT CASE i\n"
                                     "CASE IS <= 1000 : N = N + 1 : ON 1 GOTO Top\nEND SELECT",
       1000, 0},
      {"EXIT FOR from nested SELECTs", "FOR i = 1 TO 1000\nFOR j = 1 TO 2\nSELECT CASE 1\n"
                                       "CASE 1\nSELECT CASE \"a\"\nCASE \"a\" : N = N + 1 : EXIT FOR\n"
                                       "END SELECT\nEND SELECT\nNEXT\nNEXT",
       1000, 0},
      {"GOTO out of the inner SELECT only", "FOR i = 1 TO 1000\nSELECT CASE 1\nCASE 1\n"
                                            "SELECT CASE 2\nCASE 2 : GOTO Inner\nEND SELECT\n"
                                            "Inner: N = N + 1\nEND SELECT\nNEXT\n"
                                            "SELECT CASE 1\nCASE 1\nSELECT CASE 2\n"
                                            "CASE 2 : GOTO Out\nEND SELECT\nOut: END\nEND SELECT",
       1000, 1},
      {"GOTO inside the block", "SELECT CASE 1\nCASE 1 : GOTO Later\nCASE 2\nLater: END\n"
                                "END SELECT",
       0, 1},
      {"SELECTs in a SUB called from a CASE",
       "FOR i = 1 TO 1000\nFOR j = 1 TO 2\nSELECT CASE j\nCASE 1 : S : EXIT FOR\nEND SELECT\n"
       "NEXT\nNEXT\nSELECT CASE 1\nCASE 1 : S : END\nEND SELECT\nSUB S\nFOR k = 1 TO 2\n"
       "SELECT CASE k\nCASE 1 : N = N + 1 : EXIT FOR\nEND SELECT\nNEXT\nSELECT CASE 1\n"
       "CASE 1 : GOTO Done\nEND SELECT\nDone:\nEND SUB",
       1001, 1},
  };
  for (const auto& c : cases) {
    const Text status = RunText(c.program, 100000);
    EXPECT_TRUE(status == u"Program finished" || status == u"Program ended (END)")
        << c.what << ": " << TextToUtf8(status);
    const Variable* n = FindVariable(u"N");
    EXPECT_EQ(n ? n->number : 0, c.n) << c.what;
    EXPECT_EQ(SelectDepth, c.depth) << c.what;
  }
}

// One FOR closed by two NEXTs on different paths (published games do this): the second
// NEXT is taken at load and finds its loop at run time; the checker has nothing to say.
// A NEXT with no FOR before it is still refused.
TEST_F(RunControl, OneForClosedByTwoNexts) {
  const struct {
    const char* what;
    const char* program;
    const char16_t* s;
  } runs[] = {
      {"named", "FOR X=1 TO 3\nIF X=2 THEN GOTO 10\ns$ = s$ + \"a\" + STR$(X)\nNEXT X\nGOTO 20\n"
                "10 s$ = s$ + \"b\" + STR$(X)\nNEXT X\n20 s$ = s$ + \"end\"",
       u"a1b2a3end"},
      {"unnamed", "FOR X=1 TO 3\nIF X=2 THEN GOTO 10\ns$ = s$ + \"a\" + STR$(X)\nNEXT\nGOTO 20\n"
                  "10 s$ = s$ + \"b\" + STR$(X)\nNEXT\n20 s$ = s$ + \"end\"",
       u"a1b2a3end"},
      {"inside another loop", "FOR Y=1 TO 2\nFOR X=1 TO 3\nIF X=2 THEN GOTO 10\n"
                              "s$ = s$ + \"a\"\nNEXT X\nGOTO 20\n10 s$ = s$ + \"b\"\nNEXT X\n"
                              "20 NEXT Y",
       u"abaaba"},
      {"in a SUB", "S\nEND\nSUB S\nFOR X%=1 TO 3\nIF X%=2 THEN GOTO 10\ns$ = s$ + \"a\"\n"
                   "NEXT X%\nEXIT SUB\n10 s$ = s$ + \"b\"\nNEXT X%\nEND SUB",
       u"aba"},
  };
  for (const auto& r : runs) {
    const Text status = RunText(r.program);
    EXPECT_TRUE(status == u"Program finished" || status == u"Program ended (END)")
        << r.what << ": " << TextToUtf8(status);
    EXPECT_TRUE(ProblemList.empty()) << r.what; // the check before the run
    const Variable* s = FindVariable(u"s$");
    ASSERT_NE(s, nullptr) << r.what;
    EXPECT_EQ(s->text, r.s) << r.what;
  }
  const struct {
    const char* program;
    const char16_t* status;
  } refused[] = {
      {"A = 1\nNEXT", u"Error in line 2: NEXT without FOR"},
      {"FOR I=1 TO 2\nNEXT I\nNEXT J", u"Error in line 3: NEXT without FOR"},
      {"FOR I=1 TO 2\nNEXT I\nS\nSUB S\nNEXT\nEND SUB", u"Error in line 5: NEXT without FOR"},
  };
  for (const auto& r : refused) EXPECT_EQ(RunText(r.program), r.status) << r.program;
}

// EXIT FOR and CONTINUE FOR between a FOR's first NEXT and its second one take the loop
// open at run time and go past or to the NEXT of it that follows them; where the path has
// ended that loop, the loop around them in the text; outside every loop they are refused.
// The checker takes these programs.
TEST_F(RunControl, ExitAndContinueForOnASecondNextsPath) {
  const struct {
    const char* what;
    const char* program;
    const char* console; // the console's lines, each ended by "|"
    const char16_t* status;
  } cases[] = {
      {"EXIT FOR inside an outer loop",
       "FOR o = 1 TO 3\nFOR i = 1 TO 5\nIF i >= 2 THEN GOTO p2\nNEXT i\nGOTO cont\np2:\n"
       "IF i = 4 THEN EXIT FOR\nNEXT i\ncont:\nPRINT \"o\"; o; \" i\"; i\nNEXT o\n"
       "PRINT \"end o\"; o",
       "o 1 i 4|o 2 i 4|o 3 i 4|end o 4|", u"Program finished"},
      {"EXIT FOR with no outer loop",
       "FOR i = 1 TO 5\nIF i >= 2 THEN GOTO p2\nNEXT i\nGOTO cont\np2:\n"
       "IF i = 4 THEN EXIT FOR\nNEXT i\ncont:\nPRINT \"i\"; i",
       "i 4|", u"Program finished"},
      {"CONTINUE FOR",
       "n = 0\nFOR i = 1 TO 6\nIF i > 1 THEN GOTO q2\nNEXT i\nq2:\n"
       "IF i MOD 2 = 0 THEN CONTINUE FOR\nn = n + i\nNEXT i\nPRINT \"n\"; n",
       "n 8|", u"Program finished"},
      {"CONTINUE FOR inside an outer loop, in a SUB",
       "FOR o = 1 TO 2 : S : NEXT o\nSUB S\nn = 0\nFOR i = 1 TO 6\nIF i > 1 THEN GOTO q2\n"
       "NEXT i\nq2:\nIF i MOD 2 = 0 THEN CONTINUE FOR\nn = n + i\nNEXT i\n"
       "PRINT \"o\"; o; \" n\"; n\nEND SUB",
       "o 1 n 8|o 2 n 8|", u"Program finished"},
      {"a multi-line IF",
       "FOR o = 1 TO 2\nFOR i = 1 TO 5\nIF i >= 2 THEN GOTO p2\nNEXT i\nGOTO cont\np2:\n"
       "IF i = 3 THEN\nEXIT FOR\nEND IF\nNEXT i\ncont:\nPRINT \"o\"; o; \" i\"; i\nNEXT o",
       "o 1 i 3|o 2 i 3|", u"Program finished"},
      {"into a NEXT that closes the outer loop too",
       "FOR o = 1 TO 2\nFOR i = 1 TO 5\nIF i >= 2 THEN GOTO p2\nNEXT i\nPRINT \"never\"\np2:\n"
       "IF i = 3 THEN EXIT FOR\nNEXT i, o\nPRINT \"o\"; o; \" i\"; i",
       "o 3 i 3|", u"Program finished"},
      {"the path ended the inner loop: the outer one",
       "FOR o = 1 TO 3\nFOR i = 1 TO 2\nIF o = 2 THEN GOTO p2\nNEXT i\n"
       "p1: IF o = 3 THEN EXIT FOR\nGOTO cont\np2:\nNEXT i\nGOTO p1\ncont:\n"
       "PRINT \"o\"; o\nNEXT o\nPRINT \"end o\"; o",
       "o 1|o 2|end o 3|", u"Program finished"},
      {"the path ended the only loop",
       "FOR i = 1 TO 1\nIF i = 2 THEN GOTO p2\nNEXT i\nEXIT FOR\np2:\nNEXT i", "",
       u"Error in line 4: EXIT FOR outside a FOR loop"},
      {"CONTINUE FOR there",
       "FOR i = 1 TO 1\nIF i = 2 THEN GOTO p2\nNEXT i\nIF 1 THEN CONTINUE FOR\np2:\nNEXT i", "",
       u"Error in line 4: CONTINUE FOR outside a FOR loop"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunText(c.program), c.status) << c.what;
    EXPECT_TRUE(ProblemList.empty()) << c.what; // the check before the run
    std::string console;
    for (const Text& line : ConsoleLines()) console += TextToUtf8(line) + "|";
    EXPECT_EQ(console, c.console) << c.what;
  }
}
