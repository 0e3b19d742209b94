// The window toolkit facade on the real wx back end.
#include "core/clock.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <set>

#include "editor_window.h"
#include "x11_helpers.h"

using namespace tav;

namespace {

constexpr int Win = 900; // numbers far from the program's own windows and gadgets
constexpr int Button = 9001, List = 9002, Editor = 9003, Canvas = 9004;

// Waits up to timeoutMs for the first event that matches, dropping the others.
template <class Match> WindowEvent WaitFor(Match match, int timeoutMs = kGenerousWaitMs) {
    int64_t end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        WindowEvent e = WaitWindowEvent(20);
        if (e.Kind != EventKind::None && match(e))
            return e;
    }
    // On a timeout the caller gets a default event, whose fields then fail its checks; the
    // quiet-list test relies on its Kind being None.
    return WindowEvent();
}

// The number of colours in the window's picture.
size_t Colours(int window) {
    const Image shot = CaptureWindowImage(window);
    // The set keeps one entry for each pixel value, so a plain page of one colour counts as 1.
    return std::set<uint32_t>(shot.Pixels.begin(), shot.Pixels.end()).size();
}

// Gives each test a shown window with its gadgets under fixed numbers. The asserts in SetUp are
// fatal, so a gadget that could not be made keeps the test body from running, while TearDown still
// closes the window.
class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenWindow(Win, 50, 50, 640, 420, u"Facade test",
                             WindowTitleBar | WindowSystemMenu | WindowSizeable),
                  Win);
        ASSERT_EQ(CreateGadget(GadgetKind::Button, Button, Win, 10, 10, 100, 30, u"Press"),
                  Button);
        ASSERT_EQ(CreateGadget(GadgetKind::ListIcon, List, Win, 10, 50, 300, 150, u"Name",
                               GadgetGridLines),
                  List);
        ASSERT_EQ(CreateGadget(GadgetKind::CodeEditor, Editor, Win, 320, 10, 310, 300), Editor);
        ASSERT_EQ(CreateGadget(GadgetKind::Canvas, Canvas, Win, 10, 210, 100, 100), Canvas);
        ASSERT_TRUE(
            PumpEventsUntil([] { return CountVisibleWindowsTitled("Facade test") > 0; }, {}));
    }
    void TearDown() override {
        CloseWindow(Win);
        PumpEvents(50, {}); // the close reaches the toolkit before the next test's window
        FlushEvents();
    }
};

} // namespace

// A simulated click must come back naming its gadget, window and type, and an event posted by hand
// must keep its menu number although the window has no menu.
TEST_F(Facade, PostedClickComesBackAsGadgetEvent) {
    FlushEvents();
    SimulateGadgetClick(Button);
    WindowEvent e = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Gadget; });
    EXPECT_EQ(e.Gadget, Button);
    EXPECT_EQ(e.Window, Win);
    EXPECT_EQ(e.Type, EventType::LeftClick);

    WindowEvent posted;
    posted.Kind = EventKind::Menu;
    posted.Window = Win;
    posted.MenuId = 107;
    PostEvent(posted);
    e = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Menu; });
    EXPECT_EQ(e.MenuId, 107);
}

// The order of the rows carries the test: -1 appends and 0 inserts in front, which gives GP2, GP0,
// GP1. Row 1 is thus GP0 with High in column 1, and the 77 put on row 2 belongs to GP1, which
// moves up to row 1 when row 0 is removed.
TEST_F(Facade, ReportListKeepsRowsColumnsAndSelectionQuietly) {
    AddGadgetColumn(List, 1, u"Value", 80);
    EXPECT_EQ(CountGadgetColumns(List), 2);
    EXPECT_EQ(GetGadgetColumnTitle(List, 1), u"Value");
    AddGadgetItem(List, -1, u"GP0\nHigh");
    AddGadgetItem(List, -1, u"GP1\nLow");
    AddGadgetItem(List, 0, u"GP2\nPWM");
    EXPECT_EQ(CountGadgetItems(List), 3);
    EXPECT_EQ(GetGadgetItemText(List, 1, 1), u"High");
    SetGadgetItemData(List, 2, 77);
    // Events left from filling the list must not be taken for one sent by the selection. The wait
    // below runs its full 300 ms when no event comes, hence the short bound.
    FlushEvents();
    SetGadgetState(List, 2);
    EXPECT_EQ(GetGadgetState(List), 2);
    EXPECT_EQ(GetGadgetItemData(List, 2), 77);
    // A change made by the program sends no event.
    WindowEvent e = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Gadget; }, 300);
    EXPECT_EQ(e.Kind, EventKind::None);
    RemoveGadgetItem(List, 0);
    EXPECT_EQ(GetGadgetItemText(List, 0), u"GP0");
    EXPECT_EQ(GetGadgetItemData(List, 1), 77);
}

TEST_F(Facade, EditableComboTakesTheCaretWhereItIsPut) {
    const int combo = 9005;
    ASSERT_EQ(CreateGadget(GadgetKind::Combo, combo, Win, 120, 10, 180, 28, u"",
                           GadgetEditable),
              combo);
    SetGadgetText(combo, u"PRINT X");
    SetTextSelection(combo, 7, 7); // after the last character, as a history line is shown
    int start = -1, end = -1;
    GetTextSelection(combo, start, end);
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, 7);
    // An end of -1 reaches to the end of the text, so the selection of these 7 characters reads
    // back as 0 to 7.
    SetTextSelection(combo, 0, -1);
    GetTextSelection(combo, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 7);
    FreeGadget(combo);
}

TEST_F(Facade, CodeEditorKeepsStylesMarkersAndNotifies) {
    std::vector<EditorNotification> notes;
    SetEditorCallback(Editor, [&notes](int, const EditorNotification& n) { notes.push_back(n); });
    SciSetText(Editor, "PRINT 1\nPRINT 2\n");
    // Nothing is pumped between the change and this check, so the notice has to arrive while
    // SciSetText runs. Two line ends add two lines to the one an empty text has, hence LinesAdded
    // 2 and a line count of 3.
    bool sawInsert = false;
    for (const auto& n : notes)
        sawInsert |= n.Code == EditorNote::Modified && (n.ModificationType & SciModInsertText) &&
                     n.LinesAdded == 2;
    EXPECT_TRUE(sawInsert);
    EXPECT_EQ(SciGetLineCount(Editor), 3);
    SciStartStyling(Editor, 0);
    SciSetStyling(Editor, 5, 4);
    EXPECT_EQ(SciGetStyleAt(Editor, 2), 4);
    SciMarkerDefine(Editor, 0, SciMarkCircle);
    SciMarkerAdd(Editor, 1, 0);
    SciInsertText(Editor, 0, "REM\n");
    EXPECT_EQ(SciMarkerNext(Editor, 0, 1u), 2); // the marker moved with its line
    SciSetFoldLevel(Editor, 0, SciFoldLevelBase | SciFoldLevelHeaderFlag);
    EXPECT_EQ(SciGetFoldLevel(Editor, 0), SciFoldLevelBase | SciFoldLevelHeaderFlag);
    SciSetIndicatorCurrent(Editor, 8);
    // REM and its line end take 4 bytes, so the 5 bytes from 4 are the word PRINT and position 5
    // is inside it.
    SciIndicatorFillRange(Editor, 4, 5);
    EXPECT_EQ(SciIndicatorValueAt(Editor, 8, 5), 1);
    // Earlier notes are cleared and the caret goes to the end, so the typed x must both bring its
    // own CharAdded note and be the last character.
    notes.clear();
    SetActiveGadget(Editor);
    SciGotoPos(Editor, SciGetLength(Editor));
    SimulateTyping(Editor, u"x");
    bool sawChar = false;
    for (const auto& n : notes)
        sawChar |= n.Code == EditorNote::CharAdded && n.Character == 'x';
    EXPECT_TRUE(sawChar);
    EXPECT_EQ(SciGetText(Editor).back(), 'x');
}

TEST_F(Facade, TimersShortcutsMenusAndCloseRequests) {
    FlushEvents();
    AddWindowTimer(Win, 1, 30);
    WindowEvent tick = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Timer; });
    EXPECT_EQ(tick.Timer, 1);
    EXPECT_EQ(tick.Window, Win);
    RemoveWindowTimer(Win, 1);

    // A shortcut comes back as a Menu event carrying the number given here, so a handler needs no
    // separate path for keys.
    AddKeyboardShortcut(Win, KeyShift | KeyF5, 143);
    EXPECT_TRUE(SimulateKeyPress(Win, KeyShift | KeyF5));
    WindowEvent menu = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Menu; });
    EXPECT_EQ(menu.MenuId, 143);

    ASSERT_TRUE(CreateMenu(950, Win));
    MenuTitle(950, u"&View");
    MenuItem(950, 106, u"&Console\tCtrl+K");
    SetMenuItemState(950, 106, true);
    EXPECT_TRUE(GetMenuItemState(950, 106));
    DisableMenuItem(950, 106, true);
    EXPECT_TRUE(IsMenuItemDisabled(950, 106));
    EXPECT_EQ(GetMenuItemText(950, 106), u"&Console\tCtrl+K");
    // Filled at once where the bar shows.
    bool filled = false;
    ASSERT_TRUE(CreateMenuLater(950, Win, [&] {
        MenuTitle(950, u"&File");
        MenuItem(950, 107, u"&New");
        filled = true;
    }));
    EXPECT_TRUE(filled);
    EXPECT_TRUE(HasMenuItem(950, 107));

    // A close request only asks: the window stays up and visible until the program calls
    // CloseWindow itself.
    SimulateCloseRequest(Win);
    WindowEvent close = WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::Close; });
    EXPECT_EQ(close.Window, Win);
    // The toolkit's own handling of the request came before its event: a window it closed
    // is gone by now. A short pump lets a late one show too.
    PumpEvents(50, {});
    EXPECT_TRUE(WindowExists(Win));
    EXPECT_TRUE(IsWindowVisible(Win));
}

TEST_F(Facade, ScreenshotIsNotBlank) {
    Image picture = MakeImage(100, 100, 0xFF0000);
    SetGadgetImage(Canvas, picture);
    AddGadgetItem(List, -1, u"row");
    // The canvas lies at (10, 210) and is 100 by 100, so (60, 260) is its middle. The wait's
    // result goes unchecked because the same pixel is compared again below.
    PumpEventsUntil([] { return ImagePixel(CaptureWindowImage(Win), 60, 260) == 0xFF0000u; }, {});
    Image shot = CaptureWindowImage(Win);
    ASSERT_EQ(shot.Width, WindowWidth(Win));
    ASSERT_GT(shot.Height, 0);
    std::set<uint32_t> colours(shot.Pixels.begin(), shot.Pixels.end());
    EXPECT_GT(colours.size(), 3u);
    // The canvas shows its picture where it lies.
    EXPECT_EQ(ImagePixel(shot, 60, 260), 0xFF0000u);
}

TEST(FacadeWeb, WebViewShowsHtmlAndRefusesOtherPages) {
    ASSERT_EQ(OpenWindow(Win + 1, 80, 80, 400, 300, u"Web", WindowTitleBar), Win + 1);
    ASSERT_EQ(CreateGadget(GadgetKind::WebView, 9010, Win + 1, 0, 0, 400, 300), 9010);
    SetWebViewHtml(9010, u"<html><head></head><body><a id=l href='http://192.168.1.50/x'>x</a>"
                         u"</body></html>");
    EXPECT_EQ(GetGadgetText(9010).substr(0, 6), u"<html>");
    // The page is shown (its link drawn) before a link in it is followed.
    PumpEventsUntil([] { return Colours(Win + 1) > 1; }, {});
    // Events from loading the page are dropped first, so the one awaited below comes from the
    // simulated link.
    FlushEvents();
    EXPECT_TRUE(SimulateWebNavigation(9010, u"http://192.168.1.50/x"));
    WindowEvent e =
        WaitFor([](const WindowEvent& ev) { return ev.Kind == EventKind::WebNavigate; });
    EXPECT_EQ(e.Gadget, 9010);
    EXPECT_EQ(e.Data, u"http://192.168.1.50/x");
    CloseWindow(Win + 1);
}
