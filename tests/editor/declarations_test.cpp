/*
 * Tests the scan that collects declared SUBs, FUNCTIONs and variables from program text, and the
 * searches that turn differently written names and keywords into fixes. The scan stores its
 * results in a DeclarationTables that carries spellings from one call to the next, so that a
 * changed form can be queued for renaming. The fix searches need only the text and one style byte
 * per character, so no editor is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/declarations.h"

namespace tav {
namespace {

WordStyleMap Keywords() {
  WordStyleMap words;
  BuildHighlightWords(words, "|PRINT|DIM|SUB|FUNCTION|END|", "|LEN|", nullptr, nullptr);
  return words;
}

TEST(DeclarationScanTest, FindsSubsParametersAndDimItems) {
  DeclarationTables t;
  std::string text = "DIM INTEGER a, b(10) AS FLOAT, c = 5, d$ LENGTH 20 ' e\n"
                     "  sub ShowCount n%, (x)\n"
                     "Function Area!(w, h(), s$) AS FLOAT\n"
                     "DIM print\n"
                     "LOCAL a AS STRING\n"
                     "SUB ShowCount\n";
  EXPECT_EQ(ScanDeclarationsOfText(text, false, -1, Keywords(), t), 1);
  EXPECT_EQ(t.DeclaredSubs.size(), 2u);
  EXPECT_EQ(t.DeclaredSubs["SHOWCOUNT"], "ShowCount");
  EXPECT_EQ(t.DeclaredSubLines["SHOWCOUNT"], 1);
  EXPECT_EQ(t.DeclaredSubs["AREA!"], "Area!");
  for (const char* key : {"A", "B", "C", "D$", "W", "H", "S$"})
    EXPECT_TRUE(t.DeclaredVariables.count(key)) << key;
  EXPECT_FALSE(t.DeclaredVariables.count("PRINT"));
  EXPECT_FALSE(t.DeclaredVariables.count("E"));
  // SUB ShowCount n%, (x): the parameter list starts only at "(".
  EXPECT_FALSE(t.DeclaredVariables.count("N%"));
  EXPECT_EQ(t.DeclaredVariableLines["A"], 0);
  EXPECT_TRUE(t.SubRenames.empty());
  EXPECT_EQ(t.PreviousSubSpelling["SHOWCOUNT"], "ShowCount");
}

TEST(DeclarationScanTest, QueuesChangedFormsOffTheCaretLine) {
  DeclarationTables t;
  WordStyleMap words = Keywords();
  // This scan passes false, so it queues nothing; it records the spellings that the next scans
  // compare with.
  ScanDeclarationsOfText("DIM Count%\nSUB Showcount n%\nEND SUB\n", false, -1, words, t);
  // The SUB line is edited; the caret is still on it: nothing is queued yet.
  EXPECT_EQ(ScanDeclarationsOfText("DIM COUNT%\nSUB ShowCount n%\nEND SUB\n", true, 1, words, t), 1);
  EXPECT_TRUE(t.SubRenames.empty());
  EXPECT_EQ(t.VariableRenames, std::vector<std::string>{"COUNT%"});
  // The caret leaves: the SUB is queued.
  EXPECT_EQ(ScanDeclarationsOfText("DIM COUNT%\nSUB ShowCount n%\nEND SUB\n", true, 2, words, t), 0);
  EXPECT_EQ(t.SubRenames, std::vector<std::string>{"SHOWCOUNT"});
}

TEST(CaseFixTest, VariableUsesFollowTheirForm) {
  NameFormMap forms{{"COUNT%", "Count%"}, {"AB%", "Ab%"}};
  std::string text = "count% = count% + abc% + ab% + x.count% : PRINT \"count%\"";
  std::string styles(text.size(), '\0');
  // The string is style 2, everything else 0 (keywords would not be touched either).
  size_t quote = text.find('"');
  std::fill(styles.begin() + long(quote), styles.end(), char(StyleString));
  std::vector<WordFix> fixes;
  // Three words qualify: count% at 0 and at 9, then ab%. abc% has no form, x.count% follows a dot,
  // and the last count% lies in the string.
  FindVariableCaseFixes(text, styles, 0, int(text.size()), forms, fixes);
  ASSERT_EQ(fixes.size(), 3u);
  EXPECT_EQ(fixes[0].position, 0);
  EXPECT_EQ(fixes[0].text, "Count%");
  EXPECT_EQ(fixes[1].position, 9);
  EXPECT_EQ(fixes[2].text, "Ab%");
}

TEST(CaseFixTest, StyleRunsBecomeCapitalsAndSubForms) {
  WordStyleMap words = Keywords();
  NameFormMap subs{{"SHOWCOUNT", "ShowCount"}};
  std::string text = "print len(x): showcount 1 ' print";
  std::string styles;
  // StyleLineToBytes gives each style as a digit character, while the search takes the number
  // itself.
  for (char c : StyleLineToBytes(text, words, subs)) styles += char(c - '0');
  std::vector<WordFix> fixes;
  FindStyleRunFixes(text, styles, 0, int(text.size()), true, &subs, fixes);
  ASSERT_EQ(fixes.size(), 3u);
  EXPECT_EQ(fixes[0].text, "PRINT");
  EXPECT_EQ(fixes[1].text, "LEN");
  EXPECT_EQ(fixes[2].text, "ShowCount");
  EXPECT_EQ(fixes[2].position, 14);
  fixes.clear();
  FindStyleRunFixes(text, styles, 0, int(text.size()), false, &subs, fixes);
  EXPECT_EQ(fixes.size(), 1u);
}

TEST(CaseFixTest, WordBeforeAndInsertedKeywordCase) {
  EXPECT_EQ(WordStartBefore("x = a$", 6), 4);
  EXPECT_EQ(WordStartBefore("end sub", 7), 4);
  EXPECT_EQ(WordStartBefore("x = 3rd", 7), -1);
  EXPECT_EQ(WordStartBefore("x = ", 4), -1);
  // The case of the typed word decides the case of the whole insertion, unless the last argument
  // forces capitals.
  EXPECT_EQ(CapitaliseKeyword("End Sub", "Sub", false), "End Sub");
  EXPECT_EQ(CapitaliseKeyword("End Sub", "sub", false), "end sub");
  EXPECT_EQ(CapitaliseKeyword("End Sub", "SUB", false), "END SUB");
  EXPECT_EQ(CapitaliseKeyword("End Sub", "sub", true), "END SUB");
  EXPECT_TRUE(CanContinueWord('$'));
  EXPECT_FALSE(CanContinueWord(' '));
}

} // namespace
} // namespace tav
