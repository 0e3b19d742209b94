#include "windows_fixture.h"

#include <climits>
#include <string>

#include "core/ini_file.h"
#include "shell/settings.h"

namespace tav {
namespace {

using MainWindow = ShellWindowsTest;

TEST_F(MainWindow, FirstStartLaysOutTheDefaultWindow) {
    BuildShellWindows();
    EXPECT_TRUE(IsWindowVisible(WindowMain));
    EXPECT_EQ(WindowWidth(WindowMain), 1000);
    EXPECT_EQ(WindowHeight(WindowMain), 660);
    // Centred on the 1920 x 1080 monitor together with the pop-outs' column beside it
    // (outer size = inner size + frame; 8 pixels between, 24 kept free at the right).
    const int outerW = WindowOuterWidth(WindowMain), outerH = WindowOuterHeight(WindowMain);
    const int picoW = WindowOuterWidth(WindowPicoPicture);
    const int columnH = WindowOuterHeight(WindowPicoPicture) + 30 + 8 +
                        WindowOuterHeight(WindowCommand) + 30;
    EXPECT_EQ(WindowX(WindowMain), (1920 - (outerW + 8 + picoW + 24)) / 2);
    EXPECT_EQ(WindowY(WindowMain), (1080 - std::max(outerH, columnH)) / 2);
    // Splitter 4 fills the client area between toolbar and status bar with 8 pixels spare.
    const int t = ToolBarHeight(ToolbarMain), s = StatusBarHeight(0);
    EXPECT_EQ(GadgetX(GadgetCodeSplitter), 8);
    EXPECT_EQ(GadgetY(GadgetCodeSplitter), t + 8);
    EXPECT_EQ(GadgetWidth(GadgetCodeSplitter), 1000 - 16);
    const int height = 660 - t - s - 16;
    EXPECT_EQ(GadgetHeight(GadgetCodeSplitter), height);
    EXPECT_EQ(GetGadgetState(GadgetCodeSplitter), height * 70 / 100);
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), GadgetWidth(GadgetPanelSplitter) / 2);
    // The editor fills its container below the label.
    EXPECT_EQ(GadgetY(GadgetCodeEditor), 24);
    EXPECT_EQ(GadgetWidth(GadgetCodeEditor), GadgetWidth(GadgetEditorArea));
    EXPECT_EQ(GadgetHeight(GadgetCodeEditor), GadgetHeight(GadgetEditorArea) - 24);
    EXPECT_EQ(GadgetX(GadgetPopOutButton), GadgetWidth(GadgetEditorArea) - 90);
    // Both pop-outs shown beside the main window, never over the editor: the Pico window
    // at its top, the Command window under it, kept on the monitor.
    EXPECT_TRUE(IsWindowVisible(WindowPicoPicture));
    EXPECT_TRUE(IsWindowVisible(WindowCommand));
    EXPECT_EQ(WindowX(WindowPicoPicture), WindowX(WindowMain) + outerW + 8);
    EXPECT_EQ(WindowY(WindowPicoPicture), WindowY(WindowMain));
    EXPECT_EQ(WindowX(WindowCommand),
              std::min(WindowX(WindowMain) + outerW + 8, 1920 - WindowOuterWidth(WindowCommand) - 24));
    EXPECT_EQ(WindowY(WindowCommand),
              WindowY(WindowPicoPicture) + WindowOuterHeight(WindowPicoPicture) + 30 + 8);
    const UiRect editor = GadgetScreenRect(GadgetCodeEditor);
    for (int w : {WindowPicoPicture, WindowCommand})
        EXPECT_TRUE(WindowX(w) >= editor.X + editor.Width ||
                    WindowY(w) >= editor.Y + editor.Height)
            << "window " << w << " covers the editor";
    EXPECT_EQ(Settings.Layout.PicoWindowX, WindowX(WindowPicoPicture));
    // The console stays hidden.
    EXPECT_FALSE(IsWindowVisible(WindowConsole));
    EXPECT_EQ(LastLayoutText, WindowLayoutString());
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowPicoPicture));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdViewPins));
}

TEST_F(MainWindow, RememberedSplitsAreUsedWhenTheyFit) {
    Settings.Layout.StartCodeSplit = 300;
    Settings.Layout.StartPanelSplit = 200;
    BuildShellWindows();
    EXPECT_EQ(GetGadgetState(GadgetCodeSplitter), 300);
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), 200);
    EXPECT_EQ(Settings.Layout.SavedCodeSplit, 300);
    EXPECT_EQ(Settings.Layout.SavedPanelSplit, 200);
}

TEST_F(MainWindow, HidingAndShowingPanelsMovesTheDividers) {
    BuildShellWindows();
    const int codeSplit = GetGadgetState(GadgetCodeSplitter);
    const int width = GadgetWidth(GadgetPanelSplitter);
    SetGadgetState(GadgetPanelSplitter, 300);
    TogglePanel(MenuIdViewPins); // only Variables left: it takes the whole width
    EXPECT_TRUE(IsGadgetHidden(GadgetPinsPanel));
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), 0);
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdViewPins));
    TogglePanel(MenuIdViewVariables); // neither: the editor fills the area
    EXPECT_EQ(GetGadgetState(GadgetCodeSplitter), GadgetHeight(GadgetCodeSplitter));
    EXPECT_EQ(Settings.Layout.SavedCodeSplit, codeSplit);
    TogglePanel(MenuIdViewPins); // only Pins: the editor gets its divider back
    EXPECT_EQ(GetGadgetState(GadgetCodeSplitter), codeSplit);
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), width);
    TogglePanel(MenuIdViewVariables); // both again: the remembered divider returns
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), 300);
    EXPECT_FALSE(IsGadgetHidden(GadgetVariablesPanel));
}

TEST_F(MainWindow, DividerNearAnEdgeGoesTo45PercentOnTheNextLayout) {
    BuildShellWindows();
    const int width = GadgetWidth(GadgetPanelSplitter);
    SetGadgetState(GadgetPanelSplitter, 20); // dragged close to the left edge
    LayoutContainers();                      // the timer's layout leaves it there
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), 20);
    LayoutMainWindow(); // a resize moves it
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), width * 45 / 100);
    EXPECT_EQ(Settings.Layout.SavedPanelSplit, width * 45 / 100);
    // A remembered divider within 40 pixels of an edge is not restored either.
    TogglePanel(MenuIdViewPins);
    Settings.Layout.SavedPanelSplit = width - 10;
    TogglePanel(MenuIdViewPins);
    EXPECT_EQ(GetGadgetState(GadgetPanelSplitter), width * 45 / 100);
}

TEST_F(MainWindow, PopOutOnAnUnpluggedMonitorComesBackOverTheMainWindow) {
    Settings.Layout.PicoWindowX = 2200; // was on a second monitor
    Settings.Layout.PicoWindowY = 100;
    Settings.Layout.BreakWindowX = 100; // on the monitor that is still there
    Settings.Layout.BreakWindowY = 120;
    BuildShellWindows();
    EXPECT_EQ(WindowX(WindowPicoPicture), WindowX(WindowMain) + 1000 - 528 - 30);
    EXPECT_EQ(WindowX(WindowCommand), 100);
    EXPECT_EQ(WindowY(WindowCommand), 120);
}

TEST_F(MainWindow, ATallerWindowGivesTheEditorTheHeightAndPanelsKeepAMinimum) {
    BuildShellWindows();
    const int panels = GadgetHeight(GadgetCodeSplitter) - GetGadgetState(GadgetCodeSplitter);
    const int editor = GadgetHeight(GadgetEditorArea);
    ResizeWindow(WindowMain, UiKeep, UiKeep, 1400, 900);
    LayoutMainWindow();
    EXPECT_EQ(GadgetHeight(GadgetCodeSplitter) - GetGadgetState(GadgetCodeSplitter), panels);
    EXPECT_EQ(GadgetHeight(GadgetEditorArea), editor + 240);
    // Small: the editor gives way first, the panels keep a usable height.
    ResizeWindow(WindowMain, UiKeep, UiKeep, 800, 500);
    LayoutMainWindow();
    EXPECT_GE(GadgetHeight(GadgetCodeSplitter) - GetGadgetState(GadgetCodeSplitter), 110);
    EXPECT_GE(GadgetHeight(GadgetEditorArea), 90);
}

TEST_F(MainWindow, WithoutRoomBesideThePopOutsTakeTheirPlacesOverTheMainWindow) {
    HeadlessSetMonitors({{0, 0, 1280, 800}});
    BuildShellWindows();
    EXPECT_EQ(WindowX(WindowPicoPicture), WindowX(WindowMain) + 1000 - 528 - 30);
    EXPECT_EQ(WindowY(WindowPicoPicture), WindowY(WindowMain) + 90);
    EXPECT_EQ(WindowX(WindowCommand), WindowX(WindowMain) + 30);
    EXPECT_EQ(WindowY(WindowCommand), WindowY(WindowMain) + 660 - 294 - 70);
}

TEST_F(MainWindow, DefaultPlaceOffScreenIsCentredOverTheMainWindow) {
    HeadlessSetMonitors({{0, 0, 1280, 800}}); // no room beside the main window
    BuildShellWindows();
    // The main window hangs off the left edge: the Command window's default place too.
    ResizeWindow(WindowMain, -900, 300, UiKeep, UiKeep);
    HideWindow(WindowCommand, true);
    PlacePopOutWindows(1);
    const int x = WindowX(WindowMain) + (1000 - WindowWidth(WindowCommand)) / 2;
    EXPECT_EQ(WindowX(WindowCommand), x);
    EXPECT_EQ(WindowY(WindowCommand), 300 + (660 - 294) / 2);
}

// A pop-out keeps its remembered place while the point 40 pixels in from the right end of
// its title bar, (x + w - 40, y + 20), lies on the monitor.
TEST_F(MainWindow, APopOutNearTheScreensRightEdgeKeepsItsPlace) {
    struct Case {
        int X;
        bool Kept;
    };
    // The Pico window is 528 wide on a 1600-pixel screen.
    const Case cases[] = {{1600 - 12 - 528, true}, {1600 - 528 + 39, true}, {1600 - 528 + 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        ResetShellWindowState();
        HeadlessSetMonitors({{0, 0, 1600, 1000}});
        Settings.Layout.PicoWindowX = c.X;
        Settings.Layout.PicoWindowY = 100;
        BuildShellWindows();
        ASSERT_EQ(WindowWidth(WindowPicoPicture), 528);
        EXPECT_EQ(WindowX(WindowPicoPicture) == c.X && WindowY(WindowPicoPicture) == 100, c.Kept)
            << WindowX(WindowPicoPicture) << "," << WindowY(WindowPicoPicture);
    }
}

TEST_F(MainWindow, PointsAreOnAMonitorByTheTitleBarOffset) {
    HeadlessSetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    struct Case {
        int X, Y, On;
    };
    const Case cases[] = {{0, 0, 1},       {-60, -10, 1},   {-61, 0, 0},     {1859, 1069, 1},
                          {3139, 1013, 1}, {3140, 100, 0},  {2000, 1014, 0}, {100, 1070, 0},
                          {INT_MAX, INT_MAX, 0}, {INT_MAX - 30, INT_MAX - 5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPointOnMonitor(c.X, c.Y), c.On) << c.X << "," << c.Y;
}

// A settings file with every place and size at the int limit: each window still opens
// on the monitor, no larger than it.
TEST_F(MainWindow, ExtremeSettingsNeverPlaceAWindowOffTheMonitors) {
    std::u16string ini = u"[Main]\n";
    for (const char16_t* key : {u"X", u"Y", u"Width", u"Height", u"CodeSplit", u"PinsVarsSplit",
                                u"PicoX", u"PicoY", u"BreakX", u"BreakY"})
        ini += Text(key) + u" = 2147483647\n";
    ini += u"[Console]\nX = 2147483647\nY = -2147483648\nWidth = 2147483647\n"
           u"Height = 2147483647\n[Modules]\n";
    for (int i = 1; i <= kToolWindowCount; ++i)
        ini += u"X" + Utf8ToText(std::to_string(i)) + u" = 2147483647\nY" +
               Utf8ToText(std::to_string(i)) + u" = 2147483647\n";
    ini += u"[WiFiSim]\nConnectedSignal = 2147483647\n";
    ReadSettingsFrom(ParseIniText(ini), true, Settings);
    BuildShellWindows();
    ShowConsoleWindow(1);
    for (int window : {WindowMain, WindowConsole, WindowPicoPicture, WindowCommand}) {
        EXPECT_TRUE(IsPointOnMonitor(WindowX(window), WindowY(window))) << window;
        EXPECT_LE(WindowWidth(window), 1920) << window;
        EXPECT_LE(WindowHeight(window), 1080) << window;
    }
    for (int index = 1; index <= ToolWindowCount; ++index)
        EXPECT_LE(WindowX(ToolWindowNumber(index)), 1920) << index;
    EXPECT_EQ(GetGadgetState(GadgetWifiSignal), 65);
}

TEST_F(MainWindow, CentringDropsTheFractionTowardZero) {
    BuildShellWindows();
    ResizeWindow(WindowMain, 100, 100, 1000, 660);
    ResizeWindow(WindowKeypad, 0, 0, 1003, 663); // 3 wider and higher than the main window
    CentreOverMainWindow(WindowKeypad);
    EXPECT_EQ(WindowX(WindowKeypad), 100 - 1); // -3 / 2 gives -1
    EXPECT_EQ(WindowY(WindowKeypad), 100 - 1);
}

TEST_F(MainWindow, PlacesAreRememberedOnlyForNormalVisibleWindows) {
    BuildShellWindows();
    ResizeWindow(WindowMain, 40, 50, 1100, 700);
    ShowPopOutWindow(WindowCommand, 0);
    ResizeWindow(WindowCommand, 5, 6, UiKeep, UiKeep);
    ShowKeypadWindow(1);
    ResizeWindow(WindowKeypad, 70, 80, UiKeep, UiKeep);
    RememberWindowPlacement();
    EXPECT_EQ(Settings.Layout.MainWindowX, 40);
    EXPECT_EQ(Settings.Layout.MainWindowWidth, 1100);
    EXPECT_NE(Settings.Layout.BreakWindowX, 5); // hidden: its place was taken before hiding
    EXPECT_EQ(Settings.Program.ToolWindowX[5], 70);
    EXPECT_EQ(Settings.Program.ToolWindowY[5], 80);
    SetWindowState(WindowMain, WindowState::Maximized);
    ResizeWindow(WindowMain, 0, 0, UiKeep, UiKeep);
    RememberWindowPlacement();
    EXPECT_EQ(Settings.Layout.MainWindowX, 40);
    TakeLayoutIntoSettings();
    EXPECT_TRUE(Settings.Layout.StartMaximised);
}

TEST_F(MainWindow, HiddenPopOutReappearsWhereItWas) {
    BuildShellWindows();
    ResizeWindow(WindowPicoPicture, 300, 200, UiKeep, UiKeep);
    ShowPopOutWindow(WindowPicoPicture, 0);
    EXPECT_FALSE(Settings.Layout.PicoWindowShown);
    EXPECT_EQ(Settings.Layout.PicoWindowX, 300);
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdWindowPicoPicture));
    BringPopOutsToFront();
    EXPECT_TRUE(IsWindowVisible(WindowPicoPicture));
    EXPECT_EQ(WindowX(WindowPicoPicture), 300);
    EXPECT_EQ(WindowY(WindowPicoPicture), 200);
    EXPECT_EQ(GetActiveWindow(), WindowMain);
}

TEST_F(MainWindow, RemembersAndRestoresToolWindowPlacesOnAMonitor) {
    Settings.Program.ToolWindowX[1] = 300; // Serial Terminal
    Settings.Program.ToolWindowY[1] = 200;
    Settings.Program.ToolWindowX[2] = 5000; // I2C Devices: off every monitor
    Settings.Program.ToolWindowY[2] = 200;
    Settings.Layout.ConsoleWindowX = 10;
    Settings.Layout.ConsoleWindowY = 20;
    Settings.Layout.ConsoleWindowWidth = 700;
    Settings.Layout.ConsoleWindowHeight = 400;
    BuildShellWindows();
    EXPECT_EQ(WindowX(WindowSerialTerminal), 300);
    EXPECT_NE(WindowX(WindowI2cDevices), 5000);
    EXPECT_EQ(WindowX(WindowConsole), 10);
    EXPECT_EQ(WindowWidth(WindowConsole), 700);
    EXPECT_EQ(WindowHeight(WindowConsole), 400);
}

TEST_F(MainWindow, BoardMenuOnlyWhileStopped) {
    BuildShellWindows();
    CreatePopupMenu(PopupBoardList);
    MenuItem(PopupBoardList, MenuIdBoardFirst, u"PicoMite");
    RunState = kRunning;
    ShowBoardMenu();
    EXPECT_EQ(HeadlessLastPopupMenu(), -1);
    RunState = kStopped;
    ShowBoardMenu();
    EXPECT_EQ(HeadlessLastPopupMenu(), PopupBoardList);
    EXPECT_EQ(HeadlessLastPopupWindow(), WindowPicoPicture);
}

TEST_F(MainWindow, WindowItemsShowAndBringWindowsForward) {
    BuildShellWindows();
    ActivateWindowByNumber(WindowPicoDevice);
    EXPECT_TRUE(IsWindowVisible(WindowPicoDevice));
    EXPECT_EQ(PicoDeviceShown, 1);
    EXPECT_EQ(GetActiveWindow(), WindowPicoDevice);
    ActivateWindowByNumber(WindowI2cDevices); // shown, not activated
    EXPECT_TRUE(IsWindowVisible(WindowI2cDevices));
    EXPECT_EQ(GetActiveWindow(), WindowPicoDevice);
    ActivateWindowByNumber(WindowCode); // never shown
    EXPECT_FALSE(IsWindowVisible(WindowCode));
}

} // namespace
} // namespace tav
