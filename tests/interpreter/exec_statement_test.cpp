/*
 * Runs single BASIC statements through the executor and compares the message each leaves, where an
 * empty text means success. Variables, the loaded program and InlineMode are global state, so
 * lines within a test build on earlier ones. The keyword table is checked without running
 * anything.
 */
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "support/statement.h"

using namespace tav;

namespace {

Text Exec(const char16_t* statement) {
  return test::StatementMessage(statement);
}

} // namespace

TEST(Executor, KeywordTableIsTheOneList) {
  int listed = 0;
  for (const StatementKeyword& k : StatementKeywords()) listed += k.listed;
  EXPECT_EQ(listed, 146);
  const Text& names = SimulatedStatementNames();
  // The names are joined by | in a fixed order, so moving the first or last entries fails here
  // even when the count still matches.
  EXPECT_EQ(names.substr(0, 22), u"TILEMAP|GAMEPAD|MOUSE|");
  EXPECT_EQ(names.substr(names.size() - 10), u"|REM|TIMER");
  EXPECT_TRUE(IsSimulatedStatement(u"print"));
  EXPECT_FALSE(IsSimulatedStatement(u"ENDSELECT"));
}

TEST(Executor, AssignmentsAndImpliedStatements) {
  ResetVariables(false);
  // A name that merely begins with ELSEIF must stay an assignment, so keywords have to match as
  // whole words.
  EXPECT_EQ(Exec(u"ELSEIFFY = 3"), u"");
  EXPECT_EQ(FindVariable(u"ELSEIFFY")->number, 3);
  EXPECT_EQ(Exec(u"LET b$ = \"x\" + \"y\""), u"");
  EXPECT_EQ(FindVariable(u"B$")->text, u"xy");
  EXPECT_EQ(Exec(u"INC b$, \"z\""), u"");
  EXPECT_EQ(FindVariable(u"B$")->text, u"xyz");
  // n% starts at 0 after the reset; 0 + 0.5 is rounded to the integer 1.
  EXPECT_EQ(Exec(u"INC n% , 0.5"), u"");
  EXPECT_EQ(FindVariable(u"N%")->number, 1);
  EXPECT_EQ(Exec(u"INC b$"), u"INC on a string needs a value");
  EXPECT_EQ(Exec(u"LET a = 1 2"), u"Syntax error near '2'");
  // The failed LET has already created A, but the 1 was not stored.
  EXPECT_EQ(FindVariable(u"A")->number, 0);
  EXPECT_EQ(Exec(u"LET a 1"), u"Expected =");
}

TEST(Executor, Errors) {
  struct Case {
    const char16_t* statement;
    const char16_t* message;
  } cases[] = {
      {u"(A) = 1", u"Syntax error"},
      {u"= 5", u"Syntax error"},
      {u"FOO 1", u"Unknown command FOO"},
      {u"foo", u"Unknown command FOO"},
      {u"DEVICE HUMID GP2", u"DEVICE HUMID is not simulated yet"},
      {u"end type", u"END TYPE is not supported"},
      {u"EXIT", u"Use EXIT DO, EXIT FOR, EXIT SUB or EXIT FUNCTION"},
      {u"CONTINUE WHILE", u"Use CONTINUE DO or CONTINUE FOR"},
      {u"IF 1 > 0 PRINT", u"Expected THEN"},
      {u"REM anything : at all", u""},
      {u"DATA 1, 2", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Exec(c.statement), c.message) << TextToUtf8(c.statement);
}

TEST(Executor, CsubNameIsNotRun) {
  // Without this load Blink would be no known CSUB name.
  LoadProgram(u"CSUB Blink\n00000000\nEND CSUB");
  EXPECT_EQ(Exec(u"Blink 1"),
            u"CSUB BLINK is machine code for the Pico: it can't run on a PC (Deploy and try it "
            u"on the Pico)");
}

TEST(Executor, ElseIfAndEndFormsAreFolded) {
  // Outside the table (the command box) the block statements refuse to run inline.
  InlineMode = 1;
  EXPECT_EQ(Exec(u"else   if X THEN"), u"ELSEIF cannot be used in a single-line IF");
  EXPECT_EQ(Exec(u"ELSE"), u"ELSE cannot be used in a single-line IF");
  EXPECT_EQ(Exec(u"END IF"), u"");
  // InlineMode is global: left at 1, it would carry over into later tests.
  InlineMode = 0;
}
