/*
 * Tests what the code editor does by itself around typing: closing brackets and quotes, completing
 * blocks at Enter, indenting, commenting lines and enabling the edit commands. A test places text
 * and caret with Start, sends keys through Type and compares the result of Shown, so that one
 * marked string describes both text and caret. The editor gadget, Settings, RunState and
 * Declarations are shared globals, which is why SetUp resets the state before it opens the editor.
 * Undo is tested as well, since an aid's change has to go back together with the key that caused
 * it.
 */
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/run_state.h"
#include "editor_fixture.h"
#include "editor/code_editor.h"
#include "editor/declarations.h"
#include "editor/editing_aids.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

// Texts in these tests use LF line ends and "|" for the caret.
class EditingAidsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetForEditorTest();
        // Names declared in an earlier test would otherwise still count as known here.
        Declarations = DeclarationTables();
        test::OpenCodeEditor();
    }
    void TearDown() override {
        // Some tests leave a program marked as running, which would make the editor read-only for
        // whoever comes next.
        RunState = kStopped;
        HeadlessResetUi();
    }

    // Puts text in the editor with the caret where "|" stands.
    void Start(std::string_view marked) {
        // The marked text must contain a bar: without one, erase throws std::out_of_range. The
        // first bar is taken as the caret.
        std::string text(marked);
        const size_t bar = text.find('|');
        text.erase(bar, 1);
        SetEditorText(Utf8ToText(text));
        int caret = 0;
        // The editor holds CR LF line ends, so each LF before the caret counts as two positions:
        // in "a\n|" the bar is at index 2 but the caret goes to 3.
        for (size_t i = 0; i < bar; ++i)
            caret += text[i] == '\n' ? 2 : 1;
        SciGotoPos(G, caret);
    }
    // The text with LF line ends and "|" at the caret.
    std::string Shown() {
        const std::string raw = SciGetText(G);
        const int caret = SciGetCurrentPos(G);
        std::string out;
        // The loop runs one step past the last character, so that a caret at the end of the text
        // is shown too.
        for (int i = 0; i <= int(raw.size()); ++i) {
            if (i == caret)
                out += '|';
            if (i < int(raw.size()) && raw[size_t(i)] != '\r')
                out += raw[size_t(i)];
        }
        return out;
    }
    // Keys go through the simulated typing, because text inserted by a call does not set off the
    // aids.
    void Type(std::u16string_view text) { SimulateTyping(G, Text(text)); }
};

struct TypingCase {
    const char *Before;
    const char16_t *Typed;
    const char *After;
};

TEST_F(EditingAidsTest, AutoCloseBracketsAndQuotes) {
    const TypingCase cases[] = {
        {"PRINT x|", u"(", "PRINT x(|)"},
        {"PRINT x|", u"()", "PRINT x()|"}, // the typed ) replaces the inserted one
        {"PRINT |", u"\"", "PRINT \"|\""},
        {"PRINT |", u"\"hi\"", "PRINT \"hi\"|"},    // one closing quote, not two
        {"PRINT |abc", u"(", "PRINT (|abc"},        // before other text
        {"PRINT |)", u"(", "PRINT (|)"},            // the line is balanced already
        {"PRINT f(|, 2)", u"(", "PRINT f((|), 2)"}, // a comma may follow
        {"PRINT \"a|\"", u"(", "PRINT \"a(|\""},    // inside a string
        {"x = 1 ' see |", u"(", "x = 1 ' see (|"},  // inside a comment
        {"  rem see |", u"(", "  rem see (|"},      // on a REM line
        {"PRINT a$ + |", u"\"", "PRINT a$ + \"|\""},
        {"PRINT \"a\" |b", u"\"", "PRINT \"a\" \"|b"}, // before other text
    };
    // Start replaces the whole text, so no case depends on the one before it. A closing character
    // is added at the end of the line or before a comma or bracket, but not before other text, in
    // strings or in comments.
    for (const TypingCase &c : cases) {
        Start(c.Before);
        Type(c.Typed);
        EXPECT_EQ(Shown(), c.After) << c.Before;
    }
}

TEST_F(EditingAidsTest, AutoCloseOffOrReadOnlyAddsNothing) {
    Settings.Editor.AutoCloseBrackets = false;
    // With the option off, the bracket and the quote each stay single.
    Start("PRINT x|");
    Type(u"(\"");
    EXPECT_EQ(Shown(), "PRINT x(\"|");

    Settings.Editor.AutoCloseBrackets = true;
    Start("PRINT x|");
    SciInsertText(G, -1, "("); // Tavrino's own insertions are no typing
    EXPECT_EQ(Shown(), "PRINT x|(");
}

struct EnterCase {
    const char *Before;
    bool Capitals; // Capitalise Keywords As You Type
    const char *After;
};

// The body goes two columns deeper than the opening line, and a tab counts as two: after "\tDO"
// the caret is at column 4 and LOOP at column 2. The closing word follows the case of the opening
// one unless Capitals is set. Nothing is closed for a one-line IF, or when the block already
// continues below: a NEXT at the same indentation counts, even after an empty line, while one
// further left belongs to an outer block and NEXT is added.
TEST_F(EditingAidsTest, EnterCompletesBlocksOrKeepsIndentation) {
    const EnterCase cases[] = {
        {"    For i = 1 To 10|", false, "    For i = 1 To 10\n      |\n    Next i"},
        {"FOR i = 1 TO 10|", false, "FOR i = 1 TO 10\n  |\nNEXT i"},
        {"for i=1 to 10|", true, "for i=1 to 10\n  |\nNEXT i"},
        {"IF a THEN b = 1|", false, "IF a THEN b = 1\n|"},
        {"  IF a THEN b = 1|", false, "  IF a THEN b = 1\n  |"},
        {"If a Then|", false, "If a Then\n  |\nEndIf"},
        {"IF a THEN ' test it|", false, "IF a THEN ' test it\n  |\nENDIF"},
        {"sub Main|", false, "sub Main\n  |\nend sub"},
        {"Function Area(r)|", false, "Function Area(r)\n  |\nEnd Function"},
        {"TYPE Point|", false, "TYPE Point\n  |\nEND TYPE"},
        {"Do While x < 3|", false, "Do While x < 3\n  |\nLoop"},
        {"While x|", false, "While x\n  |\nWend"},
        {"Select Case x|", false, "Select Case x\n  |\nEnd Select"},
        {"SELECT CASE x|", false, "SELECT CASE x\n  |\nEND SELECT"},
        {"Select Case x|\nCase 1", false, "Select Case x\n  |\nCase 1"},
        {"FOR i = 1 TO 3|\n\nNEXT i", false, "FOR i = 1 TO 3\n  |\n\nNEXT i"},
        {"  FOR i = 1 TO 3|\nNEXT i", false, "  FOR i = 1 TO 3\n    |\n  NEXT i\nNEXT i"},
        {"\tDO|", false, "\tDO\n    |\n  LOOP"},
        {"Print x|", false, "Print x\n|"},
    };
    for (const EnterCase &c : cases) {
        // The setting outlives a case, so it is written each time, also when it is false.
        Settings.Editor.CapitaliseKeywords = c.Capitals;
        Start(c.Before);
        Type(u"\n");
        EXPECT_EQ(Shown(), c.After) << c.Before;
    }
}

TEST_F(EditingAidsTest, EnterFollowsTheOptions) {
    Settings.Editor.AutoCompleteBlocks = false;
    Start("  FOR i = 1 TO 3|");
    Type(u"\n");
    EXPECT_EQ(Shown(), "  FOR i = 1 TO 3\n  |");

    // Block completion is still off from above, so this shows the indentation option alone: the
    // caret now starts at column 0.
    Settings.Editor.AutoIndentLines = false;
    Start("  FOR i = 1 TO 3|");
    Type(u"\n");
    EXPECT_EQ(Shown(), "  FOR i = 1 TO 3\n|");
}

// A key and what the aids changed for it are one undo step: one Undo takes back the typed
// key and the aids' changes together, Redo puts both back.
TEST_F(EditingAidsTest, UndoAfterTypingOverAnInsertedBracket) {
    struct UndoCase {
        const char *Before;
        const char16_t *Typed;
        const char *Typing;     // after the keys
        const char *AfterUndo;  // after one Undo
    };
    // Undo after "abs(1)" is the delicate case: the typed ) replaced the inserted one, so taking
    // it back must leave exactly one bracket, with the caret before it.
    const UndoCase cases[] = {
        {"b = |", u"abs(1)", "b = ABS(1)|", "b = ABS(1|)"}, // not b = ABS(1))
        {"x = |", u"abs(", "x = ABS(|)", "x = abs|"},       // the capitals and the bracket
        {"|", u"print ", "PRINT |", "print|"},
        {"PRINT |", u"\"", "PRINT \"|\"", "PRINT |"},
        {"PRINT \"hi|\"", u"\"", "PRINT \"hi\"|", "PRINT \"hi|\""},
        {"FOR i = 1 TO 3|", u"\n", "FOR i = 1 TO 3\n  |\nNEXT i", "FOR i = 1 TO 3|"},
        {"  a = 1|", u"\n", "  a = 1\n  |", "  a = 1|"},
        {"end sub|", u"\n", "end SUB\n|", "end sub|"}, // the case fix at Enter
    };
    for (const UndoCase &c : cases) {
        Start(c.Before);
        Type(c.Typed);
        EXPECT_EQ(Shown(), c.Typing) << c.Before;
        SciUndo(G);
        EXPECT_EQ(Shown(), c.AfterUndo) << c.Before;
        SciRedo(G);
        // After Redo the text alone is compared, so the caret mark is taken out of the expected
        // string.
        std::string typed = c.Typing;
        typed.erase(typed.find('|'), 1);
        EXPECT_EQ(TextToUtf8(EditorGetAllText()), typed) << c.Before;
    }
}

TEST_F(EditingAidsTest, CompletionUndoesWithItsEnter) {
    Start("FOR i = 1 TO 3|");
    Type(u"\n");
    SciUndo(G);
    EXPECT_EQ(EditorGetAllText(), u"FOR i = 1 TO 3");
}

TEST_F(EditingAidsTest, CommentsOnSelectedLines) {
    Start("|  a = 1\n\nb = 2\nc = 3");
    SciSetSelection(G, 0, SciPositionFromLine(G, 3)); // lines 0 to 2: ends at line 3's start
    // The comment sign goes after the indentation and the empty line gets none.
    CommentSelectedLines(1);
    EXPECT_EQ(EditorGetAllText(), u"  'a = 1\n\n'b = 2\nc = 3");

    SetEditorText(u"  ''a = 1\nREM b\n'c\nd");
    SciSetSelection(G, 0, SciGetLength(G));
    // One sign is taken from each line, so ''a keeps its second; the REM line and the plain d stay
    // as they are.
    CommentSelectedLines(0);
    EXPECT_EQ(EditorGetAllText(), u"  'a = 1\nREM b\nc\nd");
    // All lines changed by the command form one undo step.
    SciUndo(G);
    EXPECT_EQ(EditorGetAllText(), u"  ''a = 1\nREM b\n'c\nd");
}

TEST_F(EditingAidsTest, CommentCommandWaitsForAPauseOrStop) {
    Start("|a = 1");
    SciSelectAll(G);
    RunState = kRunning;
    CommentSelectedLinesCommand(1);
    EXPECT_EQ(EditorGetAllText(), u"a = 1");
    EXPECT_EQ(StatusText(), u"Pause or stop the program first");
    // RunState is still kRunning here: the pause alone is enough to let the command through.
    Paused = 1;
    CommentSelectedLinesCommand(1);
    EXPECT_EQ(EditorGetAllText(), u"'a = 1");
}

TEST_F(EditingAidsTest, EditCommandsAndPopupEnabling) {
    // UpdateEditMenuItems sets the state of existing items, so the test builds a popup with the
    // three it looks at.
    CreatePopupMenu(PopupEditor);
    for (int id : {MenuIdCut, MenuIdCopy, MenuIdPaste})
        MenuItem(PopupEditor, id, u"item");
    Start("|abc def");
    // With nothing selected there is nothing to cut or copy, but Paste can still insert at the
    // caret.
    UpdateEditMenuItems(PopupEditor);
    EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdCut));
    EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdCopy));
    EXPECT_FALSE(IsMenuItemDisabled(PopupEditor, MenuIdPaste));

    SciSetSelection(G, 0, 3);
    EditorMenuAction(MenuIdCut);
    EXPECT_EQ(EditorGetAllText(), u" def");
    EXPECT_EQ(GetClipboardText(), u"abc");
    // The command also gives the editor the focus, so that typing can go on there.
    EXPECT_EQ(GetActiveGadget(), G);
    EditorMenuAction(MenuIdUndo);
    EXPECT_EQ(EditorGetAllText(), u"abc def");

    // While a program runs: only Copy and Select All.
    RunState = kRunning;
    // Called after RunState changes, so that the editor takes on the read-only state of a running
    // program.
    ApplyEditorReadOnly();
    SciSetSelection(G, 4, 7);
    UpdateEditMenuItems(PopupEditor);
    EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdCut));
    EXPECT_FALSE(IsMenuItemDisabled(PopupEditor, MenuIdCopy));
    EXPECT_TRUE(IsMenuItemDisabled(PopupEditor, MenuIdPaste));
    // Copy still works and replaces the abc on the clipboard with def.
    EditorMenuAction(MenuIdCopy);
    EditorMenuAction(MenuIdCut);
    EditorMenuAction(MenuIdPaste);
    EXPECT_EQ(GetClipboardText(), u"def");
    EXPECT_EQ(EditorGetAllText(), u"abc def");
}

} // namespace
} // namespace tav
