/*
 * Checks how BASIC source becomes a table of statements, and how the text helpers around that
 * loader split, strip and search lines. Most tests go through Load, which fills the global table
 * and hands back copies of its entries, while Label looks a name up in the map that the same load
 * built. Labels, fonts, CSUB names and DATA items are global state too, so a test reads them after
 * its own load and before the next one.
 */
#include <gtest/gtest.h>

#include "interpreter/program_table.h"

using namespace tav;

namespace {

// A copy of one table entry, so it stays valid when a later load overwrites the table. The columns
// count from 0 and the end is exclusive.
struct Loaded {
  Text text;
  int source;
  int start;
  int end;
};

std::vector<Loaded> Load(const char* program, const char* library = "") {
  LibraryText = Utf8ToText(library);
  LoadProgram(Utf8ToText(program));
  // Cleared at once so that the library lines do not leak into a later test's load.
  LibraryText.clear();
  std::vector<Loaded> out;
  // The table counts from 1 and the returned vector from 0, so s[0] is entry 1.
  for (int i = 1; i <= ProgramLineCount; ++i) {
    const ProgramLine& l = ProgramLines[size_t(i)];
    out.push_back({l.text, l.sourceLine, l.startColumn, l.endColumn});
  }
  return out;
}

// Gives the table index that a label points to, not its source line, or -1 when there is no such
// label.
int Label(const char16_t* name) {
  const int* i = LabelMap.Find(name);
  return i ? *i : -1;
}

} // namespace

TEST(ProgramTable, LineNumbersAndLabels) {
  auto s = Load("10 PRINT 1\n10PRINT 2\n100\nStart: X = 1 : Y = 2\nELSE: Z\nDO: W\n");
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].text, u"PRINT 1");
  EXPECT_EQ(Label(u"10"), 1);
  EXPECT_EQ(s[1].text, u"10PRINT 2");
  EXPECT_EQ(Label(u"100"), 3); // the next statement added
  EXPECT_EQ(Label(u"start"), 3);
  EXPECT_EQ(s[2].text, u"X = 1");
  // In "Start: X = 1 : Y = 2" the X is at column 7, and its five characters end before column 12.
  EXPECT_EQ(s[2].start, 7);
  EXPECT_EQ(s[2].end, 12);
  EXPECT_EQ(s[3].text, u"Y = 2");
  EXPECT_EQ(s[3].start, 15);
  EXPECT_EQ(s[3].end, 20);
  EXPECT_EQ(Label(u"ELSE"), -1);
  EXPECT_EQ(Label(u"DO"), -1);
  EXPECT_EQ(s[4].text, u"ELSE"); // ELSE: splits like any statement
  EXPECT_EQ(s[6].text, u"DO");
}

// One entry is loaded, so a label with no statement after it gets index 2, one more than
// ProgramLineCount.
TEST(ProgramTable, LabelAtEndPointsPastTheTable) {
  Load("PRINT 1\nFinish:\n");
  EXPECT_EQ(Label(u"FINISH"), 2);
  EXPECT_EQ(ProgramLineCount, 1);
}

// A ":" after a filled THEN part belongs to the IF, while THEN followed directly by ":" splits. A
// REM after THEN loses its text but keeps its word, so there is still something after THEN, which
// is what IsSingleLineIf looks for.
TEST(ProgramTable, SplittingQuotesCommentsAndSingleLineIf) {
  struct Case {
    const char* line;
    std::vector<const char16_t*> statements;
  } cases[] = {
      {"PRINT \"a:b\" : PRINT 'x", {u"PRINT \"a:b\"", u"PRINT"}},
      {"IF A THEN PRINT 1 : PRINT 2", {u"IF A THEN PRINT 1 : PRINT 2"}},
      {"IF A THEN : PRINT 2", {u"IF A THEN", u"PRINT 2"}},
      {"REM x", {}},
      {"rem", {}},
      {"PRINT 1 : REM note : PRINT 2", {u"PRINT 1"}}, // REM ends the line
      {"IF A THEN REM x : PRINT 2", {u"IF A THEN REM"}},
      {"PRINT \"REM\" : X = 1", {u"PRINT \"REM\"", u"X = 1"}},
      {"REMARK = 1", {u"REMARK = 1"}},
      {"\tA = 1\t:\tB = 2", {u"A = 1", u"B = 2"}},
  };
  for (const Case& c : cases) {
    auto s = Load(c.line);
    // Must stop the test on a mismatch, since the loop below indexes the expected statements by
    // the loaded count.
    ASSERT_EQ(s.size(), c.statements.size()) << c.line;
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].text, c.statements[i]) << c.line;
  }
}

// EXECUTE refuses a command of two statements: only a ":" the loader would split at
// separates them.
TEST(ProgramTable, StatementSeparators) {
  struct Case {
    const char16_t* line;
    bool separated;
  } cases[] = {
      {u"PRINT 1 : PRINT 2", true},
      {u"IF A THEN S : PRINT 2", false},
      {u"IF A THEN S ELSE T : PRINT 2", false},
      {u"IF A THEN : PRINT 2", true},
      {u"PRINT \"a:b\"", false},
      {u"PRINT 1 ' a:b", false},
      {u"PRINT 1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasStatementSeparator(c.line), c.separated) << TextToUtf8(c.line);
}

TEST(ProgramTable, LibraryComesFirstWithNegativeLines) {
  auto s = Load("A = 1\n\nB = 2", "L1 = 1\nL2 = 2\nL3 = 3\n");
  ASSERT_EQ(s.size(), 5u);
  int expected[] = {-1, -2, -3, 1, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s[size_t(i)].source, expected[i]);
  EXPECT_EQ(FormatLineNumber(-3), u"Library line 3");
  EXPECT_EQ(FormatLineNumber(12), u"Line 12");
}

TEST(ProgramTable, EmptyProgram) {
  Load("");
  EXPECT_EQ(ProgramLineCount, 0);
}

TEST(ProgramTable, ReloadOverwritesAndGrowsTheTable) {
  std::string big;
  for (int i = 0; i < 500; ++i) big += "A = " + std::to_string(i) + "\n";
  Load(big.c_str());
  EXPECT_EQ(ProgramLineCount, 500);
  EXPECT_EQ(ProgramLines[500].text, u"A = 499");
  Load("B = 1");
  EXPECT_EQ(ProgramLineCount, 1);
  EXPECT_EQ(ProgramLines[1].text, u"B = 1");
}

TEST(ProgramTable, CsubBlockBecomesCommentsAndReportsBadWords) {
  auto s = Load("PRINT 1\nCSUB Foo(integer)\n00000000 4770477\n47704770\nEND CSUB\nPRINT 2\n");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].source, 1);
  EXPECT_EQ(s[1].source, 6);
  EXPECT_TRUE(CsubNames.Contains(u"FOO"));
  ASSERT_EQ(CsubHexProblems.size(), 1u);
  EXPECT_EQ(CsubHexProblems[u"3"],
            u"CSUB: 4770477 isn't a hex word (the Pico wants 8 hex digits a word, e.g. "
            u"47704770): Invalid hex word");
}

TEST(ProgramTable, DefineFontFillsItsSlot) {
  auto s = Load("DEFINEFONT #9\n08 0C 20 02 ' header\nFF 00\nEND DEFINEFONT\nPRINT 1");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].source, 5);
  // The first four bytes are hex for width, height, first character and character count: 0C gives
  // 12 and 20 gives 32. The rest become one "0" or "1" per bit, so FF 00 gives eight ones and
  // eight zeros.
  EXPECT_EQ(FontSlots[9].width, 8);
  EXPECT_EQ(FontSlots[9].height, 12);
  EXPECT_EQ(FontSlots[9].firstChar, 32);
  EXPECT_EQ(FontSlots[9].charCount, 2);
  EXPECT_EQ(FontSlots[9].glyphBits, "1111111100000000");
  // A number outside 1..16 or too few digits leave the slots alone.
  Load("DEFINEFONT 17\n08 0C 20 02\nEND DEFINEFONT\nDEFINEFONT 10\n08 0C\nEND DEFINEFONT");
  EXPECT_EQ(FontSlots[10].width, 0);
  EXPECT_EQ(FontSlots[9].width, 0); // a load empties the slots
}

TEST(ProgramTable, UnclosedBlockTurnsTheRestIntoComments) {
  auto s = Load("PRINT 1\nCSUB X\nPRINT 2\nPRINT 3");
  ASSERT_EQ(s.size(), 1u);
}

// Commas inside quotes or parentheses do not separate items, and a bare DATA still adds one empty
// item.
TEST(ProgramTable, DataItemsInTableOrder) {
  Load("DATA 1, \"a,b\", (2,3)\nSUB S\nDATA\nEND SUB\ndata x");
  CollectDataItems();
  ASSERT_EQ(DataItemCount, 5);
  EXPECT_EQ(DataItems[0], u"1");
  EXPECT_EQ(DataItems[1], u"\"a,b\"");
  EXPECT_EQ(DataItems[2], u"(2,3)");
  EXPECT_EQ(DataItems[3], u"");
  EXPECT_EQ(DataItemLines[3], 3);
  EXPECT_EQ(DataItems[4], u"x");
  EXPECT_EQ(DataReadPointer, 0);
}

TEST(ProgramTable, StripComments) {
  EXPECT_EQ(StripComments(u"A = 1 ' c\nB$ = \"'x\" REM y\nREMARK = 2", true),
            u"A = 1 \nB$ = \"'x\" \nREMARK = 2");
  // With false, quoted text becomes as many spaces, so later columns do not move.
  EXPECT_EQ(StripComments(u"P \"ab\" rem", false), u"P \"  \" ");
  // Block comment lines keep only their line ends.
  EXPECT_EQ(StripComments(u"A\r\n /* SETPIN 1\n\nPWM 1 */\n/**/\nB", true), u"A\r\n\n\n\n\nB");
}

// Positions count from 1 and 0 means not found. A letter or dot joined to the word prevents a
// match, so only the last THEN, at 23, counts in the second case.
TEST(ProgramTable, FindWordOutsideQuotes) {
  EXPECT_EQ(FindWordOutsideQuotes(u"IF A THEN B", u"then"), 6);
  EXPECT_EQ(FindWordOutsideQuotes(u"IF \"THEN\" ATHEN THENX THEN", u"THEN"), 23);
  EXPECT_EQ(FindWordOutsideQuotes(u"IF A.THEN", u"THEN"), 0);
  EXPECT_TRUE(IsSingleLineIf(u"IF A THEN PRINT"));
  EXPECT_FALSE(IsSingleLineIf(u"IF A THEN  "));
  EXPECT_FALSE(IsSingleLineIf(u"IFFY THEN X"));
}
