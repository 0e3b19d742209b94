/*
 * Checks the editor's colouring and folding as plain functions, without an editor gadget. Lines
 * are styled into strings with one digit per byte, so the expected result can be laid under the
 * source text. The styling depends on a word map built from the command and function lists, whose
 * precedence has its own test. Folding is checked on whole texts, one level per line.
 */
#include <gtest/gtest.h>

#include "editor/fold_levels.h"
#include "editor/line_styler.h"

namespace tav {
namespace {

class StylerTest : public ::testing::Test {
protected:
  void SetUp() override {
    BuildHighlightWords(words, "|PRINT|FOR|NEXT|IF|END|SUB|PIXEL|", "|LEN|LEFT$|PIXEL|", nullptr,
                        nullptr);
    subs["SHOWIT"] = "ShowIt";
  }
  // The digits are 0 plain, 1 comment, 2 string, 3 number, 4 keyword, 5 function, 6 operator, 7
  // label and 8 a SUB's name.
  std::string Styles(std::string_view line) { return StyleLineToBytes(line, words, subs); }
  WordStyleMap words;
  NameFormMap subs;
};

TEST_F(StylerTest, StringWithColonAndComment) {
  //                       "  PRINT "a:b" 'note\r\n"
  EXPECT_EQ(Styles("  PRINT \"a:b\" 'note\r\n"), "004444402222201111111");
}

TEST_F(StylerTest, LabelAtStatementStartOnly) {
  // Start: FOR i = 1 TO 10: NEXT i   (TO is one of the extra keywords)
  EXPECT_EQ(Styles("Start: FOR i = 1 TO 10: NEXT i"), "777776044400060304403360444400");
  // A keyword is never a label; a label after a colon is.
  EXPECT_EQ(Styles("PRINT: x: y"), "44444607600");
  // Here a is no label because no colon follows it directly, whereas b: starts a statement.
  EXPECT_EQ(Styles("  a = 1 : b: c"), "00006030607600");
}

TEST_F(StylerTest, NumbersOperatorsAndWords) {
  EXPECT_EQ(Styles("x = &hFF + .5 + 1e3"), "0060333306033060333");
  // A lone dot is plain, and a word that starts with a digit is a number to its end.
  EXPECT_EQ(Styles("a.b . c 3rd"), "00000000333");
  EXPECT_EQ(Styles("ShowIt LEN(a$) left$(1)"), "88888805556006055555636");
}

TEST_F(StylerTest, RemAndUnclosedString) {
  EXPECT_EQ(Styles("  rem hi\r\n"), "0011111111");
  EXPECT_EQ(Styles("x: Rem"), "760111");
  EXPECT_EQ(Styles("REMARK = REM$"), "0000000600000");
  // An unclosed string stops before the line end, whereas a comment takes the line end in.
  EXPECT_EQ(Styles("PRINT \"abc\r\n"), "444440222200");
  EXPECT_EQ(Styles(""), "");
}

TEST_F(StylerTest, NonAsciiBytesArePlain) {
  std::string line = "a\xC3\xA9 = 1";
  EXPECT_EQ(Styles(line), "0000603");
}

TEST(KeywordMapTest, PrecedenceBoardOverBuiltin) {
  WordStyleMap words;
  NameMap<Text> commands;
  commands.Insert(u"pixel") = u"PIXEL x, y";
  BuildHighlightWords(words, "|PIXEL|", "|PIXEL|", nullptr, nullptr);
  EXPECT_EQ(words["PIXEL"], StyleFunction); // in both built-in lists: a function
  EXPECT_EQ(words["MM.ERRMSG$"], StyleFunction);
  EXPECT_EQ(words["THEN"], StyleKeyword);
  // Building again into the same map must replace the earlier entry for PIXEL.
  BuildHighlightWords(words, "|PIXEL|", "|PIXEL|", &commands, nullptr);
  EXPECT_EQ(words["PIXEL"], StyleKeyword); // the board says it is a command
}

std::vector<int> Folds(std::string_view text, int lines) {
  std::vector<int> levels;
  ComputeFoldLevelsOfText(text, lines, levels);
  return levels;
}

constexpr int B = FoldLevelBase;
constexpr int H = FoldLevelHeaderFlag;

TEST(FoldLevelTest, BlocksElseAndOneLineIf) {
  auto levels = Folds("IF a THEN\n  b = 1\nELSE\n  b = 2\nEND IF\nIF a THEN b = 1\n", 6);
  // The line that closes a block still has the inner level; the level drops on the line after it.
  EXPECT_EQ(levels, (std::vector<int>{B | H, B + 1, B | H, B + 1, B + 1, B}));
}

TEST(FoldLevelTest, NextClosesSeveralLoops) {
  auto levels = Folds("FOR i = 1 TO 2\nFOR j = 1 TO 2\nNEXT j, i\nx = 1\nNEXT a, b, c\n", 5);
  // NEXT j, i closes two loops, taking the level from B + 2 to B. The last NEXT has nothing left
  // to close and must not go below the base.
  EXPECT_EQ(levels, (std::vector<int>{B | H, (B + 1) | H, B + 2, B, B}));
}

TEST(FoldLevelTest, BlockCommentsOpenNoBlocks) {
  auto levels = Folds("DO\n/* FOR i = 1 TO 2\nSUB x */\nLOOP\n", 4);
  EXPECT_EQ(levels, (std::vector<int>{B | H, B + 1, B + 1, B + 1}));
}

TEST(FoldLevelTest, StatementsCommentsAndTypes) {
  auto levels =
      Folds("Start: FOR i = 1 TO 10: NEXT i\nTYPE Point\nx AS INTEGER\nEND TYPE\n"
            "TYPE a b\nDO ' FOR\nLOOP\nSELECT CASE x\nCASE 1\nEND SELECT\nPRINT \"DO:\"\n"
            "SUB a: END SUB\n",
            12);
  // A block opened and closed on one line makes no header, nor does TYPE with two names. CASE is a
  // header at the level of its SELECT, as ELSE is for IF.
  EXPECT_EQ(levels, (std::vector<int>{B, B | H, B + 1, B + 1, B, B | H, B + 1, B | H, B | H,
                                      B + 1, B, B}));
}

} // namespace
} // namespace tav
