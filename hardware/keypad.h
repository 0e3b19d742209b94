// The matrix keypad: KEYPAD takes eight (or seven) pins and a variable, and the Keypad
// window (8) delivers key codes to it, directly or through the program's interrupt.
#pragma once
#include "core/text.h"
#include "hardware/hardware.h"

namespace tav {

// The key variable, its last code, the handler and the pending flag live with the other
// interrupt sources (KeypadVariable, KeypadKeyCode, KeypadInterruptSub,
// KeypadInterruptPending); this is the rest of the keypad.
struct KeypadRecord {
  int Active = 0;
  int Pins[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // r1..r4, c1..c4; -1 no pin
  int Columns = 3;
};
inline KeypadRecord KeypadState;

// The window's key labels and codes, in reading order four per row.
extern const char16_t* const KeypadKeyLabels[16];
extern const int KeypadKeyCodes[16];

// The window's key buttons: delivers the code of key index (0 to 15).
void PressKeypadKey(int index);
// The window's status line and its fourth column (A to D), enabled for a 4 x 4 keypad.
void RefreshKeypadStatus();

} // namespace tav
