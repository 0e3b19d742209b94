// Housekeeping of the tool windows: the fonts of the two text-heavy ones (the Serial
// Terminal's log and the I2C bus log), the clean state for a new or closed program, and
// Window > Reset Window Layout.
#pragma once

namespace tav {

// Tool-window index 1 (Serial Terminal, font 3 on its log) or 2 (I2C Devices, font 4 on
// the bus log); other indexes do nothing. An empty font name becomes "Consolas" and a size
// outside 6 to 72 becomes 10, both kept in the settings; the font is made again and set on
// the log when the log exists.
void ApplyToolWindowFont(int index);
// The font requester for index 1 or 2 (buttons "Font..." and "Log Font..."): a confirmed
// choice is kept (bold and italic only), applied, and the windows are sized to the fonts.
void ChooseToolWindowFont(int index);

// A new or closed program: the console emptied, the device windows, the Web Browser,
// Network Messages and Display windows hidden, and every Break On row cleared.
void ResetToolWindows();

// Window > Reset Window Layout: the main window centred at 1000 x 660 and maximised, the
// dividers at their start positions, the pop-outs and tool windows at their default
// places, the console sized to its font; status "Window layout reset".
void ResetWindowLayout();
// Called on each size event of the main window: once the window Reset Window Layout maximised
// is reported maximised (soon after) with another frame than its places were reckoned with,
// the windows it placed are placed again over it as it stands.
void RedoResetPlacesIfFrameChanged();

} // namespace tav
