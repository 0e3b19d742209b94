// The Edit menu's Ctrl+Z, X, C, V, A and Y act on the code editor only while it has the
// keyboard focus: pressed over another control of the window they do not reach the menu.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "core/ids.h"
#include "platform/ui/ui.h"
#include "editor_window.h"
#include "x11_helpers.h"

namespace tav {
namespace {

constexpr int W = 44; // a window of its own
constexpr int Editor = 13;
constexpr int List = 45;

// The Menu events that came within ms.
std::vector<int> MenuEvents(int ms) {
    std::vector<int> ids;
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
        WindowEvent e = WaitWindowEvent(10);
        if (e.Kind == EventKind::Menu)
            ids.push_back(e.MenuId);
    }
    return ids;
}

// Moves the pointer to (x, y) (the key goes to the window under it when no window manager
// gives the focus) and presses Ctrl with the key.
bool PressCtrlAt(int x, int y, unsigned long keysym) {
    return MovePointer(x, y) && PressChord({XK_Control_L, keysym});
}

TEST(EditKeysGuiTest, UndoKeyStaysWithTheFocusedControl) {
    if (GadgetExists(Editor))
        FreeGadget(Editor);
    ASSERT_EQ(OpenWindow(W, 200, 200, 600, 300, u"Edit keys", WindowTitleBar), W);
    ASSERT_TRUE(CreateMenu(W, W));
    MenuTitle(W, u"&Edit");
    MenuItem(W, MenuIdUndo, u"&Undo\tCtrl+Z");
    ASSERT_EQ(CreateGadget(GadgetKind::CodeEditor, Editor, GadgetParent(W), 0, 0, 400, 280),
              Editor);
    ASSERT_EQ(CreateGadget(GadgetKind::ListView, List, GadgetParent(W), 410, 0, 180, 280), List);
    AddGadgetItem(List, -1, u"row");
    // On the screen and on top where the keys go.
    PumpEventsUntil([] {
        const UiRect at = GadgetScreenRect(List);
        return at.Width > 0 && TopWindowTitleAt(at.X + 20, at.Y + 20) == "Edit keys";
    }, {});

    const UiRect list = GadgetScreenRect(List);
    SetActiveGadget(List);
    PumpEventsUntil([] { return GetActiveGadget() == List; }, {});
    ASSERT_TRUE(PressCtrlAt(list.X + 20, list.Y + 20, XK_z));
    // Nothing shows that the list took the keys: the events of a while are looked at.
    EXPECT_TRUE(MenuEvents(300).empty());

    // In the editor the keys do their work.
    const UiRect editor = GadgetScreenRect(Editor);
    SciSetText(Editor, "abc");
    SetActiveGadget(Editor);
    PumpEventsUntil([] { return GetActiveGadget() == Editor; }, {});
    ASSERT_TRUE(PressCtrlAt(editor.X + 50, editor.Y + 20, XK_a));
    PumpEventsUntil(
        [] { return SciGetSelectionEnd(Editor) - SciGetSelectionStart(Editor) == 3; }, {});
    EXPECT_EQ(SciGetSelectionEnd(Editor) - SciGetSelectionStart(Editor), 3);
    CloseWindow(W);
}

} // namespace
} // namespace tav
