// The window toolkit facade on the headless back end.
#include "core/clock.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

using namespace tav;

namespace {

// Works the toolkit facade through its public calls while the headless back end stands in for a
// screen. Changes to windows and the Simulate calls put events into one queue, from which
// WaitWindowEvent takes them one at a time; the state itself is read back with the Get calls. The
// clock is the member Now, so timers come due only when a test moves it. Windows, gadgets, menus
// and timers are numbered separately, and 18, for instance, can name a window and a gadget at
// once.
class Ui : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessResetUi();
        SetClockSourceForTests([this] { return Now; });
    }
    // The clock source refers to this fixture and must be gone before the fixture is.
    void TearDown() override {
        SetClockSourceForTests({});
        HeadlessResetUi();
    }
    // Takes events with a timeout of 0 until none is left. It comes to an end even with timers
    // set, because Now stands still and an overdue timer gives one tick.
    std::vector<WindowEvent> Drain() {
        std::vector<WindowEvent> out;
        for (;;) {
            WindowEvent e = WaitWindowEvent(0);
            if (e.Kind == EventKind::None)
                return out;
            out.push_back(e);
        }
    }
    int64_t Now = 1000;
};

} // namespace

TEST_F(Ui, WindowsOpenWithNumbersAndReportPlaceAndSize) {
    EXPECT_EQ(OpenWindow(0, 10, 20, 300, 200, u"Main", WindowTitleBar | WindowInvisible), 0);
    EXPECT_EQ(OpenWindow(0, 0, 0, 10, 10, u"again", 0), -1); // number in use
    // UiAny lets the toolkit choose a free number and return it; 0 is taken, so another one must
    // come back.
    int any = OpenWindow(UiAny, 0, 0, 50, 50, u"Any", WindowInvisible, 0);
    EXPECT_GE(any, 0);
    EXPECT_NE(any, 0);
    EXPECT_TRUE(WindowExists(0));
    EXPECT_FALSE(IsWindowVisible(0));
    EXPECT_EQ(WindowX(0), 10);
    EXPECT_EQ(WindowWidth(0), 300);
    EXPECT_EQ(GetWindowTitle(0), u"Main");
    // UiKeep leaves a value as it is, here the upper limits. The window is 300 by 200, so the new
    // minimum makes it grow at once in both directions.
    SetWindowSizeLimits(0, 400, 250, UiKeep, UiKeep);
    EXPECT_EQ(WindowWidth(0), 400); // grown to the smallest size
    // A later resize is held to the same limits: 100 is asked for, 250 is the least allowed.
    ResizeWindow(0, UiKeep, UiKeep, 100, 100);
    EXPECT_EQ(WindowHeight(0), 250);
    CloseWindow(any);
    EXPECT_FALSE(WindowExists(any));
    // Calls on a window that does not exist do nothing.
    ResizeWindow(77, 1, 2, 3, 4);
    // Questions about a missing window are answered with 0, not with an error.
    EXPECT_EQ(WindowWidth(77), 0);
}

TEST_F(Ui, QueueKeepsOneTickPerTimerAndOneSizeAndMovePerWindow) {
    OpenWindow(0, 0, 0, 300, 200, u"Main", WindowInvisible);
    OpenWindow(1, 0, 0, 300, 200, u"Console", WindowInvisible, 0);
    AddWindowTimer(0, 1, 60);
    AddWindowTimer(0, 2, 300);
    // 1000 ms hold 16 periods of the first timer and 3 of the second, yet the missed ticks are not
    // made up.
    Now += 1000; // both timers are long overdue: one tick each
    // Both calls change place and size of window 0, so without merging there would be two events
    // of each kind.
    ResizeWindow(0, 5, 5, 310, 210);
    ResizeWindow(0, 6, 6, 320, 220);
    ResizeWindow(1, 1, 1, 100, 100);
    std::vector<WindowEvent> events = Drain();
    int ticks1 = 0, ticks2 = 0, sizes0 = 0, moves0 = 0, sizes1 = 0;
    for (const WindowEvent& e : events) {
        ticks1 += e.Kind == EventKind::Timer && e.Timer == 1;
        ticks2 += e.Kind == EventKind::Timer && e.Timer == 2;
        sizes0 += e.Kind == EventKind::Size && e.Window == 0;
        moves0 += e.Kind == EventKind::Move && e.Window == 0;
        sizes1 += e.Kind == EventKind::Size && e.Window == 1;
    }
    EXPECT_EQ(ticks1, 1);
    EXPECT_EQ(ticks2, 1);
    EXPECT_EQ(sizes0, 1);
    EXPECT_EQ(moves0, 1);
    EXPECT_EQ(sizes1, 1);
    // The timer fires again only when its time has come.
    EXPECT_EQ(WaitWindowEvent(0).Kind, EventKind::None);
    // Now 2060: the timer of 60 ms is due again, while the one of 300 ms cannot be before 2200.
    Now += 60;
    WindowEvent tick = WaitWindowEvent(0);
    EXPECT_EQ(tick.Kind, EventKind::Timer);
    EXPECT_EQ(tick.Timer, 1);
    RemoveWindowTimer(0, 1);
    // Now 2180, still short of the second timer's next tick, so only the removed timer could have
    // fired here.
    Now += 120;
    EXPECT_EQ(WaitWindowEvent(0).Kind, EventKind::None);
}

TEST_F(Ui, EventsComeInOrderAndNestedWaitsShareTheQueue) {
    OpenWindow(0, 0, 0, 300, 200, u"Main", WindowInvisible);
    CreateGadget(GadgetKind::Button, 19, 0, 0, 0, 90, 22, u"Go");
    for (int id : {100, 101, 102}) {
        WindowEvent e;
        e.Kind = EventKind::Menu;
        e.Window = 0;
        e.MenuId = id;
        PostEvent(e);
    }
    // A timeout of -1 waits as long as it takes; with three events queued it returns the oldest at
    // once.
    WindowEvent first = WaitWindowEvent(-1);
    EXPECT_EQ(first.MenuId, 100);
    // A nested loop takes the next event; the outer one then continues after it.
    WindowEvent nested = WaitWindowEvent(0);
    EXPECT_EQ(nested.MenuId, 101);
    // CurrentEvent follows the last wait, including a nested one. A handler that may start a
    // nested loop has to keep its own copy of the event, as first does here.
    EXPECT_EQ(CurrentEvent().MenuId, 101);
    EXPECT_EQ(WaitWindowEvent(10).MenuId, 102);
    SimulateGadgetClick(19);
    WindowEvent click = WaitWindowEvent(0);
    EXPECT_EQ(click.Kind, EventKind::Gadget);
    EXPECT_EQ(click.Gadget, 19);
    EXPECT_EQ(click.Window, 0);
    EXPECT_EQ(click.Type, EventType::LeftClick);
    // Without timers nothing can come: a blocking wait returns at once.
    EXPECT_EQ(WaitWindowEvent(-1).Kind, EventKind::None);
    // Closing a window drops its queued events.
    SimulateCloseRequest(0);
    CloseWindow(0);
    EXPECT_EQ(WaitWindowEvent(0).Kind, EventKind::None);
}

TEST_F(Ui, CloseRequestLeavesTheWindowOpen) {
    OpenWindow(3, 0, 0, 100, 100, u"Find", 0);
    // Opening a visible window may queue events of its own; they are taken out so that the next
    // one is the close request.
    Drain();
    SimulateCloseRequest(3);
    WindowEvent e = WaitWindowEvent(0);
    EXPECT_EQ(e.Kind, EventKind::Close);
    EXPECT_EQ(e.Window, 3);
    // The request only tells the program. The window stays until the program itself calls
    // CloseWindow.
    EXPECT_TRUE(WindowExists(3));
    EXPECT_TRUE(IsWindowVisible(3));
}

TEST_F(Ui, GadgetStatesItemsAndColumns) {
    OpenWindow(18, 0, 0, 600, 626, u"Deploy", WindowInvisible);
    // The title given here belongs to column 0, so the list has one column before any is added.
    CreateGadget(GadgetKind::ListIcon, 319, 18, 10, 138, 580, 158, u"Step", GadgetGridLines);
    SetGadgetColumnWidth(319, 0, 230);
    AddGadgetColumn(319, 1, u"Result", 340);
    EXPECT_EQ(CountGadgetColumns(319), 2);
    EXPECT_EQ(GetGadgetColumnTitle(319, 1), u"Result");
    // A line feed parts the texts of the columns, and an index of -1 appends. The return value is
    // the index of the new row.
    EXPECT_EQ(AddGadgetItem(319, -1, u"Port\nOK"), 0);
    EXPECT_EQ(AddGadgetItem(319, -1, u"Firmware"), 1);
    // Inserting at 0 pushes the others down: the rows are now Start, Port and Firmware.
    EXPECT_EQ(AddGadgetItem(319, 0, u"Start\nyes"), 0);
    EXPECT_EQ(CountGadgetItems(319), 3);
    EXPECT_EQ(GetGadgetItemText(319, 1, 1), u"OK");
    // Firmware was added without a second text; setting one later fills the gap.
    SetGadgetItemText(319, 2, u"failed", 1);
    EXPECT_EQ(GetGadgetItemText(319, 2, 1), u"failed");
    SetGadgetItemData(319, 2, 42);
    EXPECT_EQ(GetGadgetItemData(319, 2), 42);
    SetGadgetItemColor(319, 2, ColorRole::Back, 0xFFC8C8);
    // The colour was set without naming a column, and column 1 reports it too.
    EXPECT_EQ(GetGadgetItemColor(319, 2, ColorRole::Back, 1), 0xFFC8C8);
    SetGadgetState(319, 1);
    EXPECT_EQ(GetGadgetItemState(319, 1) & ItemSelected, ItemSelected);
    RemoveGadgetItem(319, 0); // the chosen row moves up with its index
    EXPECT_EQ(GetGadgetState(319), 0);
    // The text of a list is the first column of its chosen row.
    EXPECT_EQ(GetGadgetText(319), u"Port");
    ClearGadgetItems(319);
    // -1 stands for no choice; clearing the rows must clear the choice with them.
    EXPECT_EQ(GetGadgetState(319), -1);

    CreateGadget(GadgetKind::Combo, 313, 18, 358, 10, 232, 24);
    for (const char16_t* t : {u"XMODEM", u"AUTOSAVE", u"ZMODEM"})
        AddGadgetItem(313, -1, t);
    SetGadgetState(313, 2);
    EXPECT_EQ(GetGadgetText(313), u"ZMODEM");
    // An index past the three items clears the choice; it neither keeps the old one nor stops at
    // the last. The track bar below does stop at its limit.
    SetGadgetState(313, 9);
    EXPECT_EQ(GetGadgetState(313), -1);

    CreateGadget(GadgetKind::TrackBar, 210, 18, 10, 56, 320, 30);
    SetGadgetRange(210, -220, 500);
    SetGadgetState(210, 86);
    EXPECT_EQ(GetGadgetState(210), 86);
    SetGadgetState(210, 900);
    EXPECT_EQ(GetGadgetState(210), 500);

    CreateGadget(GadgetKind::Option, 392, 18, 0, 0, 100, 20, u"Test scene");
    CreateGadget(GadgetKind::Option, 393, 18, 0, 20, 100, 20, u"Picture");
    SetGadgetState(392, 1);
    // The two options act as one group: choosing the second clears the first, and a click does the
    // same in the other direction.
    SetGadgetState(393, 1);
    EXPECT_EQ(GetGadgetState(392), 0);
    SimulateGadgetClick(392);
    EXPECT_EQ(GetGadgetState(392), 1);
    EXPECT_EQ(GetGadgetState(393), 0);

    // With GadgetToggle a button keeps a state, and each click changes it.
    CreateGadget(GadgetKind::Button, 113, 18, 0, 0, 60, 30, u"Trace", GadgetToggle);
    SimulateGadgetClick(113);
    EXPECT_EQ(GetGadgetState(113), 1);
    DisableGadget(113, true);
    SimulateGadgetClick(113); // a disabled gadget takes no clicks
    EXPECT_EQ(GetGadgetState(113), 1);

    // One number serves one gadget whatever its kind: 313 is already the combo box.
    EXPECT_EQ(CreateGadget(GadgetKind::Label, 313, 18, 0, 0, 1, 1), -1); // number in use
    EXPECT_EQ(CreateGadget(GadgetKind::Label, 900, 55, 0, 0, 1, 1), -1); // no such window
}

TEST_F(Ui, TextEditorLinesAndSelection) {
    OpenWindow(1, 0, 0, 560, 380, u"Console", WindowInvisible);
    CreateGadget(GadgetKind::TextEditor, 18, 1, 0, 0, 560, 300, {}, GadgetReadOnly);
    EXPECT_EQ(CountGadgetItems(18), 0);
    AddGadgetItem(18, -1, u"first");
    AddGadgetItem(18, -1, u"12345");
    SetGadgetItemText(18, 1, u"AB345");
    EXPECT_EQ(GetGadgetText(18), u"first\nAB345");
    // Positions count characters from the start of the whole text. "first" and its line break take
    // 0 to 5, so 6 up to but not including 8 is "AB".
    SetTextSelection(18, 6, 8);
    EXPECT_EQ(GetSelectedText(18), u"AB");
    // The line goes together with its break; otherwise an empty first line would remain.
    RemoveGadgetItem(18, 0);
    EXPECT_EQ(GetGadgetText(18), u"AB345");
    CopyTextSelection(18);
    // A CR LF pair is one line break and a lone CR is another, which makes three lines.
    SetGadgetText(18, u"a\r\nb\rc");
    EXPECT_EQ(CountGadgetItems(18), 3);
    EXPECT_EQ(GetGadgetItemText(18, 2), u"c");
}

TEST_F(Ui, ContainersPanelsAndSplitters) {
    OpenWindow(0, 0, 0, 1000, 660, u"Main", WindowInvisible);
    CreateGadget(GadgetKind::Container, 2, 0, 0, 0, 100, 100);
    // The place is given as window and container. Positions inside count from the container's
    // corner.
    CreateGadget(GadgetKind::ListIcon, 17, {0, 2}, 0, 20, 100, 80, u"GP");
    CreateGadget(GadgetKind::Container, 3, 0, 0, 0, 100, 100);
    // The splitter takes over gadgets 2 and 3 and sets their sizes from now on. Its state is the
    // width of the left part, at first half of 1000.
    EXPECT_EQ(CreateSplitterGadget(6, 0, 8, 8, 1000, 200, 2, 3, GadgetVertical), 6);
    EXPECT_EQ(GetGadgetState(6), 500);
    SetGadgetState(6, 300);
    EXPECT_EQ(GadgetWidth(2), 300);
    // The right part starts beyond 300 because the divider lies between the two.
    EXPECT_GT(GadgetX(3), 300);
    SetGadgetState(6, 1000); // the left part takes the whole width
    EXPECT_EQ(GadgetWidth(2), 1000);
    EXPECT_EQ(GadgetWidth(3), 0);

    CreateGadget(GadgetKind::Panel, 306, 0, 6, 62, 708, 490);
    AddGadgetItem(306, -1, u"Page");
    AddGadgetItem(306, -1, u"Request and reply");
    // The third number of the place is the page of the panel, counted from 0; a page that does not
    // exist is refused below.
    EXPECT_EQ(CreateGadget(GadgetKind::WebView, 307, {0, 306, 0}, 0, 0, 700, 462), 307);
    EXPECT_EQ(CreateGadget(GadgetKind::TextEditor, 308, {0, 306, 1}, 0, 0, 700, 462), 308);
    EXPECT_EQ(CreateGadget(GadgetKind::Label, 999, {0, 306, 5}, 0, 0, 1, 1), -1);
    SetGadgetState(306, 1);
    EXPECT_EQ(GetGadgetState(306), 1);
    SetWebViewHtml(307, u"<p>hi</p>");
    EXPECT_EQ(GetGadgetText(307), u"<p>hi</p>");
    // Freeing a container frees what it holds.
    FreeGadget(2);
    EXPECT_FALSE(GadgetExists(17));
}

TEST_F(Ui, CanvasPicturesShowInTheWindowPicture) {
    OpenWindow(25, 0, 0, 100, 80, u"Pico", WindowInvisible);
    CreateGadget(GadgetKind::Container, 1, 25, 10, 10, 80, 60);
    // Corners add up: 10 + 5 puts the canvas at 15 in the window, and its 20 pixels reach 34, so
    // 35 is the first one outside.
    CreateGadget(GadgetKind::Canvas, 15, {25, 1}, 5, 5, 20, 20);
    SetGadgetImage(15, MakeImage(30, 30, 0x123456)); // clipped to the canvas
    Image shot = CaptureWindowImage(25);
    ASSERT_EQ(shot.Width, 100);
    EXPECT_EQ(ImagePixel(shot, 15, 15), 0x123456u);
    EXPECT_EQ(ImagePixel(shot, 34, 34), 0x123456u);
    EXPECT_NE(ImagePixel(shot, 35, 35), 0x123456u);
    // Clipping affects only what is shown. The gadget keeps the picture at its full size of 30.
    EXPECT_EQ(GetGadgetImage(15).Width, 30);
}

TEST_F(Ui, AMenuBarFilledLaterIsFilledWhenAskedWithTheChangesMadeMeanwhile) {
    OpenWindow(0, 0, 0, 800, 600, u"Main", 0);
    int fills = 0;
    bool second = false; // state the fill reads when it runs
    const auto fill = [&] {
        ++fills;
        MenuTitle(0, u"&File");
        MenuItem(0, 100, u"&New");
        MenuItem(0, 101, second ? u"Second" : u"First");
        MenuItem(0, 102, u"&Exit");
        SetMenuItemState(0, 100, true); // the fill's own marks come before later changes
    };
    // The fill is only stored here, yet the menu already counts as existing.
    ASSERT_TRUE(CreateMenuLater(0, 0, fill));
    EXPECT_TRUE(MenuExists(0));
    // Changes wait for the fill and follow it in the order made; the last one wins.
    SetMenuItemState(0, 100, false);
    DisableMenuItem(0, 102, true);
    DisableMenuItem(0, 102, false);
    DisableMenuItem(0, 101, true);
    SetMenuItemText(0, 102, u"E&xit");
    SetMenuItemState(0, 999, true); // no such item after the fill either
    EXPECT_EQ(fills, 0);
    // Changed after the menu was made but before the fill runs: the dump must show "Second", since
    // the fill reads the variable when it is called.
    second = true;
    // The dump needs the items and so runs the fill, then the kept changes. Item 100 has no mark
    // because the later false beats the fill's own true, and 102 is enabled because the last of
    // its two changes counts.
    EXPECT_EQ(HeadlessMenuDump(0), u"&File\n  100 &New\n  101 Second [disabled]\n  102 E&xit\n");
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(HasMenuItem(0, 999));
    EXPECT_EQ(fills, 1);

    // Made again before anyone asked: the first fill never runs; adding fills first.
    ASSERT_TRUE(CreateMenuLater(0, 0, fill));
    // Freeing the menu throws the waiting fill away, so the count of fills stays at 1.
    FreeMenu(0);
    EXPECT_FALSE(MenuExists(0));
    ASSERT_TRUE(CreateMenuLater(0, 0, fill));
    // The added item needs the others in front of it, so the fill runs first and the count becomes
    // 2.
    MenuItem(0, 103, u"Added");
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(GetMenuItemText(0, 103), u"Added");
    // The false set on the first menu does not carry over: a menu made again starts with no kept
    // changes.
    EXPECT_TRUE(GetMenuItemState(0, 100));

    // Asking whether an item is disabled or checked needs no fill when the last change
    // kept for it cleared the mark; otherwise the fill runs to answer.
    ASSERT_TRUE(CreateMenuLater(0, 0, fill));
    DisableMenuItem(0, 102, true);
    DisableMenuItem(0, 102, false);
    SetMenuItemState(0, 101, false);
    DisableMenuItem(0, 555, false); // not an item at all: not disabled either
    EXPECT_FALSE(IsMenuItemDisabled(0, 102));
    EXPECT_FALSE(GetMenuItemState(0, 101));
    EXPECT_FALSE(IsMenuItemDisabled(0, 555));
    EXPECT_EQ(fills, 2);
    // A kept true proves nothing about an item that may not exist, so this question costs a fill,
    // the third.
    DisableMenuItem(0, 555, true); // still not an item: the fill must say so
    EXPECT_FALSE(IsMenuItemDisabled(0, 555));
    EXPECT_EQ(fills, 3);
    EXPECT_TRUE(GetMenuItemState(0, 100)); // the fill's own mark

    // Changes to very many items have the menu filled rather than kept without end;
    // changes to one item never do.
    ASSERT_TRUE(CreateMenuLater(0, 0, fill));
    // A thousand changes to one item replace each other, so no fill is needed. The last has i =
    // 999, which is odd, and leaves the mark cleared.
    for (int i = 0; i < 1000; ++i)
        SetMenuItemState(0, 100, i % 2 == 0);
    EXPECT_EQ(fills, 3);
    // 300 different items go beyond what is kept, and the fill runs once along the way. The ids
    // are not in the menu, so the changes to them come to nothing.
    for (int id = 1000; id < 1300; ++id)
        DisableMenuItem(0, id, true);
    EXPECT_EQ(fills, 4);
    // The clearing kept for item 100 was applied after the fill had set the mark, and was not lost
    // when the fill was forced.
    EXPECT_FALSE(GetMenuItemState(0, 100));
}

TEST_F(Ui, MenusShortcutsAndToolbars) {
    OpenWindow(0, 0, 0, 800, 600, u"Main", 0);
    ASSERT_TRUE(CreateMenu(0, 0));
    MenuTitle(0, u"&File");
    // The tab parts the item's text from the shortcut shown beside it. The text alone does not
    // make the key work; AddKeyboardShortcut does that.
    MenuItem(0, 100, u"&New\tCtrl+N");
    OpenSubMenu(0, u"&Recent");
    MenuItem(0, 132, u"(no recent files)");
    // Until this call new items go into the submenu; after it the separator and Exit belong to
    // File again.
    CloseSubMenu(0);
    MenuBar(0);
    MenuItem(0, 105, u"E&xit");
    MenuTitle(0, u"&View");
    MenuItem(0, 106, u"&Console\tCtrl+K");
    SetMenuItemState(0, 106, true);
    DisableMenuItem(0, 132, true);
    EXPECT_TRUE(GetMenuItemState(0, 106));
    EXPECT_TRUE(IsMenuItemDisabled(0, 132));
    // Two spaces of indent for each level, a dash for a separator, and the marks [x] and
    // [disabled] at the end.
    EXPECT_EQ(HeadlessMenuDump(0), u"&File\n  100 &New\tCtrl+N\n  &Recent\n"
                                   u"    132 (no recent files) [disabled]\n  -\n  105 E&xit\n"
                                   u"&View\n  106 &Console\tCtrl+K [x]\n");
    // The whole text is replaced, including the part after the tab.
    SetMenuItemText(0, 106, u"Console");
    EXPECT_EQ(GetMenuItemText(0, 106), u"Console");
    SetMenuItemState(0, 999, true); // an item the menu does not hold: nothing happens
    EXPECT_FALSE(HasMenuItem(0, 999));

    // A popup menu is filled with the same MenuItem call, addressed by its own number.
    CreatePopupMenu(3);
    MenuItem(3, 206, u"DS3231");
    DisplayPopupMenu(3, 0);
    EXPECT_EQ(HeadlessLastPopupMenu(), 3);

    Drain();
    AddKeyboardShortcut(0, KeyControl | 'N', 100);
    AddKeyboardShortcut(0, KeyShift | KeyF5, 143);
    EXPECT_TRUE(SimulateKeyPress(0, KeyShift | KeyF5));
    // The modifiers must match exactly: F5 without Shift finds no shortcut and queues nothing.
    EXPECT_FALSE(SimulateKeyPress(0, KeyF5));
    WindowEvent e = WaitWindowEvent(0);
    EXPECT_EQ(e.Kind, EventKind::Menu);
    // A shortcut arrives as a menu event with its id. The menu holds no item 143, so the id need
    // not belong to one.
    EXPECT_EQ(e.MenuId, 143);
    RemoveKeyboardShortcut(0, KeyShift | KeyF5);
    EXPECT_EQ(GetKeyboardShortcut(0, KeyShift | KeyF5), -1);
    EXPECT_EQ(GetKeyboardShortcut(0, KeyControl | 'N'), 100);

    ASSERT_TRUE(CreateToolBar(0, 0));
    ToolBarButton(0, 109, MakeImage(24, 24, 0xFFFFFF), u"Break");
    ToolBarButton(0, 113, MakeImage(24, 24, 0xFFFFFF), u"Trace", ToolBarToggle);
    ToolBarToolTip(0, 109, u"Break into the program (Esc)");
    EXPECT_TRUE(FixToolBarButtonWidth(0, 109, u"Continue"));
    SetToolBarButtonText(0, 109, u"Continue");
    SetToolBarButtonState(0, 113, true);
    // The button was made without ToolBarToggle, so it has no state to keep and still reports
    // false below.
    SetToolBarButtonState(0, 109, true); // not a toggle button
    EXPECT_EQ(GetToolBarButtonText(0, 109), u"Continue");
    EXPECT_TRUE(GetToolBarButtonState(0, 113));
    EXPECT_FALSE(GetToolBarButtonState(0, 109));
    DisableToolBarButton(0, 109, true);
    EXPECT_TRUE(IsToolBarButtonDisabled(0, 109));
    EXPECT_GT(ToolBarHeight(0), 24);

    ASSERT_TRUE(CreateStatusBar(0, 0));
    AddStatusBarField(0, 450);
    AddStatusBarField(0, -1);
    StatusBarText(0, 1, u"Last output: 1");
    EXPECT_EQ(GetStatusBarText(0, 1), u"Last output: 1");
    // The bar has fields 0 and 1 only; asking for field 2 gives an empty text.
    EXPECT_EQ(GetStatusBarText(0, 2), u"");
}

// Columns added or removed in front of, between and after the items' texts move them along.
TEST_F(Ui, ListColumnsInsertedAndRemovedKeepEachItemsTexts) {
    OpenWindow(18, 0, 0, 600, 400, u"List", WindowInvisible);
    CreateGadget(GadgetKind::ListIcon, 30, 18, 0, 0, 500, 300, u"A");
    AddGadgetColumn(30, 1, u"B", 50);
    AddGadgetItem(30, -1, u"a1\nb1");
    // This row has a text for column 0 only; the missing one must read as empty after each move
    // below.
    AddGadgetItem(30, -1, u"a2");
    AddGadgetColumn(30, 0, u"Z", 50); // in front: each item gets an empty first text
    EXPECT_EQ(GetGadgetItemText(30, 0, 0), u"");
    EXPECT_EQ(GetGadgetItemText(30, 0, 1), u"a1");
    EXPECT_EQ(GetGadgetItemText(30, 0, 2), u"b1");
    EXPECT_EQ(GetGadgetItemText(30, 1, 1), u"a2");
    EXPECT_EQ(GetGadgetItemText(30, 1, 2), u"");
    // Column 3 lies past the three columns Z, A and B, but the text is kept. The two removals
    // below bring it to 2 and then to 1.
    SetGadgetItemText(30, 1, u"c2", 3);
    EXPECT_EQ(GetGadgetItemText(30, 1, 3), u"c2");
    RemoveGadgetColumn(30, 0);
    EXPECT_EQ(GetGadgetItemText(30, 0, 0), u"a1");
    EXPECT_EQ(GetGadgetItemText(30, 0, 1), u"b1");
    // Column 1 is now B, so b1 goes with it, while the second row's c2 moves into its place.
    RemoveGadgetColumn(30, 1);
    EXPECT_EQ(GetGadgetItemText(30, 0, 0), u"a1");
    EXPECT_EQ(GetGadgetItemText(30, 0, 1), u"");
    EXPECT_EQ(GetGadgetItemText(30, 1, 0), u"a2");
    EXPECT_EQ(GetGadgetItemText(30, 1, 1), u"c2");
    // Adding and removing rows or columns chooses nothing: without a chosen row the text is empty.
    EXPECT_EQ(GetGadgetText(30), u"");
    SetGadgetState(30, 1);
    EXPECT_EQ(GetGadgetText(30), u"a2");
}

// Items added after a look-up are found, and an id used twice names its first item.
TEST_F(Ui, MenuLookupsFollowItemsAddedLater) {
    OpenWindow(0, 0, 0, 800, 600, u"Main", 0);
    ASSERT_TRUE(CreateMenu(0, 0));
    MenuTitle(0, u"A");
    MenuItem(0, 5, u"first");
    // Looks the items up once before more are added, so that a stored result of the look-up would
    // be out of date afterwards.
    EXPECT_TRUE(HasMenuItem(0, 5));
    EXPECT_FALSE(HasMenuItem(0, 6));
    MenuTitle(0, u"B");
    OpenSubMenu(0, u"Sub");
    MenuItem(0, 6, u"six");
    // Number 5 is used a second time, inside a submenu. The mark set below must reach only the
    // first, as the dump shows.
    MenuItem(0, 5, u"second");
    CloseSubMenu(0);
    MenuItem(0, 7, u"seven");
    SetMenuItemState(0, 6, true);
    SetMenuItemState(0, 5, true);
    DisableMenuItem(0, 7, true);
    EXPECT_EQ(GetMenuItemText(0, 5), u"first");
    EXPECT_EQ(HeadlessMenuDump(0), u"A\n  5 first [x]\nB\n  Sub\n    6 six [x]\n"
                                   u"    5 second\n  7 seven [disabled]\n");
}

// Gadgets with low numbers, high numbers and numbers chosen by the toolkit live side by
// side; a freed number can be used again and starts as a new gadget.
TEST_F(Ui, GadgetNumbersLowHighAndReused) {
    OpenWindow(1, 0, 0, 400, 300, u"One", WindowInvisible);
    OpenWindow(2, 0, 0, 400, 300, u"Two", WindowInvisible);
    for (int n : {7, 4095, 4096, 50000})
        EXPECT_EQ(CreateGadget(GadgetKind::Label, n, 1, 0, 0, 10, 10, u"label"), n);
    // Gadget numbers hold across all windows: 4096 belongs to window 1 and cannot be used in
    // window 2.
    EXPECT_EQ(CreateGadget(GadgetKind::Label, 4096, 2, 0, 0, 10, 10), -1); // taken
    // Numbers chosen by the toolkit begin at 10000 and count up.
    EXPECT_EQ(CreateGadget(GadgetKind::CheckBox, UiAny, 2, 0, 0, 10, 10, u"any"), 10000);
    EXPECT_EQ(CreateGadget(GadgetKind::Button, UiAny, 2, 0, 0, 10, 10), 10001);
    SetGadgetState(10000, 1);
    FreeGadget(10000);
    EXPECT_FALSE(GadgetExists(10000));
    // The freed 10000 is handed out again before 10002. Its state is 0, not the 1 that the earlier
    // check box held.
    EXPECT_EQ(CreateGadget(GadgetKind::CheckBox, UiAny, 2, 0, 0, 10, 10, u"again"), 10000);
    EXPECT_EQ(GetGadgetText(10000), u"again");
    EXPECT_EQ(GetGadgetState(10000), 0);
    EXPECT_EQ(GadgetWindow(50000), 1);
    // Closing a window frees its own gadgets, wherever their numbers lie, and leaves those of
    // window 2 alone.
    CloseWindow(1);
    for (int n : {7, 4095, 4096, 50000})
        EXPECT_FALSE(GadgetExists(n)) << n;
    EXPECT_TRUE(GadgetExists(10000));
    EXPECT_TRUE(GadgetExists(10001));
    EXPECT_FALSE(GadgetExists(-1));
    CloseWindow(2);
    EXPECT_FALSE(GadgetExists(10001));
}

TEST_F(Ui, RequestersTakeQueuedAnswersElseCancel) {
    EXPECT_EQ(OpenFileRequester(u"Open MMBasic program", u"", u"MMBasic programs (*.bas)|*.bas"),
              u"");
    // Answers are matched by the kind of requester: the colour is asked for first below, although
    // the file name was queued before it.
    QueueRequesterAnswer({RequesterKind::OpenFile, false, u"/tmp/a.bas"});
    QueueRequesterAnswer({RequesterKind::Color, false, u"", 0x00E600});
    RequesterAnswer font{RequesterKind::Font, false, u"DejaVu Sans Mono", 12, FontBold};
    QueueRequesterAnswer(font);
    EXPECT_EQ(ColorRequester(0), 0x00E600);
    // An answer serves once. The second request finds none and gives -1, which no colour uses.
    EXPECT_EQ(ColorRequester(0), -1);
    EXPECT_EQ(OpenFileRequester(u"Open MMBasic program", u"", u"*.bas|*.bas"), u"/tmp/a.bas");
    FontChoice choice{u"Consolas", 10, 0};
    EXPECT_TRUE(FontRequester(choice));
    EXPECT_EQ(choice.Name, u"DejaVu Sans Mono");
    EXPECT_EQ(choice.Size, 12);
    EXPECT_EQ(choice.Style, FontBold);
    Text value = u"42";
    // Nothing is queued for this request, so it counts as cancelled and must leave the caller's
    // value untouched.
    EXPECT_FALSE(InputRequester(u"Value", u"New value:", value));
    EXPECT_EQ(value, u"42");
    // The last number is the file type chosen, handed back through the filter pointer.
    QueueRequesterAnswer({RequesterKind::SaveFile, false, u"/tmp/c.txt", 1});
    int filter = -1;
    EXPECT_EQ(SaveFileRequester(u"Save the console text", u"console.txt", u"T|*.txt|A|*.*", 0,
                                &filter),
              u"/tmp/c.txt");
    EXPECT_EQ(filter, 1);
    EXPECT_EQ(HeadlessRequesterLog().front(), u"OpenFile: Open MMBasic program -> cancelled");
    EXPECT_EQ(SystemMessageBox(u"Tavrino", u"?", 3), 2);
    SetClipboardText(u"copied");
    EXPECT_EQ(GetClipboardText(), u"copied");
}

TEST_F(Ui, FontsMeasureTheSameEveryTime) {
    int f = LoadFont(UiAny, u"Consolas", 10);
    ASSERT_GE(f, 0);
    TextSize one = MeasureText(f, u"M");
    TextSize ten = MeasureText(f, u"MMMMMMMMMM");
    // Widths add up without rounding between characters, so layouts worked out from them come out
    // the same on each run.
    EXPECT_EQ(ten.Width, one.Width * 10);
    EXPECT_GT(one.Height, 0);
    // A line break starts a second line, and the height is the number of lines times the height of
    // one.
    EXPECT_EQ(MeasureText(f, u"a\nb").Height, one.Height * 2);
    // A size of 0 is refused, even with a number given by the caller.
    EXPECT_EQ(LoadFont(5, u"x", 0), -1);
}

// ---------------------------------------------------------------------------------------
// Code editor

namespace {

// Adds a visible window with code editor 13 and collects its notifications. They arrive while the
// editor call is still running, so Notes is complete when the call returns; tests clear it to look
// at a single step.
class Editor : public Ui {
protected:
    void SetUp() override {
        // The base comes first because it resets the back end, which would otherwise remove the
        // window and editor made here.
        Ui::SetUp();
        OpenWindow(0, 0, 0, 800, 600, u"Main", 0);
        CreateGadget(GadgetKind::CodeEditor, 13, 0, 0, 24, 800, 500);
        SetEditorCallback(13, [this](int, const EditorNotification& n) { Notes.push_back(n); });
    }
    std::vector<EditorNotification> Notes;
};

} // namespace

TEST_F(Editor, TextLinesAndModifiedNotifications) {
    // Two lines of 7 characters and 2 for the line end: positions 0 to 8 and 9 to 17, then an
    // empty third line at 18.
    SciSetText(13, "PRINT 1\r\nPRINT 2\r\n");
    ASSERT_FALSE(Notes.empty());
    // The first change to an unmodified text reports the change itself and then that the save
    // point was left.
    EXPECT_EQ(Notes.back().Code, EditorNote::SavePointLeft);
    EditorNotification mod = Notes[0];
    EXPECT_EQ(mod.Code, EditorNote::Modified);
    EXPECT_EQ(mod.ModificationType & SciModInsertText, SciModInsertText);
    EXPECT_EQ(mod.LinesAdded, 2);
    EXPECT_EQ(SciGetLineCount(13), 3);
    EXPECT_EQ(SciPositionFromLine(13, 1), 9);
    // The end position lies before the line end, 9 + 7 = 16, whereas the line length counts it: 9.
    EXPECT_EQ(SciGetLineEndPosition(13, 1), 16);
    EXPECT_EQ(SciLineLength(13, 1), 9);
    EXPECT_EQ(SciGetLine(13, 0), "PRINT 1\r\n");
    EXPECT_EQ(SciLineFromPosition(13, 12), 1);
    EXPECT_EQ(SciPositionFromLine(13, 3), -1);
    EXPECT_EQ(GetGadgetText(13), u"PRINT 1\r\nPRINT 2\r\n");
    EXPECT_EQ(SciWordStartPosition(13, 3, true), 0);
    EXPECT_EQ(SciWordEndPosition(13, 3, true), 5);
    SciSetReadOnly(13, true);
    SciInsertText(13, 0, "x"); // read-only: no change, as in Scintilla
    EXPECT_EQ(SciGetLength(13), 18);
}

TEST_F(Editor, StylesAndStyleNeeded) {
    SciSetText(13, "a = 1\n' note\n");
    Notes.clear();
    // Sets where styling starts; each call below styles the next stretch and moves on. Lengths 1,
    // 3 and 2 cover positions 0, 1 to 3 and 4 to 5, so the styled end is 6.
    SciStartStyling(13, 0);
    SciSetStyling(13, 1, 0);
    SciSetStyling(13, 3, 6);
    SciSetStyling(13, 2, 3);
    EXPECT_EQ(SciGetStyleAt(13, 2), 6);
    EXPECT_EQ(SciGetStyleAt(13, 4), 3);
    EXPECT_EQ(SciGetEndStyled(13), 6);
    // A wait is where a paint would ask for the rest.
    WaitWindowEvent(0);
    ASSERT_FALSE(Notes.empty());
    EXPECT_EQ(Notes[0].Code, EditorNote::StyleNeeded);
    EXPECT_EQ(Notes[0].Position, SciGetLength(13));
    // An edit before the styled end brings the styled end back.
    SciInsertText(13, 2, "bb");
    EXPECT_EQ(SciGetEndStyled(13), 2);
    SciStyleSetFore(13, SciStyleDefault, 0x00E600);
    SciStyleSetFont(13, SciStyleDefault, u"Consolas");
    // Copies the default style to the others, so bold for style 4 must be set afterwards or it
    // would be wiped out.
    SciStyleClearAll(13);
    SciStyleSetBold(13, 4, true);
    EXPECT_EQ(SciGetStyle(13, 7).Fore, 0x00E600);
    EXPECT_EQ(SciGetStyle(13, 7).Font, u"Consolas");
    EXPECT_TRUE(SciGetStyle(13, 4).Bold);
    EXPECT_FALSE(SciGetStyle(13, 5).Bold);
}

TEST_F(Editor, MarkersMoveWithTheirLines) {
    SciSetText(13, "a\nb\nc\nd\n");
    SciMarkerAdd(13, 2, 0); // on "c"
    // Marker 4 on "d". Adding takes a marker number, but the queries take a mask with one bit per
    // number: 1u for marker 0, 1u << 4 for marker 4.
    SciMarkerAdd(13, 3, 4);
    SciInsertText(13, 0, "new\n"); // a line inserted at a line start pushes markers down
    EXPECT_EQ(SciMarkerGet(13, 3), 1u);
    EXPECT_EQ(SciMarkerNext(13, 0, 1u), 3);
    SciInsertText(13, SciGetLineEndPosition(13, 3), "\nx"); // split after the text: stays
    EXPECT_EQ(SciMarkerGet(13, 3), 1u);
    EXPECT_EQ(SciMarkerNext(13, 4, 1u << 4), 5);
    // Deleting the line break joins the lines: the markers go with the line that stays.
    int pos = SciGetLineEndPosition(13, 3);
    // Takes out just the break between "c" and "x"; the joined line keeps number 3 and the marker
    // of "c".
    SciDeleteRange(13, pos, 1);
    EXPECT_EQ(SciMarkerGet(13, 3), 1u);
    SciMarkerDelete(13, 3, 0);
    EXPECT_EQ(SciMarkerNext(13, 0, 1u), -1);
    // -1 stands for all marker numbers. The search below starts past the last line, which is
    // allowed.
    SciMarkerDeleteAll(13, -1);
    EXPECT_EQ(SciMarkerPrevious(13, 10, 0xFFFFFFFFu), -1);
}

TEST_F(Editor, IndicatorsFoldLevelsAndVisibility) {
    SciSetText(13, "FOR i = 1 TO 2\n  PRINT i\nNEXT\n");
    SciSetIndicatorCurrent(13, 8);
    // Start and length, applied to the indicator made current above. Position 4 is the variable i
    // in the first line, and the reported end, 5, is the first position after it.
    SciIndicatorFillRange(13, 4, 1);
    EXPECT_EQ(SciIndicatorValueAt(13, 8, 4), 1);
    EXPECT_EQ(SciIndicatorValueAt(13, 8, 5), 0);
    EXPECT_EQ(SciIndicatorEnd(13, 8, 4), 5);
    SciIndicatorClearRange(13, 0, SciGetLength(13));
    EXPECT_EQ(SciIndicatorValueAt(13, 8, 4), 0);

    SciSetFoldLevel(13, 0, SciFoldLevelBase | SciFoldLevelHeaderFlag);
    SciSetFoldLevel(13, 1, SciFoldLevelBase + 1);
    SciSetFoldLevel(13, 2, SciFoldLevelBase + 1);
    SciSetFoldLevel(13, 3, SciFoldLevelBase);
    EXPECT_EQ(SciGetFoldLevel(13, 0), SciFoldLevelBase | SciFoldLevelHeaderFlag);
    SciFoldAll(13, SciFoldActionContract);
    EXPECT_FALSE(SciGetLineVisible(13, 1));
    EXPECT_TRUE(SciGetLineVisible(13, 3));
    SciFoldAll(13, SciFoldActionExpand);
    EXPECT_TRUE(SciGetLineVisible(13, 1));
}

TEST_F(Editor, UndoGroupsAndSavePoint) {
    SciSetText(13, "abc");
    // Forgets the insertion of "abc" and makes this text the save point, so undo cannot go further
    // back.
    SciEmptyUndoBuffer(13);
    EXPECT_FALSE(SciGetModify(13));
    SciBeginUndoAction(13);
    SciInsertText(13, 0, "X");
    // Position 4 counts the X just inserted, so the Y lands behind "abc".
    SciInsertText(13, 4, "Y");
    SciEndUndoAction(13);
    SciInsertText(13, 0, "Z");
    EXPECT_EQ(SciGetText(13), "ZXabcY");
    EXPECT_TRUE(SciGetModify(13));
    SciUndo(13);
    EXPECT_EQ(SciGetText(13), "XabcY");
    Notes.clear();
    SciUndo(13); // the grouped pair goes in one step, back to the save point
    EXPECT_EQ(SciGetText(13), "abc");
    EXPECT_FALSE(SciGetModify(13));
    ASSERT_FALSE(Notes.empty());
    EXPECT_EQ(Notes.back().Code, EditorNote::SavePointReached);
    // The notification carries a flag for undo, which lets a listener tell it from an edit by the
    // user.
    EXPECT_EQ(Notes[0].ModificationType & SciPerformedUndo, SciPerformedUndo);
    SciRedo(13);
    EXPECT_EQ(SciGetText(13), "XabcY");
    EXPECT_TRUE(SciCanUndo(13));
}

TEST_F(Editor, SearchAndReplaceInTarget) {
    SciSetText(13, "Print x: PRINT xy: print x");
    SciSetSearchFlags(13, SciFindWholeWord);
    SciSetTargetStart(13, 0);
    SciSetTargetEnd(13, SciGetLength(13));
    EXPECT_EQ(SciSearchInTarget(13, "x"), 6);
    // A successful search moves the target onto the match, so both ends have to be set again
    // before the next one.
    SciSetTargetStart(13, 7);
    SciSetTargetEnd(13, SciGetLength(13));
    EXPECT_EQ(SciSearchInTarget(13, "x"), 25); // "xy" is not the whole word x
    SciSetSearchFlags(13, SciFindMatchCase);
    SciSetTargetStart(13, 0);
    SciSetTargetEnd(13, SciGetLength(13));
    EXPECT_EQ(SciSearchInTarget(13, "PRINT"), 9);
    // Replaces the match at 9 to 13 and returns the length of the new text. The target then spans
    // it, 9 to 10.
    EXPECT_EQ(SciReplaceTarget(13, "?"), 1);
    EXPECT_EQ(SciGetText(13), "Print x: ? xy: print x");
    EXPECT_EQ(SciGetTargetEnd(13), 10);
    SciSetTargetStart(13, SciGetLength(13)); // backwards
    SciSetTargetEnd(13, 0);
    SciSetSearchFlags(13, 0);
    // A start behind the end searches backwards. Case is ignored, so "Print" at 0 matches too, but
    // the one nearest the end, at 15, is found first.
    EXPECT_EQ(SciSearchInTarget(13, "print"), 15);
}

TEST_F(Editor, TypingSendsCharAddedAndUsesTheLineEnd) {
    SciSetEolMode(13, SciEolCrLf);
    SciSetText(13, "ab");
    // Typing goes in at the caret, so it is put behind "ab" first.
    SciGotoPos(13, 2);
    Notes.clear();
    SimulateTyping(13, u"c\n");
    EXPECT_EQ(SciGetText(13), "abc\r\n");
    std::vector<int> chars;
    for (const auto& n : Notes)
        if (n.Code == EditorNote::CharAdded)
            chars.push_back(n.Character);
    // One Enter in CR LF mode inserts two characters and reports each of them. The caret ends at 3
    // + 2 = 5.
    EXPECT_EQ(chars, (std::vector<int>{'c', '\r', '\n'}));
    EXPECT_EQ(SciGetCurrentPos(13), 5);
    // Without a callback the notifications become events.
    SetEditorCallback(13, nullptr);
    // Drops what earlier calls queued, so the next event comes from the typing below.
    FlushEvents();
    SimulateTyping(13, u"z");
    WindowEvent e = WaitWindowEvent(0);
    EXPECT_EQ(e.Kind, EventKind::Editor);
    EXPECT_EQ(e.Gadget, 13);
    // The change is reported ahead of the character that caused it.
    EXPECT_EQ(e.Editor.Code, EditorNote::Modified);
}

TEST_F(Editor, ClipboardSelectionAndCallTips) {
    SciSetText(13, "hello world");
    SciSetSelection(13, 0, 5);
    EXPECT_EQ(SciGetSelectedText(13), "hello");
    SciCut(13);
    EXPECT_EQ(GetClipboardText(), u"hello");
    // The cut left " world" with the caret at its front; pasting there would simply restore the
    // old text.
    SciGotoPos(13, SciGetLength(13));
    SciPaste(13);
    EXPECT_EQ(SciGetText(13), " worldhello");
    SciCallTipShow(13, 0, "x = 5");
    EXPECT_TRUE(SciCallTipActive(13));
    EXPECT_EQ(SciCallTipText(13), "x = 5");
    SciCallTipCancel(13);
    EXPECT_FALSE(SciCallTipActive(13));
    SciSetZoom(13, 3);
    EXPECT_EQ(Notes.back().Code, EditorNote::Zoom);
    EXPECT_EQ(SciGetZoom(13), 3);
}

TEST_F(Ui, WebViewRefusesOtherPagesAndCaptureFollowsTheProgram) {
    OpenWindow(17, 0, 0, 720, 560, u"Web Browser", WindowInvisible);
    CreateGadget(GadgetKind::WebView, 307, 17, 0, 0, 700, 462);
    Drain();
    // The empty page may load, and the program hears nothing of it.
    EXPECT_TRUE(SimulateWebNavigation(307, u"about:blank"));
    EXPECT_EQ(WaitWindowEvent(0).Kind, EventKind::None);
    EXPECT_TRUE(SimulateWebNavigation(307, u"http://example.com/"));
    WindowEvent e = WaitWindowEvent(0);
    // The address is handed to the program as an event; showing the page is up to the program.
    EXPECT_EQ(e.Kind, EventKind::WebNavigate);
    EXPECT_EQ(e.Gadget, 307);
    EXPECT_EQ(e.Data, u"http://example.com/");
    // 17 is the number of the window, not of a gadget, so there is nothing to navigate.
    EXPECT_FALSE(SimulateWebNavigation(17, u"x")); // not a web view

    CreateGadget(GadgetKind::CodeEditor, 13, 17, 0, 0, 100, 100);
    EXPECT_FALSE(GadgetHasMouseCapture(13));
    SetGadgetMouseCapture(13, true);
    EXPECT_TRUE(GadgetHasMouseCapture(13));
    SetGadgetMouseCapture(13, false);
    EXPECT_FALSE(GadgetHasMouseCapture(13));
}
