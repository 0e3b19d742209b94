// The shell's windows on the real wx back end: the main window as a first start shows it.
#include "core/clock.h"
#include "core/ids.h"
#include "platform/ui/ui.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/settings.h"
#include "shell/toolbars.h"
#include "shell/windows.h"

#include <algorithm>
#include <set>

#include "editor_window.h"
#include "gui_fixture.h"

using namespace tav;

namespace {

// The top rows of the main window's picture: its menu bar and toolbar.
std::vector<uint32_t> ToolbarPicture() {
    const Image shot = CaptureWindowImage(WindowMain);
    const size_t rows = size_t(std::min(shot.Height, 80));
    return std::vector<uint32_t>(shot.Pixels.begin(),
                                 shot.Pixels.begin() + ptrdiff_t(rows * size_t(shot.Width)));
}

class ShellWindowsGui : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings(Settings);
        ASSERT_TRUE(BuildMainWindow());
        BuildMainMenu();
        BuildMainToolbar();
        CreateStatusBar(0, WindowMain);
        AddStatusBarField(0, 450);
        AddStatusBarField(0, -1);
        StatusBarText(0, 0, u"Type a program or open a .bas file");
        BuildMainWindowGadgets();
        BuildPopupMenus();
        AddWindowShortcuts(WindowMain);
        BuildConsoleWindow();
        BuildToolWindows();
        BuildCodeWindow();
        RestoreWindowPlaces();
        HideWindow(WindowMain, false);
        ArrangeMainWindowAtStart();
        SciSetText(GadgetCodeEditor, "PRINT \"Hello\"\n");
        // The main window and its pop-outs on the screen, the toolbar drawn (Run's green).
        ASSERT_TRUE(PumpEventsUntil([] {
            return CountVisibleWindowsTitled("Tavrino (Ver") > 0 &&
                   CountVisibleWindowsTitled("Tavrino - Pico") > 0 &&
                   CountVisibleWindowsTitled("Tavrino - Command and Breakpoints") > 0 &&
                   std::ranges::any_of(ToolbarPicture(),
                                       [](uint32_t p) { return (p & 0xFFFFFF) == 0x1EA03Cu; });
        }, {}));
    }
    void TearDown() override {
        for (int window = WindowCount - 1; window >= 0; --window)
            CloseWindow(window);
        for (int menu : {PopupEditor, PopupI2cDeviceTypes, PopupConsoleColours})
            FreeMenu(menu);
        PumpEvents(50, {}); // the closes reach the toolkit before the next test's windows
        FlushEvents();
    }
};

} // namespace

TEST_F(ShellWindowsGui, FirstStartShowsTheMainWindowCentredWithPopOuts) {
    EXPECT_EQ(WindowWidth(WindowMain), 1000);
    EXPECT_EQ(WindowHeight(WindowMain), 660);
    const std::vector<UiRect> monitors = MonitorRects();
    ASSERT_FALSE(monitors.empty());
    const UiRect& m = monitors[0];
    // Centred on the screen together with the Pico window beside it (within what the
    // window manager adds for the frames).
    const int right = WindowX(WindowPicoPicture) + WindowOuterWidth(WindowPicoPicture) + 24;
    EXPECT_NEAR((WindowX(WindowMain) + right) / 2, m.X + m.Width / 2, 40);
    EXPECT_EQ(WindowX(WindowPicoPicture), WindowX(WindowMain) + WindowOuterWidth(WindowMain) + 8);
    EXPECT_TRUE(IsWindowVisible(WindowPicoPicture));
    EXPECT_TRUE(IsWindowVisible(WindowCommand));
    EXPECT_FALSE(IsWindowVisible(WindowConsole));
    // The menu bar and toolbar are there, and the dividers' splitter fills the space between
    // toolbar and status bar.
    EXPECT_TRUE(MenuExists(MenuBarMain));
    EXPECT_EQ(GadgetY(GadgetCodeSplitter), ToolBarHeight(ToolbarMain) + 8);
    EXPECT_EQ(GadgetWidth(GadgetCodeSplitter), 1000 - 16);
}

TEST_F(ShellWindowsGui, MainWindowPictureIsNotBlankAndShowsTheToolbar) {
    const Image shot = CaptureWindowImage(WindowMain);
    SaveScreenshot(shot, "shell_main_window");
    if (const char* dir = std::getenv("TAV_SCREENSHOT_DIR")) {
        const std::string cmd = std::string("import -window root ") + dir + "/screen.png";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "no screen picture\n");
    }
    ASSERT_GT(shot.Width, 0);
    ASSERT_GT(shot.Height, 0);
    std::set<uint32_t> colours;
    bool runGreen = false;
    for (int y = 0; y < shot.Height; ++y) {
        for (int x = 0; x < shot.Width; ++x) {
            const uint32_t p = ImagePixel(shot, x, y) & 0xFFFFFF;
            colours.insert(p);
            if (p == 0x1EA03C) // the Run button's triangle
                runGreen = true;
        }
    }
    EXPECT_GT(colours.size(), 20u) << "the window looks blank";
    EXPECT_TRUE(runGreen) << "the toolbar's Run picture is not shown";
}

TEST_F(ShellWindowsGui, BreakBecomesContinueWithoutMovingTheButtonsAfterIt) {
    // The Stop button's picture must stay where it is when Break is relabelled. Break's circle
    // and Stop's square are the two red pictures on the toolbar (faded when disabled): Stop's
    // is the second group of columns holding a plain red pixel (green and blue alike and well
    // below red, which leaves out Pause's orange).
    auto stopColumn = [] {
        const Image shot = CaptureWindowImage(WindowMain);
        auto reddish = [&](int x) {
            for (int y = 0; y < std::min(shot.Height, 80); ++y) {
                const uint32_t p = ImagePixel(shot, x, y);
                const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
                if (r >= 0x90 && r - g >= 0x40 && std::abs(g - b) <= 24)
                    return true;
            }
            return false;
        };
        int groups = 0;
        bool inGroup = false;
        for (int x = 0; x < shot.Width; ++x) {
            const bool red = reddish(x);
            if (red && !inGroup && ++groups == 2)
                return x;
            inGroup = red;
        }
        return -1;
    };
    const int before = stopColumn();
    ASSERT_GE(before, 0);
    // Each change is checked once the toolbar has been drawn anew (Stop's picture changes
    // with its state).
    const std::vector<uint32_t> stopped = ToolbarPicture();
    ApplyRunButtonStates(1, 1);
    PumpEventsUntil([&stopped] { return ToolbarPicture() != stopped; }, {});
    EXPECT_EQ(GetToolBarButtonText(ToolbarMain, MenuIdBreak), u"Continue");
    EXPECT_EQ(stopColumn(), before);
    const std::vector<uint32_t> paused = ToolbarPicture();
    ApplyRunButtonStates(0, 0);
    PumpEventsUntil([&paused] { return ToolbarPicture() != paused; }, {});
    EXPECT_EQ(stopColumn(), before);
}
