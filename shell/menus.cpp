/*
 * Builds the main menu bar, the pop-up menus and the key bindings of the program's windows, and
 * keeps the bar's marks in step with the running state. BuildMainMenu frees the bar and gives the
 * toolkit a callback that fills it from Settings, MenuDataTable and the device state.
 * UpdateMenuChecks compares MenuBarKey with the stored ModulesMenuKey, then either has the bar
 * built again or just sets marks. These two call each other, so MenuBuilding and the stored key
 * are what end the cycle. Shortcuts are tables of key and id, registered per window by
 * AddWindowShortcuts; the console and the command box swap some keys later.
 */
#include "shell/menus.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "core/ids.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/char_lcd.h"
#include "hardware/wii.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/toolbars.h"
#include "shell/windows.h"

namespace tav {

// The pointers stay null until another part assigns them, so each use below tests its pointer
// before the call and falls back to a setting, a fixed text or nothing.
MenuDataSources MenuDataTable;

namespace {

// True only when stat succeeds and finds a folder: an empty name, a missing path, a plain file or
// a path that cannot be read all give false. stat follows symbolic links, so a link to a folder
// counts as one.
bool IsExistingFolder(const Text& folder) {
    if (folder.empty())
        return false;
    struct stat st {};
    return ::stat(TextToUtf8(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Works on its own copy, so the stored setting keeps its separator. Repeated separators go too:
// "/home/pico//" becomes "/home/pico". A lone "/" becomes an empty text, so the result is for
// showing and not for opening.
Text WithoutTrailingSeparator(Text folder) {
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    return folder;
}

// Drops the folder and the last extension only: "/work/game.v2.prj" gives "game.v2". The path goes
// through UTF-8 both ways.
Text FileBaseName(const Text& path) {
    std::filesystem::path p(TextToUtf8(path));
    return Utf8ToText(p.stem().string());
}

// The path up to the last separator: "/work/game.prj" gives "/work". A bare file name has no
// parent, so the result is empty.
Text FolderOf(const Text& path) {
    std::filesystem::path p(TextToUtf8(path));
    return Utf8ToText(p.parent_path().string());
}

void Item(int id, Text text) { MenuItem(MenuBarMain, id, std::move(text)); }
// A fixed text goes through one reused string, not a new one per item.
template <size_t N> void Item(int id, const char16_t (&text)[N]) {
    // Each literal length N has its own instantiation and so its own string; assign overwrites it
    // and keeps its storage. N counts the closing null, hence N - 1: u"&File" has N = 6 and 5
    // characters are copied. The string is shared by all calls of that length, so items must not
    // be added from two threads at once.
    static Text fixed;
    fixed.assign(text, N - 1);
    MenuItem(MenuBarMain, id, fixed);
}
void Separator() { MenuBar(MenuBarMain); }
void Check(int id, bool on) { SetMenuItemState(MenuBarMain, id, on); }
// Also enables when off is false, which lets SetOptionChecks pass a condition straight through.
void Disable(int id, bool off = true) { DisableMenuItem(MenuBarMain, id, off); }

// Without the hook the board counts as no WebMite, which keeps WiFi Sim out of the menus.
int WebMiteBoard() { return ShellHookTable.IsWebMiteBoard ? ShellHookTable.IsWebMiteBoard() : 0; }

// The existence test comes first, so IsWindowVisible is asked only about a window that exists.
bool VisibleWindow(int window) { return WindowExists(window) && IsWindowVisible(window); }

// A set hook decides alone, even when it returns 0 for a window that is visible; the window itself
// is looked at only when there is no hook.
int FlagOrVisible(int (*hook)(), int window) {
    return hook ? hook() : (VisibleWindow(window) ? 1 : 0);
}

// The nine device modules of the View and Window menus: module, View id, Window id, text.
struct DeviceItem {
    int Module;
    int ViewId;
    int WindowId;
    const char16_t* Text;
};
// The row order is the item order in both menus. A new device module needs a row here, the array
// size raised, and a row in the pairs of UpdateMenuChecks, without which its items would never be
// ticked. DeviceGroupShown walks a range of module ids instead of this table, so the new id must
// lie in that range as well.
const DeviceItem kDeviceItems[9] = {
    {ModuleSerialTerminal, MenuIdViewSerialTerminal, MenuIdWindowSerialTerminal,
     u"&Serial Terminal"},
    {ModuleI2cDevices, MenuIdViewI2cDevices, MenuIdWindowI2cDevices, u"&I2C Devices"},
    {ModuleServos, MenuIdViewServos, MenuIdWindowServos, u"Ser&vos"},
    {ModuleWs2812, MenuIdViewWs2812, MenuIdWindowWs2812, u"WS2812 &LEDs"},
    {ModuleKeypad, MenuIdViewKeypad, MenuIdWindowKeypad, u"&Keypad"},
    {ModulePulseDistance, MenuIdViewPulseDistance, MenuIdWindowPulseDistance,
     u"P&ulse / Distance"},
    {ModuleDs18b20, MenuIdViewDs18b20, MenuIdWindowDs18b20, u"DS18B20 &Temperature"},
    {ModuleIrRemote, MenuIdViewIrRemote, MenuIdWindowIrRemote, u"I&R Remote"},
    {ModuleWifiSim, MenuIdViewWifiSim, MenuIdWindowWifiSim, u"Wi&Fi Sim"},
};

// A module's items are in the menus while it is ticked; WiFi Sim only on a WebMite board.
bool ModuleInMenus(int module) {
    // The module number indexes ModulesTicked directly with no range check, so callers must pass a
    // valid module id.
    if (!Settings.Program.ModulesTicked[module])
        return false;
    return module != ModuleWifiSim || WebMiteBoard();
}

void BuildFileMenu() {
    MenuTitle(MenuBarMain, u"&File");
    Item(MenuIdNew, u"&New\tCtrl+N");
    Item(MenuIdOpen, u"&Open...\tCtrl+O");
    Item(MenuIdReload, u"Re&load From Disk");
    OpenSubMenu(MenuBarMain, u"&Recent");
    const std::vector<Text>& recent = Settings.Program.RecentFileList;
    if (recent.empty()) {
        // The placeholder borrows the id of the first recent file. It has to be disabled, or
        // choosing it would send the command to open an entry that does not exist.
        Item(MenuIdRecentFirst, u"(no recent files)");
        Disable(MenuIdRecentFirst);
    } else {
        // Item n has the id MenuIdRecentFirst + n, so the id gives back the position in the list.
        // Ten entries at most are shown; a longer list is cut here and not changed.
        for (int n = 0; n < int(recent.size()) && n < 10; ++n)
            Item(MenuIdRecentFirst + n, RecentFileMenuText(n, recent[n]));
        Separator();
        Item(MenuIdRecentClear, u"&Clear List");
    }
    CloseSubMenu(MenuBarMain);
    Item(MenuIdSave, u"&Save\tCtrl+S");
    Item(MenuIdSaveAs, u"Save &As...");
    Item(MenuIdCloseFile, u"&Close File\tCtrl+W");
    Separator();
    OpenSubMenu(MenuBarMain, u"&Project");
    const Text& project = Settings.Program.ProjectFilePath;
    if (!project.empty()) {
        // A label and not a command, so it is disabled at once. For "/work/R&D.prj" the text
        // passed on is "Now: R&&D  (/work)", which the toolkit shows with a single "&".
        Item(MenuIdProjectNow,
             u"Now: " + MenuTextOf(FileBaseName(project)) + u"  (" +
                 MenuTextOf(FolderOf(project)) + u")");
        Disable(MenuIdProjectNow);
        Separator();
    }
    Item(MenuIdNewProject, u"&New Project...");
    Item(MenuIdOpenProject, u"&Open Project...");
    Item(MenuIdCloseProject, u"&Close Project");
    if (project.empty())
        Disable(MenuIdCloseProject);
    CloseSubMenu(MenuBarMain);
    Separator();
    Item(MenuIdProjectLater, u"&Project...   (coming later)");
    Disable(MenuIdProjectLater);
    Separator();
    Item(MenuIdExit, u"E&xit");
}

void BuildEditMenu() {
    MenuTitle(MenuBarMain, u"&Edit");
    Item(MenuIdUndo, u"&Undo\tCtrl+Z");
    Item(MenuIdRedo, u"&Redo\tCtrl+Y");
    Separator();
    Item(MenuIdCut, u"Cu&t\tCtrl+X");
    Item(MenuIdCopy, u"&Copy\tCtrl+C");
    Item(MenuIdPaste, u"&Paste\tCtrl+V");
    Item(MenuIdSelectAll, u"Select &All\tCtrl+A");
    Separator();
    Item(MenuIdFindReplace, u"&Find / Replace...\tCtrl+F");
    Item(MenuIdFindNext, u"Find &Next\tF3");
    Item(MenuIdFindPrevious, u"Find Pre&vious\tShift+F3");
}

// Tells whether at least one device item will follow, so that the menus add a separator only when
// there is something below it. The loop relies on the device module ids being consecutive from
// ModuleSerialTerminal to ModuleWifiSim.
bool DeviceGroupShown() {
    for (int m = ModuleSerialTerminal; m <= ModuleWifiSim; ++m) {
        if (ModuleInMenus(m))
            return true;
    }
    return false;
}

void BuildViewMenu() {
    MenuTitle(MenuBarMain, u"&View");
    Item(MenuIdViewConsole, u"&Console\tCtrl+K");
    Separator();
    Item(MenuIdViewPins, u"&Pins In Use");
    Item(MenuIdViewVariables, u"&Variables");
    Separator();
    Item(MenuIdViewPicoDevice, u"Pico &Device (flash, drive A:, firmware)");
    // The display has its own item outside the device group, so it does not depend on
    // DeviceGroupShown.
    if (ModuleInMenus(ModuleDisplay))
        Item(MenuIdViewDisplay, u"D&isplay (LCD panel)");
    if (DeviceGroupShown()) {
        Separator();
        for (const DeviceItem& d : kDeviceItems) {
            if (ModuleInMenus(d.Module))
                Item(d.ViewId, d.Text);
        }
    }
}

// Empty slots are skipped, but ids and digits stay tied to the slot and not to the place on
// screen: slot 2 has the id firstId + 2 and the text "&3  folder" even when slot 1 is empty. A
// remembered folder that no longer exists stays listed but is disabled.
void AddFolderList(int firstId, const std::array<Text, kRecentFolderCount>& folders) {
    for (int i = 0; i < kRecentFolderCount; ++i) {
        if (folders[i].empty())
            continue;
        if (i == 0)
            Separator();
        Item(firstId + i,
             u"&" + DecimalText(i + 1) + u"  " + MenuTextOf(WithoutTrailingSeparator(folders[i])));
        if (!IsExistingFolder(folders[i]))
            Disable(firstId + i);
    }
}

void BuildOptionsMenu() {
    MenuTitle(MenuBarMain, u"&Options");
    Item(MenuIdCodeFont, u"&Font...");
    Item(MenuIdWordWrap, u"&Word Wrap");
    Item(MenuIdCapitaliseKeywords, u"Capitalise &Keywords As You Type");
    Item(MenuIdAutoComplete, u"Auto &Complete (Enter after SUB, FOR, DO, IF ... THEN)");
    Item(MenuIdAutoClose, u"Auto C&lose ( and \"");
    Item(MenuIdAutoIndent, u"Auto &Indent");
    Item(MenuIdSaveOnRun, u"Sa&ve On Run");
    Item(MenuIdBackups, u"Create &Backups On Save (name.bak)");
    Item(MenuIdVariableCase, u"Variable Case &Follows DIM");
    Item(MenuIdBlockGuides, u"Block &Guide Lines");
    Item(MenuIdPinHoverTips, u"Pin &Hover Tips");
    Item(MenuIdShowUnusedPinNames, u"Show &Unused Pin Names");
    Item(MenuIdOpenUsedModules, u"&Open Used Modules On Load");
    Item(MenuIdMuteSound, u"&Mute Sound");
    Item(MenuIdCapitaliseNow, u"Capitalise Keywords &Now");
    Item(MenuIdCodeAppearance, u"Code &Appearance...");
    Separator();
    Item(MenuIdResetPinColours, u"&Reset Pin Colours");
    Separator();

    // The source, when set, wins over the setting, so the menu shows the folder in use. It is
    // asked once per build, and the label and the folder test below then work on the same answer.
    const Text driveA = MenuDataTable.DriveARoot ? MenuDataTable.DriveARoot()
                                                 : Settings.Board.DriveAFolderSetting;
    OpenSubMenu(MenuBarMain, u"&Drive A:");
    Item(MenuIdDriveANow, u"Now: " + MenuTextOf(WithoutTrailingSeparator(driveA)));
    Disable(MenuIdDriveANow);
    Separator();
    Item(MenuIdShowDriveA, u"&Show Drive A in the file manager");
    // The item is disabled when the folder is missing at build time; a folder made later is
    // noticed only at the next build.
    if (!IsExistingFolder(driveA))
        Disable(MenuIdShowDriveA);
    Item(MenuIdChooseDriveA, u"&Choose Drive A Folder...  (or make a new one)");
    Item(MenuIdDriveADefault, u"Use &Default  (the Drive A folder next to Tavrino)");
    AddFolderList(MenuIdDriveARecentFirst, Settings.Board.RecentDriveAFolders);
    CloseSubMenu(MenuBarMain);

    // The source for drive B makes sure its folder exists before it answers, and the show item
    // below has no folder test like the one for drive A.
    const Text driveB = MenuDataTable.DriveBRoot ? MenuDataTable.DriveBRoot()
                                                 : Settings.Board.DriveBFolderSetting;
    OpenSubMenu(MenuBarMain, u"&SD Card (Drive B:)");
    Item(MenuIdDriveBNow, u"Now: " + MenuTextOf(WithoutTrailingSeparator(driveB)));
    Disable(MenuIdDriveBNow);
    Separator();
    Item(MenuIdSdCardInserted, u"Card &Inserted");
    Item(MenuIdShowDriveB, u"&Show Drive B in the file manager");
    Item(MenuIdChooseDriveB, u"&Choose Drive B Folder...  (or make a new one)");
    Item(MenuIdDriveBDefault, u"Use &Default  (the Drive B folder next to Tavrino)");
    AddFolderList(MenuIdDriveBRecentFirst, Settings.Board.RecentDriveBFolders);
    CloseSubMenu(MenuBarMain);
}

void BuildToolsMenu() {
    MenuTitle(MenuBarMain, u"&Tools");
    Item(MenuIdColourPicker, u"&Colour Picker...");
    Item(MenuIdCharacterMap, u"C&haracter Map...");
    Separator();
    Item(MenuIdFlashNuke, u"&Flash_Nuke...  (erase the simulated Pico)");
    Item(MenuIdLoadUf2, u"Load &UF2 (information only)...");
}

// The boards the Hardware sub-menu lists, read once per build for its items and marks.
std::vector<MenuBoardEntry> BoardsInMenu;

void BuildSimulateMenu() {
    MenuTitle(MenuBarMain, u"&Simulate");
    Item(MenuIdCheck, u"C&heck Program\tCtrl+F7");
    Item(MenuIdDeploy, u"Check and &Deploy to Pico...\tF2");
    Item(MenuIdRun, u"&Run / Continue\tF5");
    Item(MenuIdPause, u"&Pause\tF6");
    Item(MenuIdBreak, u"&Break\tEsc");
    Item(MenuIdStop, u"S&top Program\tShift+F5");
    Separator();
    Item(MenuIdStep, u"S&tep\tF7");
    Item(MenuIdStepOver, u"Step &Over\tF10");
    Item(MenuIdSkipLine, u"S&kip Line\tShift+F10");
    Separator();
    Item(MenuIdTrace, u"&Trace\tF8");
    Separator();
    const Text boardName = MenuDataTable.BoardName ? MenuDataTable.BoardName() : Text(u"PicoMite");
    OpenSubMenu(MenuBarMain, u"&Hardware: " + boardName);
    if (MenuDataTable.Boards) {
        // The list is kept because SetOptionChecks runs later in the same build and must match
        // board k to the item MenuIdBoardFirst + k. Asking the source twice could give lists that
        // differ.
        BoardsInMenu = MenuDataTable.Boards();
        const std::vector<MenuBoardEntry>& boards = BoardsInMenu;
        // MaxBoards limits the ids used from MenuIdBoardFirst on; SetOptionChecks has the same
        // limit, and the two must stay equal.
        for (int k = 0; k < int(boards.size()) && k < MaxBoards; ++k) {
            Item(MenuIdBoardFirst + k,
                 boards[k].HasFiles ? boards[k].Name
                                    : boards[k].Name + u"   (not implemented yet)");
        }
    }
    CloseSubMenu(MenuBarMain);
}

void BuildWindowMenu() {
    MenuTitle(MenuBarMain, u"&Window");
    Item(MenuIdWindowMain, u"&Main Window");
    Item(MenuIdWindowConsole, u"&Console");
    Item(MenuIdWindowPicoDevice, u"Pico &Device");
    Item(MenuIdWindowPicoPicture, u"&Pico Picture");
    Item(MenuIdWindowCommand, u"&Breakpoints / Command");
    Item(MenuIdWindowWatch, u"&Watch");
    Item(MenuIdBringPopOuts, u"Bring Pop-outs to &Front\tCtrl+D");
    Item(MenuIdModules, u"M&odules...");
    // Exactly one separator before the first module item present.
    bool separated = false;
    // Captures the flag by reference, so whichever group comes first adds the separator and the
    // later ones add none. With no module ticked and no device in use nothing is added, and the
    // menu goes straight on to the separator above Reset Window Layout.
    auto separateOnce = [&] {
        if (!separated)
            Separator();
        separated = true;
    };
    if (DeviceGroupShown()) {
        separateOnce();
        for (const DeviceItem& d : kDeviceItems) {
            if (ModuleInMenus(d.Module))
                Item(d.WindowId, d.Text);
        }
    }
    // Read directly and not through ModuleInMenus: the board condition there concerns WiFi Sim
    // alone, so for these three modules the tick is the whole test.
    const auto& ticked = Settings.Program.ModulesTicked;
    if (ticked[ModuleDisplay]) {
        separateOnce();
        Item(MenuIdWindowDisplay, u"D&isplay (LCD panel)");
    }
    if (ticked[ModuleCamera]) {
        separateOnce();
        Item(MenuIdWindowCamera, u"C&amera");
    }
    if (ticked[ModuleGps]) {
        separateOnce();
        Item(MenuIdWindowGps, u"&GPS");
    }
    // The device windows a statement opens: listed while the device is in use, so a window
    // the user closed can be shown again during the run.
    if (CharacterLcd.Initialised) {
        separateOnce();
        Item(MenuIdWindowCharacterLcd, u"C&haracter LCD");
    }
    if (WiiController.OpenType != kWiiNone) {
        separateOnce();
        Item(MenuIdWindowWii, u"Wii Co&ntroller");
    }
    // Stands outside separateOnce because the layout item below is there in every build.
    Separator();
    Item(MenuIdResetWindowLayout, u"&Reset Window Layout");
}

void BuildHelpMenu() {
    MenuTitle(MenuBarMain, u"&Help");
    Item(MenuIdWhatWorks, u"&What works...");
    Separator();
    Item(MenuIdAbout, u"&About");
}

// Runs as the last step of a build, when the items exist. Most of these marks are not set again by
// UpdateMenuChecks, so code that changes one of these settings must set the mark itself or have
// the bar built again.
void SetOptionChecks() {
    const EditorSettings& e = Settings.Editor;
    const ProgramSettings& p = Settings.Program;
    const BoardSettings& b = Settings.Board;
    const LayoutSettings& l = Settings.Layout;
    Check(MenuIdViewConsole, ConsoleShownFlag() != 0);
    Check(MenuIdViewPins, l.PinsPanelShown);
    Check(MenuIdViewVariables, l.VariablesPanelShown);
    Check(MenuIdWordWrap, e.EditorWordWrap);
    Check(MenuIdCapitaliseKeywords, e.CapitaliseKeywords);
    Check(MenuIdAutoComplete, e.AutoCompleteBlocks);
    Check(MenuIdAutoClose, e.AutoCloseBrackets);
    Check(MenuIdAutoIndent, e.AutoIndentLines);
    Check(MenuIdSaveOnRun, p.SaveOnRunOption);
    Check(MenuIdBackups, p.BackupsOption);
    Check(MenuIdVariableCase, e.VariableCaseFollowsDim);
    Check(MenuIdBlockGuides, e.BlockGuideLines);
    Check(MenuIdPinHoverTips, b.PinHoverTipsOption);
    Check(MenuIdShowUnusedPinNames, b.ShowUnusedPinNames);
    Check(MenuIdSdCardInserted, b.SdCardPresent);
    Check(MenuIdOpenUsedModules, p.OpenUsedModulesOnLoad);
    Check(MenuIdMuteSound, b.SoundMuted);
    Check(MenuIdTrace, TraceOn != 0);
    // The same test as in BuildSimulateMenu: without a source no board items were added, and
    // BoardsInMenu may hold nothing or an older list.
    if (MenuDataTable.Boards) {
        const std::vector<MenuBoardEntry>& boards = BoardsInMenu;
        // The default -1 equals no index, so without a source for the selection no board is
        // ticked.
        const int selected = MenuDataTable.SelectedBoard ? MenuDataTable.SelectedBoard() : -1;
        for (int k = 0; k < int(boards.size()) && k < MaxBoards; ++k) {
            Check(MenuIdBoardFirst + k, k == selected);
            // A board without files is listed but disabled, which also makes MenuCommandEnabled
            // return 0 for its id.
            Disable(MenuIdBoardFirst + k, !boards[k].HasFiles);
        }
    }
}

} // namespace

// With the LCD in use and no Wii controller open the key ends in "10". BuildWindowMenu tests these
// same two conditions: a further condition that adds or removes items has to enter the key too, or
// a change in it would leave the old items in the bar.
Text MenuBarKey() {
    return ModuleKey() + (CharacterLcd.Initialised ? u'1' : u'0') +
           (WiiController.OpenType != kWiiNone ? u'1' : u'0');
}

// Apply it exactly once to a name. A second pass doubles again: "R&D" becomes "R&&D", then
// "R&&&&D", which would show two signs. Fixed menu texts must not go through it, as their "&"
// marks would be lost.
Text MenuTextOf(const Text& name) {
    Text text;
    text.reserve(name.size());
    for (char16_t c : name) {
        text += c;
        if (c == u'&')
            text += u'&';
    }
    return text;
}

Text RecentFileMenuText(int index, const Text& path) {
    // The mark stands before the last digit of 10, so the tenth entry answers to 0. A mark before
    // the 1 would clash with the first entry. Index 0 gives "&1  path", index 8 gives "&9  path".
    if (index == 9)
        return u"1&0  " + MenuTextOf(path);
    return u"&" + DecimalText(index + 1) + u"  " + MenuTextOf(path);
}

void BuildMainMenu() {
    // Holds off UpdateMenuChecks, which returns at once while this is set, in case anything below
    // leads to it.
    MenuBuilding = 1;
    // Must be stored before UpdateMenuChecks is called below. With the old key still in place,
    // that call would see a difference and build again, and the two functions would call each
    // other without end.
    ModulesMenuKey = MenuBarKey();
    // The window keeps its inner size when the menu bar comes or goes (some toolkits take
    // the bar's height from the client area).
    const bool normal = WindowExists(WindowMain) &&
                        GetWindowState(WindowMain) == WindowState::Normal;
    // Read before FreeMenu, since freeing the bar may already change the inner size. The values
    // are used only for a window in its normal state, so a maximised or minimised one is not
    // resized.
    const int width = WindowWidth(WindowMain), height = WindowHeight(WindowMain);
    FreeMenu(MenuBarMain);
    // Filled at once where the bar shows; without windows, when something first asks.
    CreateMenuLater(MenuBarMain, WindowMain, [] {
        // The callback may run inside BuildMainMenu, where the flag is already 1, or later, where
        // it is 0. Saving and restoring it suits both cases; setting it to 0 at the end would lift
        // the guard too early in the first. Nothing is captured, so the items show the settings of
        // the moment it runs.
        const int building = MenuBuilding;
        MenuBuilding = 1;
        // The order of these calls is the order of the titles in the bar. SetOptionChecks comes
        // after them because it marks items they add.
        BuildFileMenu();
        BuildEditMenu();
        BuildViewMenu();
        BuildOptionsMenu();
        BuildToolsMenu();
        BuildSimulateMenu();
        BuildWindowMenu();
        BuildHelpMenu();
        SetOptionChecks();
        MenuBuilding = building;
    });
    if (normal && (WindowWidth(WindowMain) != width || WindowHeight(WindowMain) != height))
        ResizeWindow(WindowMain, UiKeep, UiKeep, width, height);
    // Has to be cleared before the next call, which would otherwise return without setting any
    // mark.
    MenuBuilding = 0;
    UpdateMenuChecks();
    if (ToolBarExists(ToolbarMain) && ShellHookTable.UpdateRunButtons)
        ShellHookTable.UpdateRunButtons();
}

void UpdateMenuChecks() {
    if (MenuBuilding)
        return;
    // The device state or the modules have changed since the last build, so items must come or go
    // and marks alone are not enough. BuildMainMenu stores the new key and calls this function
    // again, so the marks are already set when it returns.
    if (MenuBarKey() != ModulesMenuKey) {
        BuildMainMenu();
        return;
    }
    if (!MenuExists(MenuBarMain))
        return;
    // Each row holds the View id, the Window id and the shown flag, read anew at every call; both
    // items get the same mark. The rows are not filtered by module, so marks are also set for ids
    // that the bar does not hold at the moment.
    const int pairs[][3] = {
        {MenuIdViewSerialTerminal, MenuIdWindowSerialTerminal, SerialTerminalShown},
        {MenuIdViewI2cDevices, MenuIdWindowI2cDevices, I2cDevicesShown},
        {MenuIdViewServos, MenuIdWindowServos, ServosShown},
        {MenuIdViewWs2812, MenuIdWindowWs2812, Ws2812Shown},
        {MenuIdViewKeypad, MenuIdWindowKeypad, KeypadShown},
        {MenuIdViewPulseDistance, MenuIdWindowPulseDistance, PulseDistanceShown},
        {MenuIdViewPicoDevice, MenuIdWindowPicoDevice, PicoDeviceShown},
        {MenuIdViewDs18b20, MenuIdWindowDs18b20, Ds18b20Shown},
        {MenuIdViewIrRemote, MenuIdWindowIrRemote, IrRemoteShown},
        {MenuIdViewWifiSim, MenuIdWindowWifiSim, WifiSimShown},
        {MenuIdViewDisplay, MenuIdWindowDisplay,
         DisplayShownFlag()},
    };
    for (const auto& p : pairs) {
        Check(p[0], p[2] != 0);
        Check(p[1], p[2] != 0);
    }
    Check(MenuIdWindowWatch, FlagOrVisible(ShellHookTable.WatchWindowShown, WindowWatch));
    // The main window's item is ticked whatever the state.
    Check(MenuIdWindowMain, true);
    Check(MenuIdWindowConsole, ConsoleShownFlag() != 0);
    Check(MenuIdWindowCamera, VisibleWindow(WindowCamera));
    Check(MenuIdWindowGps, VisibleWindow(WindowGps));
    Check(MenuIdWindowPicoPicture, VisibleWindow(WindowPicoPicture));
    Check(MenuIdWindowCommand, VisibleWindow(WindowCommand));
    Check(MenuIdWindowCharacterLcd, VisibleWindow(WindowCharacterLcd));
    Check(MenuIdWindowWii, VisibleWindow(WindowWii));
}

void BuildPopupMenus() {
    // Each pop-up is filled only when CreatePopupMenu reports success; a failure leaves that one
    // out and the others are still tried.
    if (CreatePopupMenu(PopupEditor)) {
        const int m = PopupEditor;
        MenuItem(m, MenuIdCopy, u"Copy Selected Text\tCtrl+C");
        MenuItem(m, MenuIdCut, u"Cut\tCtrl+X");
        MenuItem(m, MenuIdPaste, u"Paste\tCtrl+V");
        MenuItem(m, MenuIdSelectAll, u"Select All\tCtrl+A");
        MenuBar(m);
        MenuItem(m, MenuIdFindReplace, u"Find / Replace...\tCtrl+F");
        MenuItem(m, MenuIdFindNext, u"Find Next\tF3");
        MenuBar(m);
        MenuItem(m, MenuIdAddWatch, u"Add Watch");
        MenuBar(m);
        MenuItem(m, MenuIdCommentSelected, u"Mark All Selected as Comments");
        MenuItem(m, MenuIdUncommentSelected, u"Remove Selected Comments");
        MenuBar(m);
        MenuItem(m, MenuIdClearBreakpoint, u"Clear Breakpoint");
        MenuItem(m, MenuIdClearAllBreakpoints, u"Clear All Breakpoints");
    }
    if (CreatePopupMenu(PopupI2cDeviceTypes)) {
        const int m = PopupI2cDeviceTypes;
        // In these texts "&&H68" shows as "&H68", the BASIC form of a hexadecimal address; a
        // single "&" would be taken as an access mark.
        MenuItem(m, MenuIdI2cAddDs3231, u"DS3231 real time clock  (&&H68)");
        MenuItem(m, MenuIdI2cAddLm75, u"LM75 temperature sensor  (&&H48)");
        MenuItem(m, MenuIdI2cAddPcf8574, u"PCF8574 8-bit I/O expander  (&&H20)");
        MenuItem(m, MenuIdI2cAdd24c32, u"24C32 EEPROM, 4K bytes  (&&H50)");
        MenuItem(m, MenuIdI2cAddGeneric, u"Generic device (choose the registers)");
    }
    if (CreatePopupMenu(PopupConsoleColours)) {
        const int m = PopupConsoleColours;
        MenuItem(m, MenuIdConsoleTextColour, u"Text Colour...");
        MenuItem(m, MenuIdConsoleBackColour, u"Background Colour...");
        MenuBar(m);
        MenuItem(m, MenuIdConsoleGreenOnBlack, u"Green on Black (the usual)");
        MenuItem(m, MenuIdConsoleAmberOnBlack, u"Amber on Black");
        MenuItem(m, MenuIdConsoleBlackOnWhite, u"Black on White");
        MenuItem(m, MenuIdConsoleWhiteOnGrey, u"White on Dark Grey");
    }
}

// ---------------------------------------------------------------------------------------
// Keyboard shortcuts

namespace {

struct Shortcut {
    int Key;
    int Id;
};

// The modifier is a bit joined to the key code, so one int holds the whole combination and can be
// compared directly, as the code window's loop does. Letters are given as capitals.
constexpr int Ctrl(int key) { return KeyControl | key; }
constexpr int Shift(int key) { return KeyShift | key; }

// Key names in the item texts above repeat these rows by hand, so a changed key has to be changed
// in both places. F11 has an id of its own, apart from the Step id of F7.
const Shortcut kMainShortcuts[] = {
    {Ctrl('N'), MenuIdNew},       {Ctrl('O'), MenuIdOpen},       {Ctrl('S'), MenuIdSave},
    {Ctrl('W'), MenuIdCloseFile}, {Ctrl('K'), MenuIdViewConsole}, {KeyF5, MenuIdRun},
    {Ctrl(KeyF7), MenuIdCheck},   {KeyF2, MenuIdDeploy},         {KeyF6, MenuIdPause},
    {KeyEscape, MenuIdBreak},     {Shift(KeyF5), MenuIdStop},    {KeyF8, MenuIdTrace},
    {KeyF7, MenuIdStep},          {KeyF10, MenuIdStepOver},      {Shift(KeyF10), MenuIdSkipLine},
    {KeyF11, MenuIdStepF11},      {Ctrl('D'), MenuIdBringPopOuts}, {Ctrl('F'), MenuIdFindReplace},
    {KeyF3, MenuIdFindNext},      {Shift(KeyF3), MenuIdFindPrevious},
};

// Has no Escape, Return, Up or Down. AddCommandBoxShortcuts relies on the last three being free in
// the command window.
const Shortcut kPopOutShortcuts[] = {
    {KeyF5, MenuIdRun},           {KeyF6, MenuIdPause},       {Shift(KeyF5), MenuIdStop},
    {KeyF7, MenuIdStep},          {KeyF8, MenuIdTrace},       {KeyF10, MenuIdStepOver},
    {Shift(KeyF10), MenuIdSkipLine}, {KeyF11, MenuIdStepF11}, {Ctrl('D'), MenuIdBringPopOuts},
    {Ctrl('K'), MenuIdViewConsole},
};

// Return, Ctrl+C and Escape send ids of the console's own, where the main window's Escape sends
// MenuIdBreak. SetConsoleMonitorShortcuts puts two of these rows back by hand, so a change to
// Escape or Ctrl+C here must be made there too.
const Shortcut kConsoleShortcuts[] = {
    {KeyReturn, MenuIdConsoleEnter}, {Ctrl('C'), MenuIdConsoleCtrlC},
    {Ctrl('K'), MenuIdViewConsole},  {KeyF5, MenuIdRun},
    {Ctrl(KeyF7), MenuIdCheck},      {KeyF2, MenuIdDeploy},
    {KeyF6, MenuIdPause},            {KeyEscape, MenuIdConsoleEsc},
    {Shift(KeyF5), MenuIdStop},      {KeyF8, MenuIdTrace},
    {KeyF7, MenuIdStep},             {KeyF10, MenuIdStepOver},
    {KeyF11, MenuIdStepF11},
};

// Escape and Ctrl+C replace keys of kConsoleShortcuts; the other five are bound only while
// monitoring. A key added here that the usual console table also has must be removed and restored
// in SetConsoleMonitorShortcuts.
const Shortcut kMonitorShortcuts[] = {
    {KeyEscape, MenuIdMonitorEsc}, {KeyBack, MenuIdMonitorBackspace}, {KeyUp, MenuIdMonitorUp},
    {KeyDown, MenuIdMonitorDown},  {KeyLeft, MenuIdMonitorLeft},      {KeyRight, MenuIdMonitorRight},
    {Ctrl('C'), MenuIdSendCtrlC},
};

const Shortcut kRunStopShortcuts[] = {
    {KeyF5, MenuIdRun}, {KeyEscape, MenuIdBreak}, {Shift(KeyF5), MenuIdStop}};

void AddAll(int window, const Shortcut* table, size_t count) {
    for (size_t i = 0; i < count; ++i)
        AddKeyboardShortcut(window, table[i].Key, table[i].Id);
}

// Takes the row count from the array type, so tables can grow without a count to keep. It also
// accepts a braced list written in the call; that list lives until the call ends, which is long
// enough because the rows are passed on one by one as ints.
template <size_t N> void AddAll(int window, const Shortcut (&table)[N]) {
    AddAll(window, table, N);
}

} // namespace

// Call it once the window exists; for a missing window it does nothing and the keys are not kept
// for later.
void AddWindowShortcuts(int window) {
    if (!WindowExists(window))
        return;
    switch (window) {
    case WindowMain:
        AddAll(window, kMainShortcuts);
        break;
    case WindowCode:
        // The same rows as the main window apart from Shift+F10, so that key does not skip a line
        // while the code window has the focus.
        for (const Shortcut& s : kMainShortcuts) {
            if (s.Key != Shift(KeyF10))
                AddKeyboardShortcut(window, s.Key, s.Id);
        }
        break;
    case WindowPicoPicture:
    case WindowCommand:
        AddAll(window, kPopOutShortcuts);
        break;
    case WindowConsole:
        AddAll(window, kConsoleShortcuts);
        break;
    case WindowFindReplace:
        AddAll(window, {{KeyReturn, MenuIdFindEnter},
                        {KeyEscape, MenuIdFindEsc},
                        {KeyF3, MenuIdFindNext},
                        {Shift(KeyF3), MenuIdFindPrevious}});
        break;
    case WindowSerialTerminal:
        // Return gets an id for each window that uses it, so the event handler can tell from the
        // id alone which window's entry was confirmed.
        AddKeyboardShortcut(window, KeyReturn, MenuIdSerialEnter);
        AddAll(window, kRunStopShortcuts);
        break;
    case WindowI2cDevices:
        AddKeyboardShortcut(window, KeyReturn, MenuIdI2cEnter);
        AddAll(window, kRunStopShortcuts);
        break;
    case WindowServos:
    case WindowWs2812:
    case WindowKeypad:
    case WindowPulseDistance:
    case WindowPicoDevice:
    case WindowDs18b20:
    case WindowIrRemote:
    case WindowWifiSim:
        AddAll(window, kRunStopShortcuts);
        break;
    case WindowDisplay:
    case WindowNetworkMessages:
        // F5 and Escape only: unlike kRunStopShortcuts there is no Shift+F5 here.
        AddKeyboardShortcut(window, KeyF5, MenuIdRun);
        AddKeyboardShortcut(window, KeyEscape, MenuIdBreak);
        break;
    case WindowWebBrowser:
        AddKeyboardShortcut(window, KeyReturn, MenuIdBrowserEnter);
        AddAll(window, kRunStopShortcuts);
        break;
    case WindowDeploy:
        AddKeyboardShortcut(window, KeyF2, MenuIdDeploy);
        break;
    case WindowAutosave:
        // Here F2 saves and runs, where in the main window it deploys; the same key may have a
        // different id in each window.
        AddAll(window, {{KeyF1, MenuIdAutosaveSave},
                        {KeyF2, MenuIdAutosaveSaveRun},
                        {KeyEscape, MenuIdAutosaveCancel}});
        break;
    case WindowGps:
        AddKeyboardShortcut(window, KeyReturn, MenuIdGpsEnter);
        break;
    case WindowModules:
        AddKeyboardShortcut(window, KeyEscape, MenuIdModulesEsc);
        AddKeyboardShortcut(window, KeyReturn, MenuIdModulesEnter);
        break;
    case WindowWatch:
        AddKeyboardShortcut(window, KeyReturn, MenuIdWatchEnter);
        break;
    case WindowCodeAppearance:
        AddKeyboardShortcut(window, KeyEscape, MenuIdAppearanceEsc);
        break;
    default:
        break;
    }
}

// Only the keys that differ are swapped, so Return, F5 and the rest of kConsoleShortcuts stay
// bound while monitoring. It expects AddWindowShortcuts to have bound the usual keys already.
void SetConsoleMonitorShortcuts(bool monitoring) {
    if (!WindowExists(WindowConsole))
        return;
    if (monitoring) {
        // The old bindings go first, so that Escape and Ctrl+C do not have two ids at once.
        RemoveKeyboardShortcut(WindowConsole, KeyEscape);
        RemoveKeyboardShortcut(WindowConsole, Ctrl('C'));
        AddAll(WindowConsole, kMonitorShortcuts);
    } else {
        // Removes all seven monitor keys, Escape and Ctrl+C included, then gives those two their
        // console ids again. Backspace and the arrows stay unbound and go back to the text field.
        // Calling this without monitoring before ends in the same usual state.
        for (const Shortcut& s : kMonitorShortcuts)
            RemoveKeyboardShortcut(WindowConsole, s.Key);
        AddKeyboardShortcut(WindowConsole, KeyEscape, MenuIdConsoleEsc);
        AddKeyboardShortcut(WindowConsole, Ctrl('C'), MenuIdConsoleCtrlC);
    }
}

// The keys are bound to the whole window and not to the box, so they must be taken away with
// RemoveCommandBoxShortcuts when the box loses the focus, or other gadgets there would not get
// Return, Up and Down.
void AddCommandBoxShortcuts() {
    if (!WindowExists(WindowCommand))
        return;
    // Bound before the call below, which refers to this shortcut by its window and key.
    AddKeyboardShortcut(WindowCommand, KeyReturn, MenuIdCommandEnter);
    // The line is the one typed up to Enter: the next line may be typed on at once.
    SetShortcutTakesText(WindowCommand, KeyReturn, GadgetCommandBox);
    AddKeyboardShortcut(WindowCommand, KeyUp, MenuIdCommandUp);
    AddKeyboardShortcut(WindowCommand, KeyDown, MenuIdCommandDown);
}

// Removes by key alone. The command window's fixed table holds none of these three, so no other
// binding is lost.
void RemoveCommandBoxShortcuts() {
    if (!WindowExists(WindowCommand))
        return;
    RemoveKeyboardShortcut(WindowCommand, KeyReturn);
    RemoveKeyboardShortcut(WindowCommand, KeyUp);
    RemoveKeyboardShortcut(WindowCommand, KeyDown);
}

// The whole "exists and is disabled" test is evaluated before the choice, so the result is 1 when
// there is no menu bar at all. The disabled "(no recent files)" item gives 0.
int MenuCommandEnabled(int id) {
    // An id the menu bar lacks is never disabled.
    return MenuExists(MenuBarMain) && IsMenuItemDisabled(MenuBarMain, id) ? 0 : 1;
}

} // namespace tav
