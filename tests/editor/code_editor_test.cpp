#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/run_state.h"
#include "editor_fixture.h"
#include "editor/checker.h"
#include "editor/code_editor.h"
#include "editor/declarations.h"
#include "editor/editing_aids.h"
#include "editor/fold_levels.h"
#include "editor/line_styler.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

class EditorGadgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::ResetForEditorTest();
    DirtyFirstLine = -1;
    DirtyLastLine = 0;
    EditedLine = -1;
    LastCaretLine = -1;
    Declarations = DeclarationTables();
    ProblemList.clear();
    test::OpenCodeEditor();
  }
  void TearDown() override { HeadlessResetUi(); }

  std::string Line(int line) {
    return SciGetTextRange(G, SciPositionFromLine(G, line), SciGetLineEndPosition(G, line));
  }
  void Type(std::u16string_view text) { SimulateTyping(G, Text(text)); }
  void CaretToLine(int line) { SciGotoPos(G, SciPositionFromLine(G, line)); }
};

TEST_F(EditorGadgetTest, TypingCapitalisesKeywordsAtOnce) {
  Settings.Editor.AutoCompleteBlocks = false; // the FOR line stays without its NEXT
  Type(u"for i = 1 to 10\n");
  EXPECT_EQ(Line(0), "FOR i = 1 TO 10");
  Type(u"end sub");
  EXPECT_EQ(Line(1), "END sub"); // SUB waits for the character after it
  Type(u"\n");
  EXPECT_EQ(Line(1), "END SUB");
  Type(u"x = a$");
  EXPECT_EQ(Line(2), "x = a$");
}

TEST_F(EditorGadgetTest, OptionOffLeavesTypingAlone) {
  Settings.Editor.CapitaliseKeywords = false;
  Type(u"print 1\n");
  EditorTimerTick();
  EXPECT_EQ(Line(0), "print 1");
}

TEST_F(EditorGadgetTest, WholeTextHasLfLineEnds) {
  SetEditorText(u"a\r\nb\rc");
  EXPECT_EQ(SciGetText(G), "a\r\nb\r\nc");
  EXPECT_EQ(EditorGetAllText(), u"a\nb\nc");
  EXPECT_FALSE(SciCanUndo(G));
  EXPECT_EQ(DirtyFirstLine, -1);
}

TEST_F(EditorGadgetTest, ReadOnlyExactlyWhileRunningUnpaused) {
  SetEditorText(u"print 1");
  RunState = kRunning;
  ApplyEditorReadOnly();
  EXPECT_EQ(EditorIsReadOnly(), 1);
  SciGotoPos(G, SciGetLength(G));
  Type(u" x");
  EXPECT_EQ(Line(0), "print 1");
  CapitaliseAllKeywords();
  EXPECT_EQ(StatusText(), u"Stop or pause the program first");
  Paused = 1;
  ApplyEditorReadOnly();
  EXPECT_EQ(EditorIsReadOnly(), 0);
  RunState = kStopped;
  Paused = 0;
  ApplyEditorReadOnly();
  EXPECT_EQ(EditorIsReadOnly(), 0);
}

TEST_F(EditorGadgetTest, LoadStylesAndFoldsAndTypingRestylesOnlyDirtyLines) {
  Text program;
  for (int i = 0; i < 10000; ++i) program += u"FOR i = 1 TO 2: PRINT \"x\": NEXT i\n";
  program += u"DO\nLOOP\n";
  SetEditorText(program);
  EXPECT_EQ(SciGetStyleAt(G, 0), StyleKeyword);
  EXPECT_EQ(SciGetFoldLevel(G, 10000), FoldLevelBase | FoldLevelHeaderFlag);
  EXPECT_EQ(SciGetFoldLevel(G, 10001), FoldLevelBase + 1);
  // Spoil the styles of line 10 so that a restyle of it would show.
  SciStartStyling(G, SciPositionFromLine(G, 10));
  SciSetStyling(G, 3, StyleComment);
  // Typing on line 5000 marks only that line dirty; the tick restyles it alone.
  SciGotoPos(G, SciPositionFromLine(G, 5000));
  Type(u"' ");
  EXPECT_EQ(DirtyFirstLine, 5000);
  EXPECT_EQ(DirtyLastLine, 5000);
  EditorTimerTick();
  EXPECT_EQ(DirtyFirstLine, -1);
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 5000) + 4), StyleComment);
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 10)), StyleComment);
}

TEST_F(EditorGadgetTest, BlockCommentLinesAreCommentStyled) {
  SetEditorText(u"PRINT 1\n/* a\nFOR i = 1 TO 2\n  */\nPRINT 2\n");
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 0)), StyleKeyword);
  for (int line = 1; line <= 3; ++line)
    EXPECT_EQ(SciGetStyleAt(G, SciGetLineEndPosition(G, line) - 1), StyleComment) << line;
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 2)), StyleComment);
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 4)), StyleKeyword);
  // Opening a comment restyles the lines below it; closing it gives them back.
  SetEditorText(u"PRINT 1\nPRINT 2\nPRINT 3\n");
  SciGotoPos(G, 0);
  Type(u"/* ");
  EditorTimerTick();
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 2)), StyleComment);
  SciGotoPos(G, SciGetLineEndPosition(G, 0));
  Type(u" */");
  EditorTimerTick();
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 0)), StyleComment);
  EXPECT_EQ(SciGetStyleAt(G, SciPositionFromLine(G, 2)), StyleKeyword);
}

TEST_F(EditorGadgetTest, VariableUsesFollowTheirDim) {
  SetEditorText(u"DIM Count% = 0\ncount% = count% + 1\n\n");
  SciGotoPos(G, SciGetLineEndPosition(G, 1));
  EditorTimerTick(); // the caret arrives on the line before the user types there
  Type(u" ");
  EditorTimerTick();
  CaretToLine(2);
  EditorTimerTick();
  EXPECT_EQ(Line(1), "Count% = Count% + 1 ");
  // The DIM changes case: every use follows once the caret leaves the DIM line.
  SciGotoPos(G, 4);
  EditorTimerTick();
  SciSetTargetStart(G, 4);
  SciSetTargetEnd(G, 10);
  SciReplaceTarget(G, "COUNT%");
  EditorTimerTick();
  EXPECT_EQ(Line(1), "Count% = Count% + 1 ");
  CaretToLine(2);
  EditorTimerTick();
  EXPECT_EQ(Line(1), "COUNT% = COUNT% + 1 ");
  EXPECT_EQ(StatusText(),
            u"2 uses of a variable changed to match its DIM (Edit > Undo puts them back)");
  SciUndo(G);
  EXPECT_EQ(Line(1), "Count% = Count% + 1 ");
}

// A line left by Enter gets the DIM's case of its variables, whatever the editing aids write
// on the new line (the indentation, a block's closing line, a bracket's or quote's partner):
// what they write is the editor's change, not the user's; also when the user types on
// after Enter before the next tick.
TEST_F(EditorGadgetTest, CaseFollowsDimOnALineLeftByEnter) {
  for (int round = 0; round < 16; ++round) {
    const int aids = round & 7;
    const bool typesOn = round & 8;
    Settings.Editor.AutoIndentLines = aids & 1;
    Settings.Editor.AutoCompleteBlocks = aids & 2;
    Settings.Editor.AutoCloseBrackets = aids & 4;
    Declarations = DeclarationTables();
    EditedLine = -1;
    LastCaretLine = -1;
    SetEditorText(u"DIM Count% = 0\n");
    SciGotoPos(G, SciGetLength(G));
    EditorTimerTick();
    auto enterLine = [&](const char16_t* typed, const char* expected) {
      // The indentation of the block, where no aid wrote it.
      const int line = SciLineFromPosition(G, SciGetCurrentPos(G));
      if (Line(line).empty() && !(typed[0] == u'd')) Type(u"  ");
      Type(typed);
      EditorTimerTick();
      Type(typesOn ? u"\n " : u"\n");
      EditorTimerTick();
      const int left = SciLineFromPosition(G, SciGetCurrentPos(G)) - 1;
      const std::string text = Line(left);
      EXPECT_EQ(text.substr(text.find_first_not_of(' ')), expected)
          << "aids " << aids << (typesOn ? ", typed on" : "");
    };
    enterLine(u"do", "DO");
    enterLine(u"count% = count% * 2", "Count% = Count% * 2");
    enterLine(u"if count% > 5 then", "IF Count% > 5 THEN");
    enterLine(u"print (count%); \"n\"", "PRINT (Count%); \"n\"");
  }
}

// A paste of several lines and a line split by Enter: every line they touched gets the
// DIM's case of its variables and its keywords in capitals, the line the caret is on once
// the caret leaves it; the fixes of the pasted lines undo as one step.
TEST_F(EditorGadgetTest, CaseFollowsDimOnEveryPastedLine) {
  for (const bool typesOn : {false, true}) {
    SCOPED_TRACE(typesOn ? "typed on before the tick" : "a tick between");
    Declarations = DeclarationTables();
    EditedLine = -1;
    LastCaretLine = -1;
    SetEditorText(u"DIM Count% = 0\n\nEND\n");
    CaretToLine(1);
    EditorTimerTick();
    SetClipboardText(u"count% = 1\nprint count%\nx = count% + 2\ncount% = 3");
    EditorMenuAction(MenuIdPaste);
    if (typesOn) Type(u" ");
    EditorTimerTick();
    EXPECT_EQ(Line(1), "Count% = 1");
    EXPECT_EQ(Line(2), "PRINT Count%");
    EXPECT_EQ(Line(3), "x = Count% + 2");
    EXPECT_EQ(Line(4), typesOn ? "count% = 3 " : "count% = 3"); // the caret is on it
    CaretToLine(0);
    EditorTimerTick();
    EXPECT_EQ(Line(4), typesOn ? "Count% = 3 " : "Count% = 3");
    EXPECT_EQ(Line(5), "END");
    SciUndo(G); // the last line's fixes
    SciUndo(G); // the other pasted lines' fixes, together
    EXPECT_EQ(Line(2), "print count%");
    EXPECT_EQ(Line(3), "x = count% + 2");
    EditorTimerTick(); // what Undo put back stays
    CaretToLine(5);
    EditorTimerTick();
    EXPECT_EQ(Line(2), "print count%");
    if (typesOn) SciUndo(G); // the blank typed
    SciUndo(G);               // the paste
    EXPECT_EQ(Line(1), "");

    // Enter in the middle of a line: both halves.
    SetEditorText(u"DIM Count% = 0\nx = 1\n");
    SciGotoPos(G, SciGetLineEndPosition(G, 1));
    EditorTimerTick();
    Type(u": print count%: count% = 2");
    SciGotoPos(G, SciGetLineEndPosition(G, 1) - int(std::string(" count% = 2").size()));
    Type(u"\n");
    if (typesOn) Type(u" ");
    EditorTimerTick();
    EXPECT_EQ(Line(1), "x = 1: PRINT Count%:");
    CaretToLine(0);
    EditorTimerTick();
    EXPECT_EQ(Line(2), typesOn ? "  Count% = 2" : " Count% = 2");
  }
}

// The DIM first read while the user types a use of its variable: the use gets the DIM's case
// and the caret stays after it, so the next keys follow the word.
TEST_F(EditorGadgetTest, CaseFixKeepsTheCaretAfterTheTypedWord) {
  SetEditorText(u"");
  EditorTimerTick();
  Type(u"DIM Count% = 0\ncount%");
  EditorTimerTick();
  Type(u" = 1");
  EXPECT_EQ(Line(1), "Count% = 1");
}

TEST_F(EditorGadgetTest, SubCallsFollowTheirSubLine) {
  SetEditorText(u"showcount 1\nSHOWCOUNT 2\nPRINT \"showcount\"\nSUB Showcount n%\nEND SUB\n");
  EXPECT_EQ(Line(0), "showcount 1"); // loaded text is never rewritten
  SciGotoPos(G, SciPositionFromLine(G, 3) + 8);
  EditorTimerTick();
  SciSetTargetStart(G, SciPositionFromLine(G, 3) + 4);
  SciSetTargetEnd(G, SciPositionFromLine(G, 3) + 13);
  SciReplaceTarget(G, "ShowCount");
  EditorTimerTick();
  CaretToLine(4);
  EditorTimerTick();
  EXPECT_EQ(Line(0), "ShowCount 1");
  EXPECT_EQ(Line(1), "ShowCount 2");
  EXPECT_EQ(Line(2), "PRINT \"showcount\"");
  EXPECT_EQ(StatusText(),
            u"2 calls changed to match the SUB / FUNCTION name (Edit > Undo puts them back)");
}

TEST_F(EditorGadgetTest, CapitaliseAllKeywordsReports) {
  SetEditorText(u"print len(a$) ' print\nPRINT 1\n");
  CapitaliseAllKeywords();
  EXPECT_EQ(Line(0), "PRINT LEN(a$) ' print");
  EXPECT_EQ(StatusText(), u"2 reserved words changed to capitals (Edit > Undo puts them back)");
  CapitaliseAllKeywords();
  EXPECT_EQ(StatusText(), u"All the reserved words were in capitals already");
  SciUndo(G);
  EXPECT_EQ(Line(0), "print len(a$) ' print");
}

TEST_F(EditorGadgetTest, ProblemMarksAndBlockGuidesSwitch) {
  SetEditorText(u"x = 1\n  y = (\n");
  ProblemList = {{2, u"Missing )"}, {-1, u"lib"}};
  MarkProblemLines();
  EXPECT_EQ(SciMarkerGet(G, 1) & (1u << 4), 1u << 4);
  EXPECT_EQ(SciMarkerGet(G, 0), 0u);
  const int indent = SciPositionFromLine(G, 1) + 2;
  EXPECT_EQ(SciIndicatorValueAt(G, 8, indent), 1);
  EXPECT_EQ(SciIndicatorValueAt(G, 8, indent - 1), 0);
  ClearErrorMarks();
  EXPECT_EQ(SciMarkerGet(G, 1), 0u);
  EXPECT_EQ(SciIndicatorValueAt(G, 8, indent), 0);
  Settings.Editor.BlockGuideLines = false;
  ApplyBlockGuides();
  EXPECT_EQ(SciGetMarginWidth(G, 2), 0);
  Settings.Editor.BlockGuideLines = true;
  ApplyBlockGuides();
  EXPECT_EQ(SciGetMarginWidth(G, 2), 14);
}

} // namespace
} // namespace tav
