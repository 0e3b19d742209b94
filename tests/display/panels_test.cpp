/*
 * Checks how choosing an LCD panel sets size, zoom and picture, how a list of CS pins makes
 * several panels, and how the Display window shows them. SetLcdPanel fills the display globals and
 * the panel image; SyncSelectedPanel then swaps pictures by pin level, and RefreshDisplayWindow
 * builds the zoomed view when DisplayChanged is set. The window tests add gadgets on top of the
 * panel fixture. The last test follows the panel choice into the settings and back.
 */
#include "core/ids.h"
#include "core/parse_state.h"
#include "display/display.h"
#include "display/images.h"
#include "platform/ui/ui.h"
#include "shell/settings.h"
#include "support/dialog_guard.h"

#include <gtest/gtest.h>

namespace tav {
namespace {

// Every test starts without a panel, without CS pins and at full backlight, as all of these are
// globals that earlier tests may have changed.
struct Panels : ::testing::Test {
    void SetUp() override {
        PanelCount = 0;
        Backlight = 100;
        SetLcdPanel(u"", u"LANDSCAPE");
        ClearError();
    }
};

TEST_F(Panels, TableSizesOrientationAndZoom) {
    // Orientation words may be short and in either case, and an empty one means LANDSCAPE; word
    // holds the full form that must be kept. The zoom shrinks as panels grow: 4 for 160 x 80, 2
    // for 320 x 240 and 1 for 800 x 480.
    struct Case {
        const char16_t* name;
        const char16_t* orientation;
        int64_t w, h;
        int zoom, mono;
        const char16_t* word;
    } cases[] = {
        {u"ST7735S", u"", 160, 80, 4, 0, u"LANDSCAPE"},
        {u"st7735", u"l", 160, 128, 4, 0, u"LANDSCAPE"},
        {u"ILI9341", u"PORTRAIT", 240, 320, 2, 0, u"PORTRAIT"},
        {u"ILI9341", u"RPORTRAIT", 240, 320, 2, 0, u"RPORTRAIT"},
        {u"ILI9341", u"port", 240, 320, 2, 0, u"PORTRAIT"},
        {u"ILI9341", u"RL", 320, 240, 2, 0, u"RLANDSCAPE"},
        {u"SSD1963_5", u"LANDSCAPE", 800, 480, 1, 0, u"LANDSCAPE"},
        {u"SSD1306I2C", u"", 128, 64, 4, 1, u"LANDSCAPE"},
        {u"SSD1306I2C32", u"", 128, 32, 4, 1, u"LANDSCAPE"},
        {u"VGA_1", u"", 640, 480, 1, 1, u"LANDSCAPE"},
        {u"N5110", u"", 84, 48, 4, 1, u"LANDSCAPE"},
    };
    for (const Case& c : cases) {
        SetLcdPanel(c.name, c.orientation);
        EXPECT_EQ(DisplayWidth, c.w) << TextToUtf8(c.name);
        EXPECT_EQ(DisplayHeight, c.h) << TextToUtf8(c.name);
        EXPECT_EQ(DisplayZoom, c.zoom) << TextToUtf8(c.name);
        EXPECT_EQ(DisplayMonochrome, c.mono) << TextToUtf8(c.name);
        EXPECT_EQ(PanelOrientation, Text(c.word));
        const Image* panel = FindImage(ImageDisplayPanel);
        // The picture is used right below, so a missing one has to end the test here.
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Width, c.w);
        EXPECT_EQ(panel->Height, c.h);
    }
    EXPECT_EQ(PanelTableName(0), u"ILI9341");
    EXPECT_EQ(PanelTableName(25), u"VGA_5");
    // Indexes 0 to 25 are in the table; one past the end gives an empty name instead of reading
    // beyond it.
    EXPECT_EQ(PanelTableName(26), u"");
    const std::vector<Text> names = PanelTableNames();
    ASSERT_EQ(int(names.size()), PanelTableCount);
    for (int i = 0; i < PanelTableCount; ++i)
        EXPECT_EQ(names[size_t(i)], PanelTableName(i)) << i;
}

TEST_F(Panels, UnknownOrEmptyNameLeavesNoPanel) {
    // A working panel is set first, so the empty size and name below can come only from the failed
    // choice.
    SetLcdPanel(u"ILI9341", u"");
    // Cleared so that the 1 below is known to come from the unknown name.
    DisplayChanged = 0;
    SetLcdPanel(u"ST7735X", u"");
    EXPECT_EQ(DisplayWidth, 0);
    EXPECT_EQ(PanelName, u"");
    EXPECT_EQ(DisplayChanged, 1);
    EXPECT_EQ(PanelInTable(u"ST7735"), 1);
    // The whole name must match: ST773 is the start of a known name and is still refused.
    EXPECT_EQ(PanelInTable(u"ST773"), 0);
    EXPECT_EQ(PanelInTable(u"SSD1306I2C3"), 0);
}

TEST_F(Panels, CsPinLists) {
    SetLcdPanel(u"ILI9341", u"");
    // Spaces and a small t are accepted, and GP may be left out. The T marks the panel with touch,
    // counted from 0, and the text is stored in a tidy form.
    SetDisplayCsPins(u"20, 21t ,22");
    EXPECT_EQ(PanelCount, 3);
    EXPECT_EQ(TouchPanelIndex, 1);
    EXPECT_EQ(LcdCsPinsText, u"20,21T,22");
    EXPECT_EQ(PanelCsPins[2], 22);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ImageExists(PanelImages[i]));
    // Refused lists change nothing, and each is told in a dialog.
    std::vector<Text> dialogs;
    test::CloseDialogsNoting(dialogs);
    // Each list breaks one rule: a lone pin, a pin number that is too high, a leading zero, a
    // stray letter, nine entries and an empty entry.
    for (const char16_t* bad : {u"GP20", u"GP20,GP30", u"GP07,GP8", u"GP7A,GP8", u"1,2,3,4,5,6,7,8,9",
                                u"GP1,,GP2"}) {
        // Emptied for each list, so the count of 1 belongs to this call alone.
        dialogs.clear();
        SetDisplayCsPins(bad);
        EXPECT_EQ(PanelCount, 3) << TextToUtf8(bad);
        EXPECT_EQ(dialogs.size(), 1u) << TextToUtf8(bad);
    }
    // Puts the usual guard back in place of the handler that was given the local list, which ends
    // with this test.
    test::InstallDialogGuard();
    SetDisplayCsPins(u"");
    EXPECT_EQ(PanelCount, 0);
    // An empty list is allowed and sets the panel count and the picture numbers back to 0.
    EXPECT_EQ(PanelImages[0], 0);
}

TEST_F(Panels, CsPinSelectionSwapsPictures) {
    SetLcdPanel(u"ST7735S", u"");
    // Static because the lambda captures nothing; it is indexed by pin number, 0 to 29.
    static int low[30];
    PanelCsPinIsLowOutput = [](int gp) { return low[gp]; };
    SetDisplayCsPins(u"GP20,GP21");
    low[20] = 1;
    SyncSelectedPanel();
    // The mask has one bit per panel in list order, so GP20 is bit 0 and GP21 is bit 1, which
    // gives 2.
    EXPECT_EQ(SelectedPanelMask, 1u);
    FindImage(ImageDisplayPanel)->Pixels[0] = 0xFF0000;
    low[20] = 0;
    low[21] = 1;
    // On a change of selection the working picture goes to the old panel's store and the new
    // panel's picture takes its place. The red pixel is therefore found in the first store, and
    // the second panel is still black.
    SyncSelectedPanel();
    EXPECT_EQ(SelectedPanelMask, 2u);
    EXPECT_EQ(FindImage(PanelImages[0])->Pixels[0], 0xFF0000u);
    EXPECT_EQ(FindImage(ImageDisplayPanel)->Pixels[0], 0u);
    // At zoom 4 a panel is 640 wide with a gap of 8, so the second one covers 648 to 1287 and x =
    // 1296 lies beyond it.
    int x = 2 * (160 * 4 + 8), y = 10;
    TouchPanelIndex = 1;
    EXPECT_EQ(MapPointToTouchPanel(x, y), 0);
    x = 160 * 4 + 8 + 5;
    y = 20;
    EXPECT_EQ(MapPointToTouchPanel(x, y), 1);
    // The point is changed in place to its distance from the panel's corner, still in zoomed
    // pixels: 653 - 648 = 5 and 20 - 18 = 2.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 2);
    low[21] = 0;
    // The hook is global, so it is removed before other tests change panels.
    PanelCsPinIsLowOutput = nullptr;
    SetDisplayCsPins(u"");
}

TEST_F(Panels, RequireColourDisplay) {
    EXPECT_EQ(RequireColourDisplay(u"CAMERA"), 0);
    EXPECT_EQ(ErrorMessage,
              u"CAMERA needs a display: choose a panel in View > Display, or use OPTION LCDPANEL");
    // Cleared so that the next message is known to come from the monochrome panel.
    ClearError();
    SetLcdPanel(u"SSD1306SPI", u"");
    EXPECT_EQ(RequireColourDisplay(u"CAMERA"), 0);
    EXPECT_EQ(ErrorMessage,
              u"CAMERA needs a colour display (RGB565 or better), not a monochrome panel");
    ClearError();
    SetLcdPanel(u"ILI9341", u"");
    EXPECT_EQ(RequireColourDisplay(u"CAMERA"), 1);
}

// The Display window on the headless toolkit: zoom, backlight, centring and sizes.
struct DisplayWindowTest : Panels {
    void SetUp() override {
        Panels::SetUp();
        // The window outlives a test, so its gadgets are made once and later tests show the same
        // ones again.
        if (!WindowExists(WindowDisplay)) {
            OpenWindow(WindowDisplay, 0, 0, 560, 70, u"Tavrino - Display", WindowInvisible);
            CreateGadget(GadgetKind::Combo, GadgetDisplayPanel, GadgetParent(WindowDisplay), 50, 8, 130, 24);
            // "(none)" takes item 0, so the panel at table index i is item i + 1 in this list.
            AddGadgetItem(GadgetDisplayPanel, -1, u"(none)");
            for (int i = 0; i < PanelTableCount; ++i)
                AddGadgetItem(GadgetDisplayPanel, -1, PanelTableName(i));
            CreateGadget(GadgetKind::Combo, GadgetDisplayOrientation, GadgetParent(WindowDisplay), 186, 8, 110, 24);
            for (const char16_t* o : {u"LANDSCAPE", u"PORTRAIT", u"RLANDSCAPE", u"RPORTRAIT"})
                AddGadgetItem(GadgetDisplayOrientation, -1, o);
            CreateGadget(GadgetKind::Label, GadgetDisplayInfo, GadgetParent(WindowDisplay), 8, 38, 404, 18);
            CreateGadget(GadgetKind::ImageView, GadgetDisplayImage, GadgetParent(WindowDisplay), 8, 62, 1, 1);
        }
        ShowDisplayWindow(1);
    }
};

TEST_F(DisplayWindowTest, RefreshZoomsCentresAndDarkens) {
    SetLcdPanel(u"SSD1306SPI", u"");
    EXPECT_EQ(GetGadgetText(GadgetDisplayInfo), u"SSD1306SPI  128 x 64  (monochrome)   shown x4");
    // Item 14 is table index 13, because "(none)" comes first.
    EXPECT_EQ(GetGadgetState(GadgetDisplayPanel), 14);
    FindImage(ImageDisplayPanel)->Pixels[1] = 0xFFFFFF;
    RefreshDisplayWindow();
    EXPECT_EQ(DisplayChanged, 0);
    EXPECT_EQ(WindowWidth(WindowDisplay), 560);
    // The picture takes 64 x 4 rows and the rest of the window 70. Its width of 512 is less than
    // the window's 560, so it is centred at (560 - 512) / 2 = 24.
    EXPECT_EQ(WindowHeight(WindowDisplay), 64 * 4 + 70);
    EXPECT_EQ(GadgetX(GadgetDisplayImage), 24);
    Image shown = GetGadgetImage(GadgetDisplayImage);
    ASSERT_EQ(shown.Width, 512);
    // At zoom 4 panel pixel 1 covers columns 4 to 7 and rows 0 to 3; column 8 already belongs to
    // the next, black pixel.
    EXPECT_EQ(shown.Pixels[3 * 512 + 7], 0xFFFFFFu);
    EXPECT_EQ(shown.Pixels[3 * 512 + 8], 0u);
    // Nothing is rebuilt until the display changes.
    Backlight = 50;
    RefreshDisplayWindow();
    EXPECT_EQ(GetGadgetImage(GadgetDisplayImage).Pixels[7], 0xFFFFFFu);
    DisplayChanged = 1;
    RefreshDisplayWindow();
    // Half of 255 rounds up to 128, which is 0x80. The dimming is applied to the shown copy, and
    // the panel's own picture keeps full white.
    EXPECT_EQ(GetGadgetImage(GadgetDisplayImage).Pixels[7], 0x808080u);
    EXPECT_EQ(FindImage(ImageDisplayPanel)->Pixels[1], 0xFFFFFFu);
    Backlight = 100;
}

TEST_F(DisplayWindowTest, LargePanelAndHiddenWindow) {
    SetLcdPanel(u"SSD1963_5", u"");
    RefreshDisplayWindow();
    // The window grows to the picture's 800 pixels plus 16, and its height is 480 + 70.
    EXPECT_EQ(WindowWidth(WindowDisplay), 816);
    EXPECT_EQ(WindowHeight(WindowDisplay), 550);
    ShowDisplayWindow(0);
    DisplayChanged = 1;
    RefreshDisplayWindow();
    // A hidden window isn't rebuilt and the flag stays set, so the change isn't lost; showing the
    // window again handles it and clears the flag.
    EXPECT_EQ(DisplayChanged, 1);
    SetLcdPanel(u"", u"");
    ShowDisplayWindow(1);
    EXPECT_EQ(DisplayChanged, 0);
    EXPECT_EQ(WindowHeight(WindowDisplay), 64);
    EXPECT_EQ(GetGadgetText(GadgetDisplayInfo), u"No panel: choose one here or use OPTION LCDPANEL");
}

TEST_F(DisplayWindowTest, SeveralPanelsSideBySide) {
    SetLcdPanel(u"ILI9341", u"");
    SetDisplayCsPins(u"GP1,GP2,GP3,GP4T");
    RefreshDisplayWindow();
    // One ILI9341 is shown at zoom 2, but four side by side drop to 1.
    EXPECT_EQ(DisplayZoom, 1);
    const Image shown = GetGadgetImage(GadgetDisplayImage);
    // Four panels of 320 and three gaps of 8 make 1304. The height is 240 plus 18 rows above the
    // panels, where the grey of pixel 0 comes from.
    EXPECT_EQ(shown.Width, 1304);
    EXPECT_EQ(shown.Height, 258);
    EXPECT_EQ(shown.Pixels[0], 0x3C3C3Cu);
    EXPECT_EQ(WindowHeight(WindowDisplay), 240 + 88);
    SetDisplayCsPins(u"");
}

} // namespace
} // namespace tav

namespace tav {
namespace {

// TakeDisplaySettings copies the settings into the display globals, and SetLcdPanel writes each
// later choice back, with a short orientation such as L stored as the full word. The closing call
// leaves no panel, so the choice doesn't stay behind in the shared settings.
TEST(DisplaySettings, KeptPanelComesFromAndGoesBackToTheSettings) {
    Settings.Board.PanelName = u"ST7735S";
    Settings.Board.PanelOrientation = u"PORTRAIT";
    Settings.Board.LcdCsPinsText = u"";
    TakeDisplaySettings();
    EXPECT_EQ(PanelName, u"ST7735S");
    EXPECT_EQ(PanelOrientation, u"PORTRAIT");
    SetLcdPanel(u"ILI9341", u"L");
    EXPECT_EQ(Settings.Board.PanelName, u"ILI9341");
    EXPECT_EQ(Settings.Board.PanelOrientation, u"LANDSCAPE");
    SetLcdPanel(u"", u"LANDSCAPE");
    EXPECT_EQ(Settings.Board.PanelName, u"");
}

} // namespace
} // namespace tav
