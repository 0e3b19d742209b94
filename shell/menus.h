// The menu bar of the main window (menu 0), the pop-up menus 2 to 4 and every window's
// keyboard shortcuts. A menu item, its shortcut and its toolbar button share one id and
// send one menu event (core/ids.h).
//
// The menu bar is never edited in place: BuildMainMenu builds it whole from the data that
// its sub-menus show (recent files, project, drive folders, boards, the modules in use);
// UpdateMenuChecks only sets the marks of the window items.
#pragma once
#include <vector>

#include "core/text.h"

namespace tav {

inline int MenuBuilding = 0;   // 1 while BuildMainMenu runs
inline Text ModulesMenuKey;    // the menu bar key (MenuBarKey) it was last built for

// The module key (ModuleKey) and two digits more: the character LCD in use (after LCD INIT)
// and a Wii controller open, whose windows the Window menu then lists. A change rebuilds
// the menu bar.
Text MenuBarKey();
// Builds menu 0 anew on window 0 and sets every check mark; then UpdateMenuChecks and,
// when the main toolbar exists, the run buttons (ShellHookTable.UpdateRunButtons).
void BuildMainMenu();
// Sets the marks of the window items from the shown flags; rebuilds the menu bar instead
// when the module key changed. Nothing while the menu bar is being built.
void UpdateMenuChecks();
// Pop-up menus 2 (code editor), 3 (I2C device types) and 4 (console colours).
void BuildPopupMenus();

// The data the menu bar shows that other parts own. Unset sources give the default
// noted beside them.
struct MenuBoardEntry {
    Text Name;
    bool HasFiles = true;
};
struct MenuDataSources {
    std::vector<MenuBoardEntry> (*Boards)() = nullptr; // default: none
    int (*SelectedBoard)() = nullptr;                  // default -1
    Text (*BoardName)() = nullptr;                     // default "PicoMite"
    Text (*DriveARoot)() = nullptr;                    // default: the drive A: setting
    Text (*DriveBRoot)() = nullptr; // made sure to exist first; default: the setting
};
extern MenuDataSources MenuDataTable;

// The recent files' menu texts: "&1  path" ... "&9  path", "1&0  path".
Text RecentFileMenuText(int index, const Text& path);
// A file or folder name as a menu item's text shows it: each "&" doubled, so the toolkit
// reads none of them as an access mark ("R&D.bas" is not "RD.bas").
Text MenuTextOf(const Text& name);

// Keyboard shortcuts: the fixed table of a window (0, 1, 2, 3 to 18, 25, 26, 27, 31, 32).
void AddWindowShortcuts(int window);
// The console's keys while a real board is monitored (Esc, Backspace, arrows and Ctrl+C go
// to the board) or back to the usual console keys.
void SetConsoleMonitorShortcuts(bool monitoring);
// Enter, Up and Down of the command box (window 26) while it has the focus.
void AddCommandBoxShortcuts();
void RemoveCommandBoxShortcuts();

// 0 when the menu bar holds the item id and it is disabled: a shortcut of a disabled item
// does nothing. Ids the menu bar does not hold count as enabled.
int MenuCommandEnabled(int id);

} // namespace tav
