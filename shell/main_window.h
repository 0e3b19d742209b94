// The main window's arrangement: the editor above the Pins and Variables panels (splitters
// 4 and 6), the two pop-outs (the board picture, window 25, and Command and Breakpoints,
// window 26), where every window goes on the screen, and the remembered places.
//
// The places, sizes, shown flags and divider positions are the layout settings
// (Settings.Layout, Settings.Program.ToolWindowX/Y): read at start, kept up to date here,
// written at exit.
#pragma once
#include "core/text.h"

namespace tav {

// The layout text after the last layout (WindowLayoutString).
inline Text LastLayoutText;

// Layout.
void LayoutMainWindow();  // size events of window 0, and start-up
// The editor/panels divider at 70 % of its height and the Pins/Variables divider at half
// its width, both remembered (SavedCodeSplit, SavedPanelSplit).
void SetDefaultDividers();
void LayoutContainers();  // the gadgets inside containers 0, 1, 2 and 3; then window 26
void LayoutPanels();      // applies PinsPanelShown and VariablesPanelShown
void TogglePanel(int menuId); // 117 Pins In Use, anything else Variables
void ResetPanelSplit();   // divider 6 back to 45 % when within 40 pixels of an edge
// Eight integers joined by commas: width and height of container 0, width of container 1,
// heights of containers 2 and 3, width of container 2, width and height of container 111.
Text WindowLayoutString();

// Pop-outs (window 25 or 26).
void ShowPopOutWindow(int window, int show);
void PlacePopOutWindows(int useDefault);
void BringPopOutsToFront(); // Window > Bring Pop-outs to Front, Ctrl+D
int IsWindowShown(int window); // 1 when the window exists and is visible
void ShowBoardMenu();          // the board button 10: pop-up menu 1 under it

// Placement.
// 1 when (x + 60, y + 10) lies on a monitor (enumerated afresh).
int IsPointOnMonitor(int x, int y);
void CentreOverMainWindow(int window);
// Takes the current places and sizes of the normal (not minimised or maximised) windows
// into the layout settings; pop-outs and tool windows only while visible.
void RememberWindowPlacement();
// Sizes the console (includeConsole != 0), the Serial Terminal and the I2C Devices windows
// to their fonts' cells; their places are kept.
void SizeToolWindowsToFonts(int includeConsole);
// Tool windows (the console, Find, Watch, the device and module windows...) placed on
// their first show of the session when they have no remembered place: where they cover
// neither the main window nor another shown window, beside or below the main window when
// the screen has room, else cascaded over the main window; never past the screen's edge.
// Installed as the toolkit's show hook at start-up.
void PlaceWindowOnFirstShow(int window);
// Moves a window to the free place nearest the main window: covering no other window, else
// (overPanels) only the main window's panels and status bar, never its editor. false, the
// window left where it is, when the screen has no such room.
bool PlaceWindowUncovering(int window, bool overPanels = true);
// Counts the window as placed (a remembered place was given to it; byTavrino: a place
// Tavrino chose itself, kept clear of the main window's bars should the window grow), or,
// with -1, forgets every window placed (Reset Window Layout places them afresh) and a
// maximise awaited.
void NoteWindowPlaced(int window, bool byTavrino = false);
// Maximises the main window for Reset Window Layout. Until DonePlacingOverMainWindow the
// pop-outs' default places and the centring over the main window count with the place the
// maximised window takes (a window manager maximises it some time later); the dividers are
// set to their defaults again once the toolkit reports it maximised. The main window's
// remembered place and size (the normal ones just given) are kept until then.
void MaximiseMainWindowForPlacing();
void DonePlacingOverMainWindow();
// True once, when the main window maximised by Reset Window Layout turns out (within a few
// seconds) to have another frame than the places were reckoned with: the placing over it
// starts again, with the maximised window as it stands (DonePlacingOverMainWindow ends it).
bool MaximisedFrameDiffersFromReset();

// Moves a window that grew past its screen's edge back inside (as far as it fits). One still
// at the place Tavrino gave it (not moved by the user since) is moved clear of the main
// window's title, menu and tool bars too, where the screen has room.
void KeepWindowOnScreen(int window);
// Moves a shown window the least way that keeps it inside its screen and clear of the main
// window's title, menu and tool bars (where they will be, while Reset Window Layout
// places the windows over the maximised main window), whatever other window it covers.
void PlaceClearOfMainBars(int window);
// Window menu items and the module items: shows and brings a window forward.
void ActivateWindowByNumber(int window);

// The detached code window: the editor always stays in the main window, so a detach
// request, a dock request and sizing window 2 change nothing.
void SetCodeWindowDetached(int detach);
void LayoutCodeWindow();

// Start-up steps of the main window, in the order start-up calls them.
// Moves window 0 to its remembered place when that is on a monitor; gives the console its
// remembered place (when on a monitor) and size; sizes the Serial Terminal and I2C Devices
// windows to their fonts; moves each tool window to its remembered place when on a monitor.
void RestoreWindowPlaces();
// Remembers the places, maximises window 0 when it was maximised at the last exit, lays it
// out, sets both dividers from the settings (or 70 % of the height and half the width),
// places and shows the pop-outs, sets the menu marks and applies the panel flags.
void ArrangeMainWindowAtStart();
// Before the settings are written: the places (RememberWindowPlacement), whether window 0
// is maximised, and the divider positions to write (the splitter's own position while its
// panels are shown, else the remembered one).
void TakeLayoutIntoSettings();

} // namespace tav
