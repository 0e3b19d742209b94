// The Pico Device window (window 10): the simulated board as its user sees it, with the
// firmware banner, the flash slots, the library, the current drive folder and the
// Activity log. Its buttons act only by typing the MMBasic command a user would type
// into the command box, so each behaves exactly as that command does.
#pragma once
#include "core/text.h"

namespace tav {
struct WindowEvent;

// The kinds of the rows of the drive list (gadget 193).
constexpr int kDriveEntryFile = 0;
constexpr int kDriveEntryFolder = 1;
constexpr int kDriveEntryParent = 2;

// Draws the banner line, the slot list, the library line, the drive line and the drive
// list again; nothing unless window 10 exists and is shown.
void RefreshPicoDeviceWindow();
// The action of a button of window 10 (185 to 188, 190, 191, 194 to 200), or of a
// double-click on the drive list (193).
void PicoDeviceWindowAction(int gadget);
// The name of the selected row of the drive list and its kind; "" with the status
// "Click a file in the drive A: list first" when no row is selected.
Text SelectedDriveAEntry(int& kind);
// Routes an event of a gadget of window 10: 1 when it was one of the buttons or the
// drive list.
int HandlePicoDeviceGadget(const WindowEvent& event);

} // namespace tav
