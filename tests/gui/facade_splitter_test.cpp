// Splitters on the real wx back end: the panes show their gadgets and keep the divider the
// program sets.
#include "core/clock.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <set>

#include "editor_window.h"
#include "x11_helpers.h"

using namespace tav;

namespace {

constexpr int Win = 910; // numbers far from the program's own windows and gadgets
constexpr int Left = 9101, Right = 9102, Label = 9103, Button = 9104, Split = 9105;

// How many colours the window's picture has inside a rectangle (window coordinates).
size_t ColoursIn(const Image& shot, int x, int y, int width, int height) {
    std::set<uint32_t> colours;
    for (int py = y; py < y + height && py < shot.Height; ++py)
        for (int px = x; px < x + width && px < shot.Width; ++px)
            colours.insert(ImagePixel(shot, px, py));
    return colours.size();
}

// The button is drawn on the screen where the layout now puts it (its face and edges, not
// the plain pane that was there before): the toolkit has laid the splitter out.
bool ButtonDrawnInPlace() {
    const UiRect at = GadgetScreenRect(Button);
    const std::vector<uint32_t> pixels = ScreenPixels(at.X, at.Y, at.Width, at.Height);
    return std::set<uint32_t>(pixels.begin(), pixels.end()).size() > 2;
}

class Splitter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenWindow(Win, 60, 60, 640, 420, u"Splitter test",
                             WindowTitleBar | WindowSystemMenu | WindowSizeable),
                  Win);
        ASSERT_EQ(CreateGadget(GadgetKind::Container, Left, Win, 0, 0, 300, 200), Left);
        ASSERT_EQ(CreateGadget(GadgetKind::Label, Label, GadgetParent(Win, Left), 10, 10, 200,
                               24, u"Pins in use"),
                  Label);
        ASSERT_EQ(CreateGadget(GadgetKind::Container, Right, Win, 0, 0, 300, 200), Right);
        ASSERT_EQ(CreateGadget(GadgetKind::Button, Button, GadgetParent(Win, Right), 10, 10, 120,
                               40, u"Press"),
                  Button);
    }
    void TearDown() override {
        CloseWindow(Win);
        PumpEvents(50, {}); // the close reaches the toolkit before the next test's window
        FlushEvents();
    }
};

} // namespace

TEST_F(Splitter, PanesShowTheirContainersGadgets) {
    ASSERT_EQ(CreateSplitterGadget(Split, GadgetParent(Win), 0, 0, 640, 420, Left, Right,
                                   GadgetVertical),
              Split);
    SetGadgetState(Split, 300);
    PumpEventsUntil([] {
        const Image shot = CaptureWindowImage(Win);
        return GadgetWidth(Left) == 300 && ButtonDrawnInPlace() &&
               ColoursIn(shot, 10, 10, 200, 24) > 1u;
    }, {});
    EXPECT_EQ(GadgetWidth(Left), 300);
    EXPECT_GT(GadgetX(Right), 300);
    EXPECT_TRUE(GadgetWidth(Right) > 300 && GadgetHeight(Right) == GadgetHeight(Left));
    Image shot = CaptureWindowImage(Win);
    ASSERT_EQ(shot.Width, WindowWidth(Win));
    // The label's text and the button's face and edges stand out from the pane's background.
    EXPECT_GT(ColoursIn(shot, 10, 10, 200, 24), 1u);
    const int bx = GadgetX(Right) + 10;
    EXPECT_GT(ColoursIn(shot, bx, 10, 120, 40), 2u);
    EXPECT_NE(ImagePixel(shot, bx + 60, 30), ImagePixel(shot, bx + 200, 200));
}

TEST_F(Splitter, KeepsADividerSetRightAfterAResize) {
    // Laid out as the main window does it: the splitter grows, then the divider is set.
    ASSERT_EQ(CreateSplitterGadget(Split, GadgetParent(Win), 0, 0, 400, 200, Left, Right), Split);
    ResizeGadget(Split, 8, 8, 624, 533);
    SetGadgetState(Split, 533 * 70 / 100);
    EXPECT_EQ(GetGadgetState(Split), 373);
    EXPECT_EQ(GadgetHeight(Left), 373);
    PumpEventsUntil(ButtonDrawnInPlace, {});
    EXPECT_EQ(GetGadgetState(Split), 373);
    EXPECT_EQ(GadgetHeight(Left), 373);
    EXPECT_EQ(GadgetWidth(Left), 624);
    EXPECT_EQ(GadgetHeight(Split), 533);

    // A second resize keeps the first pane's size, as the headless splitter does.
    ResizeGadget(Split, UiKeep, UiKeep, 600, 500);
    SetGadgetState(Split, 120);
    PumpEventsUntil(ButtonDrawnInPlace, {});
    EXPECT_EQ(GetGadgetState(Split), 120);
    EXPECT_EQ(GadgetHeight(Left), 120);
}
