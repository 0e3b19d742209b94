// The Display window on the real toolkit: the panel picture drawn by the drawing statements,
// zoomed, centred and darkened by the backlight, as the screen shows it.
#include "core/clock.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "interpreter/expression.h"
#include "platform/ui/ui.h"

#include "editor_window.h"
#include "gui_fixture.h"

using namespace tav;

namespace {

void Draw(std::u16string_view keyword, std::u16string_view rest) {
    ClearError();
    CmdGraphics(keyword, rest);
    ASSERT_EQ(ErrorPending, 0) << TextToUtf8(ErrorMessage);
}

// Placed away from the other GUI tests' windows: they share one X server, whose screen may
// still show an earlier window where a new one has not painted yet.
class DisplayWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        BuildFontGlyphs();
        ASSERT_EQ(OpenWindow(WindowDisplay, 600, 600, 560, 70, u"Tavrino - Display",
                             WindowTitleBar | WindowSystemMenu | WindowInvisible),
                  WindowDisplay);
        CreateGadget(GadgetKind::Label, GadgetDisplayPanelLabel, WindowDisplay, 8, 12, 40, 18, u"Panel");
        CreateGadget(GadgetKind::Combo, GadgetDisplayPanel, WindowDisplay, 50, 8, 130, 24);
        AddGadgetItem(GadgetDisplayPanel, -1, u"(none)");
        for (int i = 0; i < PanelTableCount; ++i)
            AddGadgetItem(GadgetDisplayPanel, -1, PanelTableName(i));
        CreateGadget(GadgetKind::Combo, GadgetDisplayOrientation, WindowDisplay, 186, 8, 110, 24);
        for (const char16_t* o : {u"LANDSCAPE", u"PORTRAIT", u"RLANDSCAPE", u"RPORTRAIT"})
            AddGadgetItem(GadgetDisplayOrientation, -1, o);
        CreateGadget(GadgetKind::Label, GadgetDisplayInfo, WindowDisplay, 8, 38, 404, 18);
        CreateGadget(GadgetKind::ImageView, GadgetDisplayImage, WindowDisplay, 8, 62, 1, 1);
        ForeColour = 0xFFFFFF;
        BackColour = 0;
        Backlight = 100;
        PanelCount = 0;
    }
    void TearDown() override {
        DisplayWindowShown = 0;
        Backlight = 100;
        CloseWindow(WindowDisplay);
        PumpEvents(50, {}); // the close reaches the toolkit before the next test's window
        FlushEvents();
    }
};

} // namespace

TEST_F(DisplayWindowGui, ShowsTheZoomedPanelCentred) {
    SetLcdPanel(u"ST7735S", u"LANDSCAPE"); // 160 x 80 at zoom 4
    Draw(u"CLS", u"RGB(BLUE)");
    Draw(u"BOX", u"10, 10, 20, 10, 1, RGB(RED), RGB(YELLOW)");
    Draw(u"TEXT", u"80, 40, \"Hi\", \"CM\", 2, 1, RGB(WHITE), -1");
    ShowDisplayWindow(1);
    const int left = (656 - 640) / 2, top = 62;
    // Laid out at its size and drawn on the screen: the blue corner, the red box edge.
    PumpEventsUntil([left, top] {
        if (WindowWidth(WindowDisplay) != 656 || WindowHeight(WindowDisplay) != 390)
            return false;
        const Image shot = CaptureWindowImage(WindowDisplay);
        return shot.Width >= 656 && shot.Height >= 390 &&
               (ImagePixel(shot, left + 2, top + 2) & 0xFFFFFF) == 0x0000FFu &&
               (ImagePixel(shot, left + 42, top + 42) & 0xFFFFFF) == 0xFF0000u;
    }, {});
    EXPECT_EQ(DisplayChanged, 0);
    EXPECT_EQ(WindowWidth(WindowDisplay), 656);
    EXPECT_EQ(WindowHeight(WindowDisplay), 390);
    const Image shot = CaptureWindowImage(WindowDisplay);
    SaveScreenshot(shot, "display_window");
    ASSERT_GE(shot.Width, 656);
    ASSERT_GE(shot.Height, 390);
    auto at = [&](int px, int py) { // a panel pixel, sampled in the middle of its 4 x 4 block
        return shot.Pixels[size_t((top + py * 4 + 2) * shot.Width + left + px * 4 + 2)] & 0xFFFFFF;
    };
    EXPECT_EQ(at(0, 0), 0x0000FFu);
    EXPECT_EQ(at(10, 10), 0xFF0000u);
    EXPECT_EQ(at(15, 15), 0xFFFF00u);
    EXPECT_EQ(at(29, 19), 0xFF0000u);
    EXPECT_EQ(at(30, 20), 0x0000FFu);
    // The text's ink is white and lies inside its centred box (68..91 x 30..49 for font 2).
    int white = 0;
    for (int py = 30; py < 50; ++py)
        for (int px = 68; px < 92; ++px)
            white += at(px, py) == 0xFFFFFFu;
    EXPECT_GT(white, 20);
    EXPECT_EQ(at(67, 40), 0x0000FFu);

    // The backlight darkens the window's picture, not the panel picture.
    Draw(u"BACKLIGHT", u"0");
    RefreshDisplayWindow();
    const Image dark = GetGadgetImage(GadgetDisplayImage);
    ASSERT_EQ(dark.Width, 640);
    EXPECT_EQ(dark.Pixels[42 * 640 + 42] & 0xFFFFFF, 0u);
    ClearError();
    EXPECT_EQ(EvaluateNumberText(u"PIXEL(10, 10)"), 0xFF0000);
}

// A running program redraws the panel many times: each new picture must reach the screen,
// not only the gadget's record.
TEST_F(DisplayWindowGui, EveryNewPictureReachesTheScreen) {
    SetLcdPanel(u"ST7735S", u"LANDSCAPE");
    ShowDisplayWindow(1);
    const int left = (656 - 640) / 2, top = 62;
    for (const char16_t* colour : {u"RGB(RED)", u"RGB(GREEN)", u"RGB(BLUE)"}) {
        Draw(u"CLS", colour);
        RefreshDisplayWindow();
        const uint32_t want = GetGadgetImage(GadgetDisplayImage).Pixels[0] & 0xFFFFFF;
        PumpEventsUntil([=] {
            const Image shot = CaptureWindowImage(WindowDisplay);
            return shot.Width >= 656 && (ImagePixel(shot, left + 2, top + 2) & 0xFFFFFF) == want;
        }, {});
        const Image shot = CaptureWindowImage(WindowDisplay);
        ASSERT_GE(shot.Width, 656);
        EXPECT_EQ(shot.Pixels[size_t((top + 2) * shot.Width + left + 2)] & 0xFFFFFF, want)
            << TextToUtf8(colour);
    }
}
