/*
 * Builds the shell's windows on the headless toolkit and reads titles, sizes, texts, states and
 * menu items back through the toolkit's own getters. The fixture resets the toolkit, the settings,
 * the hooks and the shown flags before and after each test, so a test begins from the start
 * values. Gadgets take their values while the windows are built, so a test that needs other
 * settings writes them first and builds afterwards. Most tests pass false to BuildShellWindows,
 * which leaves out the last step that shows window 0 and arranges it; the test of the show
 * procedures runs that step too.
 */
#include "windows_fixture.h"

namespace tav {
namespace {

using WindowsGadgets = ShellWindowsTest;

TEST_F(WindowsGadgets, StartUpBuildsItsWindowsHiddenWithTitleAndSize) {
    BuildShellWindows(false);
    const int built[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 25, 26};
    // ASSERT stops at the first window that is missing or has no spec, because the checks after it
    // would read through a null spec; the EXPECT lines let the loop go on and name the window that
    // differs.
    for (int window : built) {
        ASSERT_TRUE(WindowExists(window)) << window;
        const WindowSpec* spec = FindWindowSpec(window);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(GetWindowTitle(window), Text(spec->Title)) << window;
        EXPECT_FALSE(IsWindowVisible(window)) << window;
        // The main, terminal and I2C windows have their sizes checked one by one below; the other
        // windows must match their spec exactly.
        if (window != WindowMain && window != WindowCode && window != WindowSerialTerminal &&
            window != WindowI2cDevices) {
            EXPECT_EQ(WindowWidth(window), spec->Width) << window;
            EXPECT_EQ(WindowHeight(window), spec->Height) << window;
        }
    }
    // First-use windows are left to their owners.
    for (int window : {3, 19, 20, 21, 22, 23, 24, 27, 28, 29, 30, 31, 32})
        EXPECT_FALSE(WindowExists(window)) << window;
    EXPECT_EQ(WindowWidth(WindowMain), 1000);
    EXPECT_EQ(WindowHeight(WindowMain), 660);
    // Sized to their fonts' cells; without the fonts a cell is 8 x 16.
    EXPECT_EQ(WindowWidth(WindowSerialTerminal), 80 * 8 + 30);
    EXPECT_EQ(WindowHeight(WindowSerialTerminal), 25 * 16 + 76);
    EXPECT_EQ(WindowWidth(WindowI2cDevices), 780);
    EXPECT_EQ(WindowHeight(WindowI2cDevices), 10 * 16 + 422);
}

TEST_F(WindowsGadgets, MainWindowNeverOpensSmallerThanItsLimit) {
    // Both values lie under the limit, so each axis is raised on its own: 500 becomes 760 and 300
    // becomes 480. They must be set before BuildMainWindow, which reads them.
    Settings.Layout.MainWindowWidth = 500;
    Settings.Layout.MainWindowHeight = 300;
    ASSERT_TRUE(BuildMainWindow());
    EXPECT_EQ(WindowWidth(WindowMain), 760);
    EXPECT_EQ(WindowHeight(WindowMain), 480);
}

TEST_F(WindowsGadgets, BreakOnRowsOwnTheirRangeInWindow26) {
    BuildShellWindows(false);
    // Walks the numbers themselves, not the rows, so a gap in the range or a number taken by
    // another window shows up here.
    for (int g = GadgetBreakRowsFirst; g <= GadgetBreakRowsLast; ++g)
        EXPECT_EQ(GadgetWindow(g), WindowCommand) << g;
    for (int r = 0; r < BreakOnRowCount; ++r) {
        EXPECT_EQ(GetGadgetState(GadgetBreakEnableBase + r), 1) << r;
        EXPECT_EQ(CountGadgetItems(GadgetBreakConditionBase + r), 9) << r;
        // Index 8 is the last of the nine conditions, which pins the end of the list; state 0
        // below means the first one is chosen.
        EXPECT_EQ(GetGadgetItemText(GadgetBreakConditionBase + r, 8), u"Falling Edge");
        EXPECT_EQ(GetGadgetState(GadgetBreakConditionBase + r), 0);
        EXPECT_EQ(GetGadgetText(GadgetBreakClearBase + r), u"\u00D7");
    }
    // Menu item 114 (console Clear) and gadget 114 (the command Run button) share a number.
    EXPECT_EQ(GetGadgetText(GadgetCommandRun), u"Run");
    EXPECT_EQ(GadgetWindow(GadgetCommandRun), WindowCommand);
}

TEST_F(WindowsGadgets, AlwaysOnTopBoxesSitInTheirToolWindows) {
    BuildShellWindows(false);
    // Tool window indexes count from 1, so index 0 is not a tool window and the loop includes
    // ToolWindowCount.
    for (int index = 1; index <= ToolWindowCount; ++index) {
        EXPECT_EQ(GadgetWindow(ModuleOnTopGadget(index)), ToolWindowNumber(index)) << index;
        EXPECT_EQ(GetGadgetText(ModuleOnTopGadget(index)), u"Always On Top") << index;
    }
}

TEST_F(WindowsGadgets, KeypadAndRemoteKeysAreNumberedRowByRow) {
    BuildShellWindows(false);
    const char16_t* keypad[] = {u"1", u"2", u"3", u"A", u"4", u"5", u"6", u"B",
                                u"7", u"8", u"9", u"C", u"*", u"0", u"#", u"D"};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(GetGadgetText(84 + k), keypad[k]);
        // Four keys to a row: k = 5 is gadget 89, key "5", in column 1 of row 1, so x = 1 * 66 +
        // 10 = 76 and y = 1 * 50 + 34 = 84.
        EXPECT_EQ(GadgetX(84 + k), (k % 4) * 66 + 10);
        EXPECT_EQ(GadgetY(84 + k), (k / 4) * 50 + 34);
    }
    EXPECT_EQ(GetGadgetText(217), u"CH-  (69)");
    EXPECT_EQ(GetGadgetText(219), u"CH+  (71)");
    EXPECT_EQ(GetGadgetText(237), u"9  (74)");
    EXPECT_EQ(GadgetY(217), 66);
    // The remote has three keys to a row from 217 on: 235 is 18 further, the start of row 6, so y
    // = 282; 237 is two columns to its right, so x = 198.
    EXPECT_EQ(GadgetY(235), 6 * 36 + 66);
    EXPECT_EQ(GadgetX(237), 2 * 94 + 10);
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(GetGadgetText(59 + p), u"P" + Utf8ToText(std::to_string(p)));
    EXPECT_EQ(GetGadgetText(GadgetI2cErase), u"Erase (all &&HFF)");
}

TEST_F(WindowsGadgets, SlidersStartAtTheirSimulatedValues) {
    BuildShellWindows(false);
    EXPECT_EQ(GetGadgetState(GadgetDs18b20Slider), 86); // 21.5 C in quarter degrees
    // In the same quarter degrees, the ends are -220 / 4 = -55 C and 500 / 4 = 125 C.
    EXPECT_EQ(GetGadgetMinimum(GadgetDs18b20Slider), -220);
    EXPECT_EQ(GetGadgetMaximum(GadgetDs18b20Slider), 500);
    // The slider holds the signal plus 95: -42 + 95 = 53, and the maximum of 65 stands for -30
    // dBm.
    EXPECT_EQ(GetGadgetState(GadgetWifiSignal), 53); // -42 dBm
    EXPECT_EQ(GetGadgetMaximum(GadgetWifiSignal), 65);
    EXPECT_EQ(GetGadgetState(GadgetDistanceSlider), 100);
    EXPECT_EQ(GetGadgetState(GadgetPulseSlider), 1500);
    EXPECT_EQ(GetGadgetMaximum(GadgetPulseSlider), 20000);
}

TEST_F(WindowsGadgets, DeployAndWifiGadgetsTakeTheSettings) {
    Settings.Deploy.DeployMethod = 2;
    Settings.Deploy.DeploySaveTo = 3;
    Settings.Deploy.DeployVerify = false;
    Settings.Deploy.DeployCrunch = true;
    Settings.Wifi.WifiIp = u"10.0.0.7";
    Settings.Wifi.WifiSignal = -70;
    BuildShellWindows(false);
    EXPECT_EQ(GetGadgetState(GadgetDeployMethod), 2);
    EXPECT_EQ(GetGadgetState(GadgetDeploySaveTo), 3);
    EXPECT_EQ(GetGadgetState(GadgetDeployVerify), 0);
    EXPECT_EQ(GetGadgetState(GadgetDeployCrunch), 1);
    EXPECT_EQ(GetGadgetState(GadgetDeployOptionList), 1);
    EXPECT_TRUE(IsGadgetDisabled(GadgetDeployCancel));
    EXPECT_EQ(GetGadgetText(GadgetWifiIp), u"10.0.0.7");
    EXPECT_EQ(GetGadgetText(GadgetBrowserHost), u"http://10.0.0.7");
    // The same shift of 95 as at start-up: -70 + 95 = 25.
    EXPECT_EQ(GetGadgetState(GadgetWifiSignal), 25);
}

TEST_F(WindowsGadgets, DisplayWindowListsThePanelsAndTakesTheKeptPanel) {
    // Set before the build, because the window has to take over a panel that is already chosen and
    // not put "(none)" in its place.
    PanelName = u"ILI9341";
    PanelOrientation = u"PORTRAIT";
    BuildShellWindows(false);
    // One more than the table, since "(none)" takes item 0; table entry n is therefore list item n
    // + 1.
    EXPECT_EQ(CountGadgetItems(GadgetDisplayPanel), PanelTableCount + 1);
    EXPECT_EQ(GetGadgetItemText(GadgetDisplayPanel, 0), u"(none)");
    EXPECT_EQ(GetGadgetItemText(GadgetDisplayPanel, 1), PanelTableName(0));
    EXPECT_EQ(PanelName, u"ILI9341");
    EXPECT_EQ(DisplayWidth, 240); // 320 x 240 turned upright
    EXPECT_EQ(CountGadgetItems(GadgetDisplayOrientation), 4);
    // ResetShellWindowState does not set the panel itself, so the test puts it back here for the
    // tests that follow.
    SetLcdPanel(u"", u"LANDSCAPE");
}

TEST_F(WindowsGadgets, ConsoleWindowHasItsToolbarAndDisabledInput) {
    BuildShellWindows(false);
    EXPECT_TRUE(ToolBarExists(ToolbarConsole));
    EXPECT_TRUE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdSendCtrlC));
    EXPECT_FALSE(IsToolBarButtonDisabled(ToolbarConsole, MenuIdConsoleCopySelected));
    EXPECT_TRUE(IsGadgetDisabled(GadgetConsoleInput));
    EXPECT_EQ(GetGadgetText(GadgetConsoleInputLabel), u"Input:");
    EXPECT_TRUE(GetTextReadOnly(GadgetConsoleOutput));
    EXPECT_EQ(GetGadgetColor(GadgetConsoleOutput, ColorRole::Front), 0x00E600); // green
    EXPECT_EQ(GetGadgetColor(GadgetConsoleInput, ColorRole::Back), 0xFFFCCD);
}

TEST_F(WindowsGadgets, ShowProceduresKeepTheirFlagAndAddModuleItems) {
    BuildShellWindows();
    // The reset leaves the keypad module unticked, so its View item does not exist yet; the checks
    // after ShowKeypadWindow depend on this starting point.
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdViewKeypad));
    ShowKeypadWindow(1);
    EXPECT_TRUE(IsWindowVisible(WindowKeypad));
    EXPECT_EQ(KeypadShown, 1);
    // Showing the window ticks its module, so its items join the View and Window menus.
    EXPECT_TRUE(Settings.Program.ModulesTicked[ModuleKeypad]);
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdViewKeypad));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, MenuIdWindowKeypad));
    ShowKeypadWindow(0);
    EXPECT_FALSE(IsWindowVisible(WindowKeypad));
    EXPECT_EQ(KeypadShown, 0);
    // The items stay until the module is unticked in the Modules dialog.
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdViewKeypad));
    // Hiding the window only takes the tick off the item, so the item's presence and its state are
    // checked apart.
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, MenuIdViewKeypad));
}

TEST_F(WindowsGadgets, ModuleKeyEndsWithTheWebMiteFlag) {
    EXPECT_EQ(ModuleKey(), u"0000000000000");
    Settings.Program.ModulesTicked[1] = true;
    Settings.Program.ModulesTicked[12] = true;
    ShellHookTable.IsWebMiteBoard = [] { return 1; };
    // Thirteen characters: module 1 is the first, module 12 the twelfth, and the board flag the
    // last. The two ticks and the hook's 1 thus give a 1, ten zeros and two more 1s.
    EXPECT_EQ(ModuleKey(), u"1000000000011");
    // Modules count from 1 to 12, so 0 and 13 lie just outside on either side and must give 0.
    EXPECT_EQ(ModuleShown(0), 0);
    EXPECT_EQ(ModuleShown(13), 0);
}

} // namespace
} // namespace tav
