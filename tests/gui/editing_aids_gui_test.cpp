// Typing in the real Scintilla control: the editing aids answer its own character
// notifications (Enter gives CR LF and reports both characters).
#include <gtest/gtest.h>

#include "editor_window.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;
constexpr int W = 43; // a window of its own

std::string LineText(int line) {
    return SciGetTextRange(G, SciPositionFromLine(G, line), SciGetLineEndPosition(G, line));
}

TEST(EditingAidsGuiTest, BracketsCloseAndEnterCompletesTheBlock) {
    ASSERT_TRUE(OpenEditorWindow(W, 0, 0, 700, 400, u"Editing aids", 680, 380));
    Settings.Editor.CapitaliseKeywords = false;
    SetEditorKeywords();
    SetEditorText(u"");

    SimulateTyping(G, u"PRINT x(");
    EXPECT_EQ(LineText(0), "PRINT x()");
    EXPECT_EQ(SciGetCurrentPos(G), 8); // between the brackets
    SimulateTyping(G, u")");
    EXPECT_EQ(LineText(0), "PRINT x()");
    EXPECT_EQ(SciGetCurrentPos(G), 9);

    SimulateTyping(G, u"\n    For i = 1 To 10\n");
    EXPECT_EQ(LineText(2), "      ");
    EXPECT_EQ(LineText(3), "    Next i");
    EXPECT_EQ(SciGetCurrentPos(G), SciGetLineEndPosition(G, 2));
    EXPECT_EQ(SciGetText(G), "PRINT x()\r\n    For i = 1 To 10\r\n      \r\n    Next i");
    CloseWindow(W);
}

// The control puts keys typed one after the other in one undo step and each change made
// after them in a step of its own: a key and the aids' changes for it still undo together.
TEST(EditingAidsGuiTest, UndoAfterTypingOverAnInsertedBracket) {
    ASSERT_TRUE(OpenEditorWindow(W, 0, 0, 700, 400, u"Editing aids", 680, 380));
    Settings.Editor.CapitaliseKeywords = true;
    SetEditorKeywords();
    struct UndoCase {
        const char* Before;
        const char16_t* Typed;
        const char* Typing;    // after the keys
        const char* AfterUndo; // after one Undo
        int CaretAfterUndo;
    };
    const UndoCase cases[] = {
        {"", u"b = abs(1)", "b = ABS(1)", "b = ABS(1)", 9}, // the caret back before the ")"
        {"", u"x = abs(", "x = ABS()", "x = abs", 7},
        {"", u"print ", "PRINT ", "print", 5},
        {"", u"PRINT \"hi\"", "PRINT \"hi\"", "PRINT \"hi\"", 9},
        {"", u"for i = 1 to 3\n", "FOR i = 1 TO 3\r\n  \r\nNEXT i", "FOR i = 1 TO 3", 14},
        {"", u"  a = 1\n", "  a = 1\r\n  ", "  a = 1", 7},
        {"x = 1", u"\nend sub\n", "x = 1\r\nEND SUB\r\n", "x = 1\r\nEND sub", 14},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.Typing);
        SetEditorText(Utf8ToText(c.Before));
        SciGotoPos(G, SciGetLength(G));
        SimulateTyping(G, c.Typed);
        EXPECT_EQ(SciGetText(G), c.Typing);
        SciUndo(G);
        EXPECT_EQ(SciGetText(G), c.AfterUndo);
        EXPECT_EQ(SciGetCurrentPos(G), c.CaretAfterUndo);
        SciRedo(G);
        EXPECT_EQ(SciGetText(G), c.Typing);
    }
    // The typing before the key stays one step of its own, and a marker on its lines stays.
    SetEditorText(u"a = 1\n");
    SciGotoPos(G, SciGetLength(G));
    SimulateTyping(G, u"n = 2\n");
    SciMarkerAdd(G, 1, 0);
    SimulateTyping(G, u"c = abs(");
    EXPECT_EQ(SciGetText(G), "a = 1\r\nn = 2\r\nc = ABS()");
    EXPECT_EQ(SciMarkerGet(G, 1) & 1u, 1u);
    SciUndo(G);
    EXPECT_EQ(SciGetText(G), "a = 1\r\nn = 2\r\nc = abs");
    EXPECT_EQ(SciMarkerGet(G, 1) & 1u, 1u);
    SciUndo(G);
    EXPECT_EQ(SciGetText(G), "a = 1\r\n");
    CloseWindow(W);
}

} // namespace
} // namespace tav
