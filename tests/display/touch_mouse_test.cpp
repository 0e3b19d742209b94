// The Display window's mouse on the headless toolkit: held left button as the touch screen
// (TOUCH position, one down and one up interrupt per press, GUI TEST TOUCH dots), and the
// mouse position and buttons for MOUSE.
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/images.h"
#include "interpreter/interrupt_sources.h"
#include "platform/ui/headless/headless_ui.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

struct TouchAndMouse : ::testing::Test {
    UiRect image;
    void SetUp() override {
        HeadlessResetUi();
        ASSERT_EQ(OpenWindow(WindowDisplay, 100, 100, 560, 70, u"Tavrino - Display", 0),
                  WindowDisplay);
        CreateGadget(GadgetKind::ImageView, GadgetDisplayImage, WindowDisplay, 8, 62, 1, 1);
        ASSERT_EQ(OpenWindow(WindowMain, 0, 0, 400, 300, u"Tavrino", 0), WindowMain);
        PanelCount = 0;
        SetLcdPanel(u"ILI9341", u"LANDSCAPE"); // zoom 2
        ResetGraphicsState();
        ShowDisplayWindow(1);
        image = GadgetScreenRect(GadgetDisplayImage);
        ActivateWindow(WindowDisplay);
        TouchDown = 0;
        TouchX = TouchY = -1;
        DisplayMouseButtons = 0;
        GuiDownSub = u"DOWN";
        GuiUpSub = u"UP";
        MouseInterruptSub = u"CLICK";
        GuiDownPending = GuiUpPending = MouseInterruptPending = 0;
    }
    void TearDown() override {
        ResetGraphicsState();
        MouseInterruptSub.clear();
        MouseInterruptPending = 0;
        DisplayWindowShown = 0;
        HeadlessResetUi();
    }
    // The mouse over panel pixel (x, y), inside its 2 x 2 block.
    void MouseAt(int x, int y, bool left, bool right = false, bool middle = false) {
        HeadlessSetMouse(image.X + x * 2 + 1, image.Y + y * 2 + 1, left);
        HeadlessSetMouseButtons(left, right, middle);
    }
    void PollTouch() {
        TouchPollDue = 0;
        PollDisplayTouch();
    }
};

TEST_F(TouchAndMouse, HeldButtonIsTheTouchScreen) {
    ASSERT_EQ(image.Width, 640);
    MouseAt(10, 5, true);
    PollTouch();
    EXPECT_EQ(TouchX, 10);
    EXPECT_EQ(TouchY, 5);
    EXPECT_EQ(GuiDownPending, 1);
    GuiDownPending = 0;
    MouseAt(200, 100, true); // held and dragged: no second down interrupt
    PollTouch();
    EXPECT_EQ(TouchX, 200);
    EXPECT_EQ(GuiDownPending, 0);
    EXPECT_EQ(GuiUpPending, 0);
    MouseAt(200, 100, false);
    PollTouch();
    EXPECT_EQ(TouchX, -1);
    EXPECT_EQ(TouchY, -1);
    EXPECT_EQ(GuiUpPending, 1);

    // Not touched: another window active, the button held outside the picture, or polled
    // again within 15 ms.
    GuiDownPending = 0;
    ActivateWindow(WindowMain);
    MouseAt(10, 5, true);
    PollTouch();
    EXPECT_EQ(TouchX, -1);
    ActivateWindow(WindowDisplay);
    HeadlessSetMouse(image.X - 1, image.Y + 4, true);
    PollTouch();
    EXPECT_EQ(TouchX, -1);
    MouseAt(10, 5, true);
    PollTouch();
    MouseAt(20, 5, true);
    PollDisplayTouch();
    EXPECT_EQ(TouchX, 10);
}

TEST_F(TouchAndMouse, TouchTestPaintsDotsUntilTheNextRun) {
    ClearError();
    CmdGui(u"TEST TOUCH");
    ASSERT_EQ(ErrorPending, 0);
    const Image *panel = FindImage(ImageDisplayPanel);
    MouseAt(50, 60, true);
    PollTouch();
    EXPECT_EQ(panel->Pixels[60 * 320 + 50], 0xFFFFFFu);
    EXPECT_EQ(panel->Pixels[59 * 320 + 49], 0xFFFFFFu);
    EXPECT_EQ(panel->Pixels[62 * 320 + 50], 0u);
    ResetGraphicsState();
    EXPECT_EQ(TouchTestMode, 0);
    MouseAt(100, 100, true);
    PollTouch();
    EXPECT_EQ(panel->Pixels[100 * 320 + 100], 0u);
}

TEST_F(TouchAndMouse, MousePositionAndButtons) {
    MouseAt(30, 40, false, true);
    PollDisplayMouse();
    EXPECT_EQ(DisplayMouseX, 30);
    EXPECT_EQ(DisplayMouseY, 40);
    EXPECT_EQ(DisplayMouseButtons, 2);
    EXPECT_EQ(MouseInterruptPending, 0); // the right button is no touch and no click
    PollTouch();
    EXPECT_EQ(TouchX, -1);
    MouseAt(31, 41, true, false, true);
    PollDisplayMouse();
    EXPECT_EQ(DisplayMouseButtons, 5);
    EXPECT_EQ(MouseInterruptPending, 1);
    // Another window active: the position follows, the buttons read 0.
    ActivateWindow(WindowMain);
    MouseAt(32, 42, true);
    PollDisplayMouse();
    EXPECT_EQ(DisplayMouseX, 32);
    EXPECT_EQ(DisplayMouseButtons, 0);
    // Outside the picture: the position stays.
    ActivateWindow(WindowDisplay);
    HeadlessSetMouse(image.X + image.Width, image.Y, false);
    PollDisplayMouse();
    EXPECT_EQ(DisplayMouseX, 32);
    EXPECT_EQ(DisplayMouseY, 42);
}

} // namespace
} // namespace tav
