// The Display window's picture as the touch screen on the real toolkit: the left button
// pressed on the picture through the X server gives TOUCH(X) and TOUCH(Y) in panel pixels,
// raises the GUI INTERRUPT routines once per press and release, and GUI TEST TOUCH paints
// a dot where the picture was touched.
#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/images.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/ui.h"
#include "editor_window.h"
#include "x11_helpers.h"

#include <gtest/gtest.h>


using namespace tav;

namespace {

// Pumps events and polls the touch (as timer 1 does) until done() or ms pass.
template <typename Done> bool PollUntil(Done done, int ms = kGenerousWaitMs) {
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) {
        WaitWindowEvent(10);
        PollDisplayTouch();
        if (done())
            return true;
    }
    return false;
}

double Eval(std::u16string_view expression) {
    ClearError();
    return EvaluateNumberText(expression);
}

// The Display window and the graphics state are put back even when a check stops the test
// half way, so the next test can open its own Display window.
class DisplayTouchGui : public ::testing::Test {
protected:
    // The pointer where a new X server has it (with no window manager the keyboard and the
    // activation follow it), not where an earlier test's click left it.
    void SetUp() override { CentrePointer(); }
    void TearDown() override {
        ResetGraphicsState();
        DisplayWindowShown = 0;
        CloseWindow(WindowDisplay);
        WaitWindowEvent(10);
        FlushEvents();
    }
};

TEST_F(DisplayTouchGui, PressingThePictureTouchesThePanel) {
    ASSERT_EQ(OpenWindow(WindowDisplay, 250, 150, 560, 70, u"Tavrino - Display",
                         WindowTitleBar | WindowSystemMenu | WindowInvisible),
              WindowDisplay);
    CreateGadget(GadgetKind::ImageView, GadgetDisplayImage, WindowDisplay, 8, 62, 1, 1);
    PanelCount = 0;
    SetLcdPanel(u"ST7735S", u"LANDSCAPE"); // 160 x 80 at zoom 4
    ResetGraphicsState();
    ShowDisplayWindow(1);
    ActivateWindow(WindowDisplay);
    ClearError();
    CmdGui(u"TEST TOUCH");
    ASSERT_EQ(ErrorPending, 0);
    GuiDownSub = u"DOWN";
    GuiUpSub = u"UP";
    GuiDownPending = GuiUpPending = 0;
    ASSERT_TRUE(PollUntil([] { return GetActiveWindow() == WindowDisplay; }))
        << "the Display window never became active";
    const UiRect image = GadgetScreenRect(GadgetDisplayImage);
    ASSERT_EQ(image.Width, 640);

    // Panel pixel (40, 20): the middle of its 4 x 4 block on the screen.
    const int x = image.X + 40 * 4 + 2, y = image.Y + 20 * 4 + 2;
    ASSERT_TRUE(MouseButtonAt(x, y, true)) << "no X display with the XTEST extension";
    EXPECT_TRUE(PollUntil([] { return TouchX >= 0; }));
    EXPECT_EQ(Eval(u"TOUCH(X)"), 40);
    EXPECT_EQ(Eval(u"TOUCH(Y)"), 20);
    EXPECT_EQ(GuiDownPending, 1);
    EXPECT_EQ(GuiUpPending, 0);
    const Image *panel = FindImage(ImageDisplayPanel);
    EXPECT_EQ(panel->Pixels[20 * 160 + 40], 0xFFFFFFu);
    EXPECT_EQ(panel->Pixels[19 * 160 + 39], 0xFFFFFFu);
    EXPECT_EQ(panel->Pixels[23 * 160 + 40], 0u);

    // Held: no second down interrupt. Let go: -1 and one up interrupt.
    GuiDownPending = 0;
    int polls = 0;
    PollUntil([&polls] { return ++polls > 20; }); // the held touch seen 20 times over
    EXPECT_EQ(GuiDownPending, 0);
    ASSERT_TRUE(MouseButtonAt(x, y, false));
    EXPECT_TRUE(PollUntil([] { return TouchX < 0; }));
    EXPECT_EQ(Eval(u"TOUCH(Y)"), -1);
    EXPECT_EQ(GuiUpPending, 1);

    // The Display window shows the dot once it refreshes.
    RefreshDisplayWindow();
    const Image shown = GetGadgetImage(GadgetDisplayImage);
    ASSERT_EQ(shown.Width, 640);
    EXPECT_EQ(shown.Pixels[size_t((20 * 4 + 2) * 640 + 40 * 4 + 2)] & 0xFFFFFFu, 0xFFFFFFu);
}

} // namespace
