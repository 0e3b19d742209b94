/*
 * Builds the shell's windows on a headless user interface and checks the menu bar, the popup menus
 * and the keyboard shortcut tables that come out. The tests write straight into the settings and
 * the hook tables, which changes no menu by itself: BuildShellWindows, BuildMainMenu or
 * UpdateMenuChecks must run afterwards to carry the data over. Results are read back by item id,
 * or as an indented text dump where the order of items and separators matters.
 */
#include "windows_fixture.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace tav {
namespace {

using Menus = ShellWindowsTest;

// The lines of a menu dump that follow the title line (or sub-menu line) `title`, up to
// the next line at the same indentation.
std::vector<Text> MenuSection(const Text& dump, const Text& title) {
    std::vector<Text> lines, out;
    size_t start = 0;
    while (start < dump.size()) {
        size_t end = dump.find(u'\n', start);
        if (end == Text::npos)
            end = dump.size();
        lines.push_back(dump.substr(start, end - start));
        start = end + 1;
    }
    // Only the first line that matches title, at whatever depth, is used. A title that isn't found
    // and one with nothing below it both give an empty result.
    for (size_t i = 0; i < lines.size(); ++i) {
        // The dump must have no blank line up to the title: indent would be npos there, and substr
        // throws for a start beyond the end.
        const size_t indent = lines[i].find_first_not_of(u' ');
        if (lines[i].substr(indent) != title)
            continue;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const size_t inner = lines[j].find_first_not_of(u' ');
            // A smaller indentation ends the section as well, which covers the last sub-menu of
            // its parent.
            if (inner <= indent)
                break;
            // Cuts the title's own indentation plus one level of two spaces, so direct children
            // start at column 0 and deeper lines keep the rest. Under a title at indent 2, a child
            // at 4 loses all its spaces and a grandchild at 6 keeps two.
            out.push_back(lines[j].substr(indent + 2));
        }
        break;
    }
    return out;
}

TEST_F(Menus, RecentListShowsPlaceholderOrNumberedEntries) {
    BuildShellWindows();
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdRecentFirst), u"(no recent files)");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdRecentFirst));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdRecentClear));
    for (int n = 0; n < 10; ++n)
        Settings.Program.RecentFileList.push_back(u"/p/prog" + Utf8ToText(std::to_string(n)) +
                                                  u".bas");
    BuildMainMenu();
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 132), u"&1  /p/prog0.bas");
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 140), u"&9  /p/prog8.bas");
    // The tenth entry takes 0 as its access key, so the mark stands inside the number: 1&0 shows
    // 10 and reacts to 0. The ids run on from 132 for entry 0 to 141 for entry 9.
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 141), u"1&0  /p/prog9.bas");
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, 132));
    const std::vector<Text> recent = MenuSection(HeadlessMenuDump(MenuBarMain), u"&Recent");
    // Ten files, a separator and the clear item make 12. ASSERT stops the test here, because the
    // indexes below would run past a shorter list.
    ASSERT_EQ(recent.size(), 12u);
    EXPECT_EQ(recent[10], u"-");
    EXPECT_EQ(recent[11], u"131 &Clear List");
}

TEST_F(Menus, DeviceItemsFollowTheTickedModules) {
    BuildShellWindows();
    Text dump = HeadlessMenuDump(MenuBarMain);
    std::vector<Text> window = MenuSection(dump, u"&Window");
    // No module ticked: no separator between Modules... and Reset Window Layout but one.
    ASSERT_GE(window.size(), 3u);
    EXPECT_EQ(window[window.size() - 3], u"660 M&odules...");
    EXPECT_EQ(window[window.size() - 2], u"-");

    Settings.Program.ModulesTicked[ModuleServos] = true;
    Settings.Program.ModulesTicked[ModuleGps] = true;
    Settings.Program.ModulesTicked[ModuleWifiSim] = true; // not a WebMite: never listed
    UpdateMenuChecks(); // the module key changed: the menu bar is built again
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdViewServos));
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowServos));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdViewWifiSim));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowWifiSim));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowDisplay));
    window = MenuSection(HeadlessMenuDump(MenuBarMain), u"&Window");
    // Takes the last six lines, from Modules... to the reset item; the section must have at least
    // that many for end() - 6 to be valid. Both listed modules share one block between two
    // separators.
    const std::vector<Text> tail(window.end() - 6, window.end());
    const std::vector<Text> expected = {u"660 M&odules...", u"-", u"183 Ser&vos", u"225 &GPS",
                                        u"-", u"213 &Reset Window Layout"};
    EXPECT_EQ(tail, expected);

    // No tick changes here: WiFi Sim has been ticked since above, and only the answer about the
    // board differs. UpdateMenuChecks must therefore notice a change of board as well as of ticks.
    ShellHookTable.IsWebMiteBoard = [] { return 1; };
    UpdateMenuChecks();
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdViewWifiSim));
}

TEST_F(Menus, DisplayIsListedWhileItsModuleIsTicked) {
    BuildShellWindows();
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdViewDisplay)); // a fresh start
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowDisplay));
    // Shown (as a drawing program shows it), its module is ticked and it stays listed.
    ShowDisplayWindow(1);
    ShowDisplayWindow(0);
    const std::vector<Text> view = MenuSection(HeadlessMenuDump(MenuBarMain), u"&View");
    const auto pico = std::find(view.begin(), view.end(),
                                Text(u"190 Pico &Device (flash, drive A:, firmware)"));
    // Both checks guard pico[1]: the first against a missing line, the second against a line that
    // is the last of the menu.
    ASSERT_NE(pico, view.end());
    ASSERT_NE(pico + 1, view.end());
    EXPECT_EQ(pico[1], u"128 D&isplay (LCD panel)");
    EXPECT_TRUE(HasMenuItem(MenuBarMain, MenuIdWindowDisplay));
    // Unticked in the Modules dialog, it leaves both menus.
    Settings.Program.ModulesTicked[ModuleDisplay] = false;
    UpdateMenuChecks();
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdViewDisplay));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdWindowDisplay));
}

TEST_F(Menus, OnlyGpsGetsItsOwnSeparator) {
    Settings.Program.ModulesTicked[ModuleGps] = true;
    BuildShellWindows();
    const std::vector<Text> window = MenuSection(HeadlessMenuDump(MenuBarMain), u"&Window");
    const std::vector<Text> tail(window.end() - 5, window.end());
    const std::vector<Text> expected = {u"660 M&odules...", u"-", u"225 &GPS", u"-",
                                        u"213 &Reset Window Layout"};
    EXPECT_EQ(tail, expected);
}

// Board ids count up from 500 in list order: the selected index 1 gives 501 its mark, and index 2,
// whose flag is false, gives 502 a suffix and disables it. The hooks have to be set before the
// build that reads them.
TEST_F(Menus, BoardsAreListedMarkedAndUnusableOnesDisabled) {
    MenuDataTable.Boards = [] {
        return std::vector<MenuBoardEntry>{{u"PicoMite", true}, {u"WebMite", true},
                                           {u"PicoMiteHDMI", false}};
    };
    MenuDataTable.SelectedBoard = [] { return 1; };
    MenuDataTable.BoardName = [] { return Text(u"WebMite"); };
    BuildShellWindows();
    EXPECT_FALSE(MenuSection(HeadlessMenuDump(MenuBarMain), u"&Hardware: WebMite").empty());
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 502), u"PicoMiteHDMI   (not implemented yet)");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, 502));
    EXPECT_TRUE(GetMenuItemState(MenuBarMain, 501));
    EXPECT_FALSE(GetMenuItemState(MenuBarMain, 500));
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, 500));
}

// Flags not set here, such as those behind Auto Indent and Backups, keep the values they have when
// the test starts, so the table also fixes those starting marks.
TEST_F(Menus, OptionMarksComeFromTheirFlags) {
    Settings.Editor.EditorWordWrap = true;
    Settings.Editor.CapitaliseKeywords = false;
    Settings.Program.SaveOnRunOption = true;
    Settings.Board.SdCardPresent = false;
    Settings.Board.SoundMuted = true;
    Settings.Layout.VariablesPanelShown = false;
    TraceOn = 1;
    BuildShellWindows();
    const std::pair<int, bool> marks[] = {
        {MenuIdWordWrap, true},         {MenuIdCapitaliseKeywords, false},
        {MenuIdSaveOnRun, true},        {MenuIdSdCardInserted, false},
        {MenuIdMuteSound, true},        {MenuIdViewVariables, false},
        {MenuIdViewPins, true},         {MenuIdTrace, true},
        {MenuIdAutoIndent, true},       {MenuIdBackups, false},
        {MenuIdShowUnusedPinNames, true}, {MenuIdWindowMain, true},
        {MenuIdViewConsole, false},
    };
    for (const auto& [id, on] : marks)
        EXPECT_EQ(GetMenuItemState(MenuBarMain, id), on) << id;
}

// Item texts are derived from paths: robot.tavproj loses its extension and stands before its
// folder, and the drive folders lose their closing slash. A recent folder that doesn't exist is
// still listed but disabled, so /tmp must exist on the machine that runs this.
TEST_F(Menus, ProjectAndDriveSubMenus) {
    Settings.Program.ProjectFilePath = u"/home/u/Robot/robot.tavproj";
    Settings.Board.RecentDriveAFolders[0] = u"/no/such/folder/";
    Settings.Board.RecentDriveAFolders[1] = u"/tmp/";
    MenuDataTable.DriveARoot = [] { return Text(u"/tmp/"); };
    BuildShellWindows();
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdProjectNow),
              u"Now: robot  (/home/u/Robot)");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdProjectNow));
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, MenuIdCloseProject));
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdDriveANow), u"Now: /tmp");
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, MenuIdShowDriveA));
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 620), u"&1  /no/such/folder");
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, 620));
    EXPECT_EQ(GetMenuItemText(MenuBarMain, 621), u"&2  /tmp");
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, 621));
    EXPECT_FALSE(HasMenuItem(MenuBarMain, 622));

    Settings.Program.ProjectFilePath.clear();
    BuildMainMenu();
    // The Now line goes away without a project, while Close Project stays in the menu and is only
    // disabled.
    EXPECT_FALSE(HasMenuItem(MenuBarMain, MenuIdProjectNow));
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdCloseProject));
}

// What a menu item shows: "&" before the access letter is no character, "&&" shows one.
Text ShownMenuText(const Text& text) {
    Text shown;
    // Stops at a tab, because what follows it is the shortcut text and not part of the name.
    for (size_t i = 0; i < text.size() && text[i] != u'\t'; ++i) {
        // Skips a mark and takes the next character as it is, so a pair adds one & and is passed
        // as a whole: &1  /p/R&&D.bas becomes 1  /p/R&D.bas. A single & at the very end has
        // nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// File and folder names with "&" in them show it in every item made from them.
TEST_F(Menus, MenuItemsShowAmpersandsInNames) {
    // The second path already holds two ampersands in a row. Both belong to the name and must
    // show, so the item needs four, not two.
    Settings.Program.RecentFileList = {u"/p/R&D.bas", u"/p/A&&B/x&.bas"};
    for (int n = 2; n < 10; ++n)
        Settings.Program.RecentFileList.push_back(u"/p/&" + Utf8ToText(std::to_string(n)) +
                                                  u".bas");
    Settings.Program.ProjectFilePath = u"/home/u/Tom & Jerry/r&d.tavproj";
    Settings.Board.RecentDriveAFolders[0] = u"/media/Q&A/";
    Settings.Board.RecentDriveBFolders[0] = u"/media/&SD/";
    MenuDataTable.DriveARoot = [] { return Text(u"/tmp/A&B/"); };
    MenuDataTable.DriveBRoot = [] { return Text(u"/tmp/C&D/"); };
    BuildShellWindows();
    const struct {
        int id;
        const char16_t* shown;
    } items[] = {
        {MenuIdRecentFirst, u"1  /p/R&D.bas"},
        {MenuIdRecentFirst + 1, u"2  /p/A&&B/x&.bas"},
        {MenuIdRecentFirst + 9, u"10  /p/&9.bas"},
        {MenuIdProjectNow, u"Now: r&d  (/home/u/Tom & Jerry)"},
        {MenuIdDriveANow, u"Now: /tmp/A&B"},
        {MenuIdDriveBNow, u"Now: /tmp/C&D"},
        {MenuIdDriveARecentFirst, u"1  /media/Q&A"},
        {MenuIdDriveBRecentFirst, u"1  /media/&SD"},
    };
    for (const auto& item : items)
        EXPECT_EQ(ShownMenuText(GetMenuItemText(MenuBarMain, item.id)), item.shown)
            << TextToUtf8(GetMenuItemText(MenuBarMain, item.id));
    // Each item keeps its own access letter: the number before the name.
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdRecentFirst), u"&1  /p/R&&D.bas");
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdRecentFirst + 9), u"1&0  /p/&&9.bas");
    // Takes the two root hooks out again. The checks above are EXPECT and not ASSERT, so a
    // mismatch still gets this far.
    MenuDataTable.DriveARoot = nullptr;
    MenuDataTable.DriveBRoot = nullptr;
}

// A rebuild from unchanged data keeps the items but must leave the bar exactly as a whole
// build would: what others changed meanwhile is undone, and a recent folder that has gone
// since is disabled.
TEST_F(Menus, RebuildFromUnchangedDataEqualsAWholeBuild) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / "tav-menus-recent-folder";
    std::filesystem::create_directories(folder);
    Settings.Board.RecentDriveAFolders[0] = Utf8ToText(folder.string());
    Settings.Program.RecentFileList = {u"/p/a.bas"};
    BuildShellWindows();
    const Text whole = HeadlessMenuDump(MenuBarMain);
    EXPECT_FALSE(IsMenuItemDisabled(MenuBarMain, MenuIdDriveARecentFirst));

    // These calls bypass the settings and touch a fixed text, a text made from data, both
    // directions of disabling, and a check mark. A rebuild that keeps its items has to reset each
    // of these.
    SetMenuItemText(MenuBarMain, MenuIdBreak, u"changed");
    SetMenuItemText(MenuBarMain, MenuIdRecentFirst, u"changed");
    DisableMenuItem(MenuBarMain, MenuIdNew, true);
    DisableMenuItem(MenuBarMain, MenuIdProjectLater, false);
    SetMenuItemState(MenuBarMain, MenuIdAbout, true);
    BuildMainMenu();
    EXPECT_EQ(HeadlessMenuDump(MenuBarMain), whole);

    // Deleting the folder changes no setting, so a build that only compared the settings would
    // leave the item enabled.
    std::filesystem::remove_all(folder);
    BuildMainMenu();
    EXPECT_TRUE(IsMenuItemDisabled(MenuBarMain, MenuIdDriveARecentFirst));
    Settings.Program.RecentFileList = {u"/p/b.bas"};
    BuildMainMenu();
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdRecentFirst), u"&1  /p/b.bas");
}

// A tab splits the item text from its shortcut text. In &&H68 the pair shows as one &, so the user
// reads &H68.
TEST_F(Menus, PopupMenusHoldTheirItems) {
    BuildShellWindows();
    EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdCopy), u"Copy Selected Text\tCtrl+C");
    EXPECT_EQ(GetMenuItemText(PopupEditor, MenuIdClearAllBreakpoints), u"Clear All Breakpoints");
    EXPECT_EQ(GetMenuItemText(PopupI2cDeviceTypes, MenuIdI2cAddDs3231),
              u"DS3231 real time clock  (&&H68)");
    EXPECT_EQ(GetMenuItemText(PopupConsoleColours, MenuIdConsoleWhiteOnGrey),
              u"White on Dark Grey");
}

// The same key can mean different commands in different windows: Return has its own id in the
// console, the serial terminal, the I2C window and the browser. A result of -1 means that the
// window has no shortcut for that key.
TEST_F(Menus, ShortcutTablesPerWindow) {
    BuildShellWindows();
    struct Case {
        int Window, Key, Id;
    };
    const Case cases[] = {
        {WindowMain, KeyShift | KeyF10, MenuIdSkipLine},
        {WindowMain, KeyF11, MenuIdStepF11},
        {WindowMain, KeyControl | 'D', MenuIdBringPopOuts},
        {WindowMain, KeyEscape, MenuIdBreak},
        {WindowCode, KeyShift | KeyF10, -1}, // the detached window has no Skip Line
        {WindowCode, KeyF5, MenuIdRun},
        {WindowPicoPicture, KeyShift | KeyF10, MenuIdSkipLine},
        {WindowCommand, KeyControl | 'K', MenuIdViewConsole},
        {WindowCommand, KeyReturn, -1}, // only while the command box has the focus
        {WindowConsole, KeyShift | KeyF10, -1},
        {WindowConsole, KeyEscape, MenuIdConsoleEsc},
        {WindowConsole, KeyControl | 'C', MenuIdConsoleCtrlC},
        {WindowConsole, KeyReturn, MenuIdConsoleEnter},
        {WindowSerialTerminal, KeyReturn, MenuIdSerialEnter},
        {WindowI2cDevices, KeyReturn, MenuIdI2cEnter},
        {WindowKeypad, KeyShift | KeyF5, MenuIdStop},
        {WindowDisplay, KeyShift | KeyF5, -1},
        {WindowNetworkMessages, KeyEscape, MenuIdBreak},
        {WindowWebBrowser, KeyReturn, MenuIdBrowserEnter},
        {WindowDeploy, KeyF2, MenuIdDeploy},
        {WindowDeploy, KeyF5, -1},
        {WindowAutosave, KeyF1, MenuIdAutosaveSave},
        {WindowAutosave, KeyEscape, MenuIdAutosaveCancel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyboardShortcut(c.Window, c.Key), c.Id) << c.Window << " " << c.Key;
}

TEST_F(Menus, MonitorAndCommandBoxShortcutsSwitch) {
    BuildShellWindows();
    // The console has two sets of shortcuts for some of the same keys. Switching must replace
    // Escape and Ctrl+C in both directions and take Up out again, while F5 still means Run in
    // monitor mode.
    SetConsoleMonitorShortcuts(true);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyEscape), MenuIdMonitorEsc);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyControl | 'C'), MenuIdSendCtrlC);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyUp), MenuIdMonitorUp);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyF5), MenuIdRun);
    SetConsoleMonitorShortcuts(false);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyEscape), MenuIdConsoleEsc);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyControl | 'C'), MenuIdConsoleCtrlC);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyUp), -1);
    EXPECT_EQ(GetKeyboardShortcut(WindowConsole, KeyBack), -1);

    // Return and Down belong to the command window only between the add and the remove call.
    // Removing them must leave the window's other shortcuts, such as F5, alone.
    AddCommandBoxShortcuts();
    EXPECT_EQ(GetKeyboardShortcut(WindowCommand, KeyReturn), MenuIdCommandEnter);
    EXPECT_EQ(GetKeyboardShortcut(WindowCommand, KeyDown), MenuIdCommandDown);
    RemoveCommandBoxShortcuts();
    EXPECT_EQ(GetKeyboardShortcut(WindowCommand, KeyReturn), -1);
    EXPECT_EQ(GetKeyboardShortcut(WindowCommand, KeyF5), MenuIdRun);
}

// The enabled state comes from the menu bar item with the same id. An id without such an item,
// like the console's Escape, has nothing to disable it and counts as enabled.
TEST_F(Menus, ShortcutOfADisabledItemDoesNothing) {
    BuildShellWindows();
    ApplyRunButtonStates(1, 0); // running
    EXPECT_EQ(MenuCommandEnabled(MenuIdRun), 0);
    EXPECT_EQ(MenuCommandEnabled(MenuIdBreak), 1);
    EXPECT_EQ(MenuCommandEnabled(MenuIdConsoleEsc), 1); // not a menu bar item
    ApplyRunButtonStates(0, 0);
    EXPECT_EQ(MenuCommandEnabled(MenuIdRun), 1);
}

} // namespace
} // namespace tav
