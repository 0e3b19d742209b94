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

} // namespace
} // namespace tav
