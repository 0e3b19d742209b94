#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "interpreter/executor.h"
#include "interpreter/program_table.h"
#include "interpreter/variables.h"
#include "shell/boards.h"
#include "support/statement.h"

using namespace tav;

namespace {

class BoardCheck : public ::testing::Test {
protected:
  void SetUp() override {
    ResetVariables(false);
    BoardCommands.Clear();
    for (const char16_t* w : {u"PRINT", u"END", u"FOOBAR", u"LET"}) BoardCommands.Insert(w) = u"";
    BoardName = u"PicoMite";
    BoardRestriction = 1;
    CheckedKeywordCache.Clear();
  }
  void TearDown() override {
    BoardRestriction = 0;
    BoardCommands.Clear();
    CheckedKeywordCache.Clear();
  }
  Text Exec(const char16_t* statement) {
    return test::StatementMessage(statement);
  }
};

} // namespace

TEST_F(BoardCheck, WordsTheBoardLacks) {
  EXPECT_EQ(Exec(u"CAMERA OPEN"), u"Unknown command CAMERA (not a PicoMite command)");
  // An assignment passes the check, but CAMERA is still the statement.
  EXPECT_EQ(Exec(u"CAMERA = 5"), u"Use CAMERA OPEN | CLOSE | CAPTURE | CHANGE | TEST | REGISTER");
  EXPECT_EQ(Exec(u"X = 5"), u"");
  EXPECT_EQ(FindVariable(u"X")->number, 5);
  LoadProgram(u"CSUB Blink\n00000000\nEND CSUB");
  // A CSUB call passes the check: it is machine code for the Pico, not an unknown command.
  EXPECT_EQ(Exec(u"Blink"), u"CSUB BLINK is machine code for the Pico: it can't run on a PC "
                            u"(Deploy and try it on the Pico)");
}

TEST_F(BoardCheck, BoardWordsTavrinoLacks) {
  EXPECT_EQ(Exec(u"FOOBAR 1, 2"), u"FOOBAR is a PicoMite command that Tavrino does not simulate yet");
  EXPECT_EQ(Exec(u"FOOBAR = 2"), u"");
  EXPECT_FALSE(CheckedKeywordCache.Contains(u"FOOBAR"));
  EXPECT_EQ(Exec(u"PRINT"), u"");
  EXPECT_TRUE(CheckedKeywordCache.Contains(u"PRINT"));
  // END SELECT is looked up as END: it passes the board check (and, with no open
  // SELECT CASE, does nothing).
  EXPECT_EQ(Exec(u"END SELECT"), u"");
  EXPECT_EQ(Exec(u"END IF"), u"Unknown command ENDIF (not a PicoMite command)");
}
