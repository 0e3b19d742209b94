/*
 * Loads short programs, links their blocks and checks the jump targets stored with each line, the
 * routine tables and the line and text of the first problem found. Link does the loading and
 * linking and leaves the result in the global program table, which the tests then read through L
 * or through the lookups for labels and source lines. That table belongs to the last program
 * linked, so a test must link its own before it looks at anything.
 */
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "core/run_state.h"
#include "editor/checker.h"
#include "interpreter/block_linking.h"
#include "interpreter/program_table.h"

using namespace tav;

namespace {

// Links a program in checking mode; the first problem's line and message, if any.
int Link(const char* program, Text* message = nullptr, int* line = nullptr) {
  // The list is emptied before linking so that its first entry belongs to this program, and
  // checking mode is switched off again before returning. When no problem is found, message and
  // line keep the values the caller gave them.
  LoadProgram(Utf8ToText(program));
  ProblemList.clear();
  CheckingMode = 1;
  int ok = BuildBlockLinks();
  CheckingMode = 0;
  if (!ProblemList.empty()) {
    if (message) *message = ProblemList[0].message;
    if (line) *line = int(ProblemList[0].line);
  }
  return ok;
}

// Lines count from 1, which leaves 0 free to mean no link or no enclosing loop.
const ProgramLine& L(int i) { return ProgramLines[size_t(i)]; }

} // namespace

TEST(BlockLinking, IfChain) {
  ASSERT_EQ(Link("IF A THEN\nX=1\nELSE IF B THEN\nX=2\nELSE\nX=3\nEND IF"), 1);
  // Each branch links to the next one, 1 to 3 to 5 to 7, while blockEnd leads from each branch
  // straight to END IF.
  EXPECT_EQ(L(1).link, 3);
  EXPECT_EQ(L(3).link, 5);
  EXPECT_EQ(L(5).link, 7);
  for (int i : {1, 3, 5}) EXPECT_EQ(L(i).blockEnd, 7);
  EXPECT_EQ(L(7).link, 0);
}

TEST(BlockLinking, LoopsAndEnclosingBlocks) {
  ASSERT_EQ(Link("DO\nFOR I=1 TO 2\nIF I THEN X=1\nNEXT\nLOOP UNTIL 1\nWHILE 0\nWEND"), 1);
  EXPECT_EQ(L(1).link, 5);
  EXPECT_EQ(L(5).link, 1);
  EXPECT_EQ(L(2).link, 4);
  EXPECT_EQ(L(4).link, 2);
  EXPECT_EQ(L(6).link, 7);
  EXPECT_EQ(L(3).enclosingDo, 1);
  EXPECT_EQ(L(3).enclosingFor, 2);
  EXPECT_EQ(L(1).enclosingDo, 0);
  EXPECT_EQ(L(5).enclosingDo, 1); // a LOOP's is its own DO
  EXPECT_EQ(L(6).enclosingDo, 0);
}

TEST(BlockLinking, SelectAndRoutines) {
  ASSERT_EQ(Link("SELECT CASE A\nCASE 1\nCASE ELSE\nEND SELECT\nSUB S(a)\nEND SUB\n"
                 "FUNCTION F$(x)\nEND FUNCTION"),
            1);
  EXPECT_EQ(L(1).link, 2);
  EXPECT_EQ(L(2).link, 3);
  EXPECT_EQ(L(3).link, 4);
  EXPECT_EQ(L(2).blockEnd, 4);
  EXPECT_EQ(L(5).link, 6);
  ASSERT_NE(RoutineLines.Find(u"S"), nullptr);
  // Routine names are found whatever their case. SUB and FUNCTION share this table, but only a
  // FUNCTION is also entered in FunctionNames.
  EXPECT_EQ(*RoutineLines.Find(u"f$"), 7);
  EXPECT_TRUE(FunctionNames.Contains(u"F$"));
  EXPECT_FALSE(FunctionNames.Contains(u"S"));
}

TEST(BlockLinking, ErrorsAtTheirLines) {
  struct Case {
    const char* program;
    int line;
    const char16_t* message;
  } cases[] = {
      {"A=1\nB=2\nDO\nC=3", 3, u"DO without LOOP"},
      {"DO\nFOR I=1 TO 2\nDO\n", 3, u"DO without LOOP"},
      {"LOOP", 1, u"LOOP without DO"},
      {"NEXT", 1, u"NEXT without FOR"},
      {"WEND", 1, u"WEND without WHILE"},
      {"ELSE", 1, u"ELSE without IF"},
      {"ELSEIF X THEN", 1, u"ELSEIF without IF"},
      {"END IF", 1, u"END IF without IF"},
      {"CASE 1", 1, u"CASE without SELECT CASE"},
      {"END SELECT", 1, u"END SELECT without SELECT CASE"},
      {"SUB A\nSUB B", 2, u"SUB inside another SUB or FUNCTION"},
      {"FUNCTION", 1, u"FUNCTION name expected"},
      {"SUB Foo\nEND SUB\nSUB foo\nEND SUB", 3, u"FOO is defined twice"},
      {"SUB A\nEND FUNCTION", 2, u"END FUNCTION without FUNCTION"},
      {"IF X THEN\nA=1", 1, u"IF without END IF"},
      {"SELECT CASE X", 1, u"SELECT CASE without END SELECT"},
      {"X=1\nFUNCTION F\nA=1", 2, u"FUNCTION without END FUNCTION"},
      {"TYPE T\nA AS INTEGER", 1, u"TYPE without END TYPE"},
  };
  for (const Case& c : cases) {
    Text message;
    int line = 0;
    EXPECT_EQ(Link(c.program, &message, &line), 0) << c.program;
    EXPECT_EQ(message, c.message) << c.program;
    EXPECT_EQ(line, c.line) << c.program;
  }
}

TEST(BlockLinking, SingleLineIfIsNoBlock) {
  EXPECT_EQ(Link("DO\nIF A THEN PRINT 1 ELSE PRINT 2\nIF B PRINT\nLOOP"), 1);
  // A comment after THEN is not a statement, so this IF opens a block and needs its END IF.
  EXPECT_EQ(Link("IF A THEN ' comment\nEND IF"), 1);
}

TEST(BlockLinking, NestingLimit) {
  std::string program;
  for (int i = 0; i < 255; ++i) program += "DO\n";
  program += "X=1\n";
  for (int i = 0; i < 255; ++i) program += "LOOP\n";
  Text message;
  int line = 0;
  EXPECT_EQ(Link(program.c_str(), &message, &line), 0);
  EXPECT_EQ(message, u"Blocks nested too deeply");
  EXPECT_EQ(line, 256);
}

TEST(BlockLinking, GotoLabel) {
  Link("A=1\nHere: B=2\n20 C=3");
  NextLine = 0;
  ClearError();
  // Blanks around the label and its case do not matter, and a line number works as a label too.
  GotoLabel(u" here ");
  EXPECT_EQ(NextLine, 2);
  GotoLabel(u"20");
  EXPECT_EQ(NextLine, 3);
  GotoLabel(u"missing");
  EXPECT_EQ(ErrorPending, 1);
  EXPECT_EQ(ErrorMessage, u"Label not found: missing");
  // Cleared between the two failures, so the next message is sure to come from its own call.
  ClearError();
  GotoLabel(u"  ");
  EXPECT_EQ(ErrorMessage, u"Label or line number expected");
  ClearError();
}

TEST(BlockLinking, LineIndexForSourceLine) {
  // The library's line takes index 1 and moves the program's on: A=1 is 2, B=2 is 3 and C=3 is 4,
  // as the blank line gets no entry. The text must be set before Link loads the program, and
  // emptied so that later tests load without it.
  LibraryText = u"L=1";
  Link("A=1 : B=2\n\nC=3");
  LibraryText.clear();
  EXPECT_EQ(LineIndexForSourceLine(1, 0), 2);
  EXPECT_EQ(LineIndexForSourceLine(1, 1), 3);
  // The line has just two statements, so asking past them gives its first.
  EXPECT_EQ(LineIndexForSourceLine(1, 2), 2);
  EXPECT_EQ(LineIndexForSourceLine(2, 1), 4);
  EXPECT_EQ(LineIndexForSourceLine(4, 0), 5);
  EXPECT_EQ(LineIndexForSourceLine(0, 0), 5);
}
