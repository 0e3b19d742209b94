// Editing a paused program and going on without restarting it.
#include "debugger_fixture.h"

#include "editor/breakpoints.h"
#include "editor/live_edit.h"
#include "interpreter/arrays.h"
#include "interpreter/program_table.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

void InsertAtLine(int line, const char* text) { SciInsertText(G, SciPositionFromLine(G, line - 1), text); }
void DeleteLine(int line) { SciDeleteRange(G, SciPositionFromLine(G, line - 1), SciLineLength(G, line - 1)); }

// Types text over the length characters at position.
void ReplaceText(int position, int length, const char* text) {
  SciSetTargetStart(G, position);
  SciSetTargetEnd(G, position + length);
  SciReplaceTarget(G, text);
}

// A breakpoint on line, and the program run until it has paused there three times: by then
// the statements of the loop around it keep their compiled forms.
class LiveEditInALoop : public DebuggerTest {
protected:
  void PauseOnThirdPass(int line) {
    ToggleBreakpoint(line);
    for (int pass = 0; pass < 3; ++pass) {
      RunUntilStop();
      ASSERT_TRUE(Paused);
    }
  }
  // The breakpoint taken off again and the program run to its end.
  void RunOnWithout(int line) {
    ToggleBreakpoint(line);
    RunUntilStop();
  }
};

void StepOnce() {
  StepProgram(kStepOne);
  RunMainLoopUntil([] { return RunState == kStopped || Paused; }, 3000, 0);
}

TEST_F(DebuggerTest, InsertedLinesAboveMoveThePosition) {
  Program("A = 1\nA = 2\nA = 3\nA = 4\nA = 5\nA = 6\nA = 7\nA = 8\nA = 9\nB = 10\nC = 11\n");
  ToggleBreakpoint(10);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  InterruptReturnLine = int(CurrentLine); // as if paused inside a label interrupt
  InsertAtLine(1, "P = 1\r\nQ = 2\r\n");
  ASSERT_EQ(ApplyLiveEdit(), 1);
  EXPECT_EQ(ProgramLines[size_t(CurrentLine)].sourceLine, 12);
  EXPECT_EQ(InterruptReturnLine, CurrentLine);
  InterruptReturnLine = 0;
  StepOnce();
  ASSERT_TRUE(Paused);
  EXPECT_EQ(Number(u"B"), 10);
  EXPECT_EQ(Number(u"P"), -12345); // the new lines above did not run
  EXPECT_EQ(ExecutingEditorLine, 13);
  EXPECT_EQ(RunningProgramText, EditorGetAllText());
}

TEST_F(DebuggerTest, ReturnPointMovesWithADeletedLine) {
  Program("A = 0\nX = 1\nY = 2\nZ = 3\nS : W = 5\nEND\nSUB S\n  A = A + 1\nEND SUB\n");
  ToggleBreakpoint(8);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  DeleteLine(3);
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"A"), 1);
  EXPECT_EQ(Number(u"W"), 5); // the old return point is now the END after it
}

TEST_F(DebuggerTest, ChangedLineRestartsAtItsFirstStatement) {
  Program("A = A + 1 : B = B + 1 : C = C + 1\nD = 1\n");
  ToggleBreakpoint(1);
  RunUntilStop();
  StepOnce(); // now before B = B + 1
  ASSERT_TRUE(Paused);
  ReplaceText(0, 9, "A = A + 10");
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"A"), 11);
  EXPECT_EQ(Number(u"B"), 1);
}

// A statement that has run often enough to be kept in its compiled form runs its new text
// once the line is changed, even when the change keeps every length and position.
TEST_F(LiveEditInALoop, ChangedStatementInALoopRunsItsNewText) {
  Program("FOR I = 1 TO 5\n  S = S + 1\n  T = I\nNEXT\n");
  ASSERT_NO_FATAL_FAILURE(PauseOnThirdPass(3));
  EXPECT_EQ(Number(u"S"), 3);
  ReplaceText(SciPositionFromLine(G, 1), 11, "  S = S + 9");
  RunOnWithout(3);
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"S"), 21);
}

// The same for a jump: a GOSUB that has run often goes to the label its new text names.
TEST_F(LiveEditInALoop, ChangedGosubInALoopGoesToItsNewLabel) {
  Program("FOR I = 1 TO 5\n  GOSUB A\n  T = I\nNEXT\nEND\nA:\n  S = S + 1\nRETURN\n"
          "B:\n  S = S + 100\nRETURN\n");
  ASSERT_NO_FATAL_FAILURE(PauseOnThirdPass(3));
  EXPECT_EQ(Number(u"S"), 3);
  ReplaceText(SciPositionFromLine(G, 1), 9, "  GOSUB B");
  RunOnWithout(3);
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"S"), 203);
}

// Calls remember the definition they bound and the FUNCTION calls of an expression: a
// definition line changed while paused binds its new parameters at the next call, even
// when the change keeps every length and position.
TEST_F(LiveEditInALoop, ChangedDefinitionLineBindsItsNewParameters) {
  Program("FOR I = 1 TO 4\n  S I, 1\n  X = F(I, 1)\n  T = I\nNEXT\n"
          "SUB S(A, B)\n  R = R + A * 10 + B\nEND SUB\n"
          "FUNCTION F(A, B)\n  F = A - B\nEND FUNCTION\n");
  ASSERT_NO_FATAL_FAILURE(PauseOnThirdPass(4));
  EXPECT_EQ(Number(u"R"), 63);
  EXPECT_EQ(Number(u"X"), 2);
  for (int line : {6, 9}) {
    const int open = SciPositionFromLine(G, line - 1) + (line == 6 ? 6 : 11);
    ReplaceText(open, 4, "B, A");
  }
  RunOnWithout(4);
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"R"), 77); // 63 + 1 * 10 + 4
  EXPECT_EQ(Number(u"X"), -3); // 1 - 4
}

// The same for an element assignment and element reads: the changed line writes and
// reads the other array.
TEST_F(LiveEditInALoop, ChangedElementStatementInALoopRunsItsNewText) {
  Program("DIM A(5), B(5)\nFOR I = 1 TO 5\n  A(I) = A(I - 1) + 1\n  T = I\nNEXT\n");
  ASSERT_NO_FATAL_FAILURE(PauseOnThirdPass(4));
  ReplaceText(SciPositionFromLine(G, 2), 21, "  B(I) = B(I - 1) + 9");
  RunOnWithout(4);
  EXPECT_EQ(RunState, kStopped);
  const auto element = [](const char16_t* key) { return FindRefAt(0, key, false).Number(); };
  EXPECT_EQ(element(u"A(3)"), 3);
  EXPECT_EQ(element(u"A(4)"), 0);
  EXPECT_EQ(element(u"B(4)"), 9);
  EXPECT_EQ(element(u"B(5)"), 18);
}

// Paused inside a SUB called from a single-line IF's part: the parts after the call run on
// the return while the IF reads as before, wherever an edit moved it; once the IF itself is
// changed or deleted they are dropped and the return goes on after it.
TEST_F(DebuggerTest, EditWhilePausedInASubCalledFromASingleLineIf) {
  const struct {
    const char* what;
    void (*edit)();
    double a, b;
  } cases[] = {
      {"line inserted above", [] { InsertAtLine(1, "P = 0\r\n"); }, 1, 2},
      {"line after changed", [] { ReplaceText(SciPositionFromLine(G, 2), 5, "C = 8"); }, 1, 2},
      {"IF changed", [] { ReplaceText(SciPositionFromLine(G, 1) + 14, 5, "A = 7"); }, -12345, -12345},
      {"IF deleted", [] { DeleteLine(2); }, -12345, -12345},
  };
  for (const auto& c : cases) {
    ClearAllBreakpoints();
    Program("N = 1\nIF N THEN S : A = 1 : B = 2\nC = 3\nEND\nSUB S\n  D = 4\nEND SUB\n");
    ToggleBreakpoint(6);
    RunUntilStop();
    ASSERT_TRUE(Paused) << c.what;
    c.edit();
    ClearAllBreakpoints();
    RunUntilStop();
    EXPECT_EQ(RunState, kStopped) << c.what;
    EXPECT_EQ(Number(u"D"), 4) << c.what;
    EXPECT_EQ(Number(u"A"), c.a) << c.what;
    EXPECT_EQ(Number(u"B"), c.b) << c.what;
    EXPECT_GE(Number(u"C"), 3) << c.what;
  }
}

TEST_F(DebuggerTest, LineAddedAtTheEndKeepsThePosition) {
  Program("A = 1\nB = B + 1");
  ToggleBreakpoint(2);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  SciAppendText(G, "\r\nZ = 9");
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"B"), 1);
  EXPECT_EQ(Number(u"Z"), 9);
}

TEST_F(DebuggerTest, EditThatDoesNotLinkKeepsThePause) {
  Program("FOR I = 1 TO 2\n  A = A + I\nNEXT\nB = 1\n");
  ToggleBreakpoint(2);
  RunUntilStop();
  ASSERT_TRUE(Paused);
  const Text running = RunningProgramText;
  InsertAtLine(4, "DO\r\n");
  StepOnce();
  EXPECT_TRUE(Paused);
  EXPECT_EQ(StatusText(), u"Fix the error, then press Run or Step again");
  EXPECT_EQ(RunningProgramText, running);
  DeleteLine(4);
  ClearAllBreakpoints();
  RunUntilStop();
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(Number(u"A"), 3);
  EXPECT_EQ(Number(u"B"), 1);
}

TEST(LiveEditLines, HeadMiddleAndTail) {
  // Old text of 10 lines, new of 12; 3 lines alike at the head and 5 at the tail.
  const struct {
    int line, offset, newLine, newOffset;
  } cases[] = {{2, 1, 2, 1}, {3, 0, 3, 0}, {4, 2, 4, 0}, {5, 1, 5, 0}, {6, 1, 8, 1}, {10, 0, 12, 0}};
  for (const auto& c : cases) {
    int line = 0, offset = 0;
    MoveLiveEditLine(c.line, c.offset, 10, 12, 3, 5, line, offset);
    EXPECT_EQ(line, c.newLine) << c.line;
    EXPECT_EQ(offset, c.newOffset) << c.line;
  }
  int line = 0, offset = 0;
  MoveLiveEditLine(7, 0, 10, 4, 2, 1, line, offset); // a middle line past the new end
  EXPECT_EQ(line, 4);
}

} // namespace
} // namespace tav
