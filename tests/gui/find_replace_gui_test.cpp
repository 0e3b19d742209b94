// Find and Replace on the real toolkit: Ctrl+F over the editor opens window 3 with the
// selected word as the search text, and Enter in the window finds the next match.
#include <gtest/gtest.h>

#include "editor_window.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "editor/find_replace.h"
#include "platform/ui/ui.h"
#include "shell/event_dispatch.h"
#include "shell/menus.h"
#include "shell/settings.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

// Waits for done() while the menu, gadget and close events are handled.
bool PumpUntil(const std::function<bool()>& done) {
    return PumpEventsUntil(done, {EventKind::Menu, EventKind::Gadget, EventKind::Close});
}

TEST(FindReplaceGuiTest, CtrlFTakesTheSelectedWord) {
    FindReplace = FindReplaceOptions();
    ASSERT_TRUE(OpenEditorWindow(WindowMain, 100, 100, 800, 500, u"Tavrino", 780, 480));
    SetEditorKeywords();
    AddWindowShortcuts(WindowMain);
    SetEditorText(u"count% = 1\nDO\n  count% = count% + 1\nLOOP UNTIL count% > 9\n");
    SciSetSelection(G, 0, 6);
    PumpUntil([] { return SciGetSelectedText(G) == "count%"; });

    ASSERT_TRUE(SimulateKeyPress(WindowMain, KeyControl | 'F'));
    PumpUntil([] { return WindowExists(WindowFindReplace) && IsWindowVisible(WindowFindReplace); });
    ASSERT_TRUE(WindowExists(WindowFindReplace));
    EXPECT_TRUE(IsWindowVisible(WindowFindReplace));
    EXPECT_EQ(GetGadgetText(GadgetFindText), u"count%");
    EXPECT_EQ(GetWindowTitle(WindowFindReplace), u"Find/Replace");
    EXPECT_EQ(WindowWidth(WindowFindReplace), 560);
    EXPECT_EQ(WindowHeight(WindowFindReplace), 218);

    ASSERT_TRUE(SimulateKeyPress(WindowFindReplace, KeyReturn));
    PumpUntil([] { return SciLineFromPosition(G, SciGetSelectionStart(G)) == 2; });
    EXPECT_EQ(SciLineFromPosition(G, SciGetSelectionStart(G)), 2);
    EXPECT_EQ(SciGetSelectedText(G), "count%");

    ASSERT_TRUE(SimulateKeyPress(WindowFindReplace, KeyEscape));
    PumpUntil([] { return !WindowExists(WindowFindReplace); });
    EXPECT_FALSE(WindowExists(WindowFindReplace));
    CloseWindow(WindowMain);
}

} // namespace
} // namespace tav
