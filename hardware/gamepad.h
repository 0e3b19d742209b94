// USB host input of the boards whose name holds "USB": two gamepads on channels 3 and 4,
// set in the USB gamepad window (28) and partly pressed from the PC keyboard, and KEYDOWN( )
// reading the PC keyboard as the board's USB keyboard.
#pragma once
#include <string_view>

#include "core/text.h"
#include "core/value.h"

namespace tav {

constexpr int kGamepadAxes = 6;   // LX, LY, RX, RY, L, R
constexpr int kGamepadButtons = 16;

// Channels 1 to 4 (index 0 unused); plugged-in flags and pad types live in hardware.h
// (GamepadPluggedIn, GamepadPadType), the handlers and pending flags with the other
// interrupt sources.
struct GamepadState {
  int Buttons[5] = {};          // the 16 bits the program sees
  int Axes[5][kGamepadAxes] = {};
  int ClickedButtons[5] = {};   // the window's toggle buttons held down
  int InterruptMask[5] = {65535, 65535, 65535, 65535, 65535};
  int WindowChannel = 3;        // the channel the window shows, 3 or 4
  int KeyBits = 0;              // the button bits last read from the PC keys
  int PadsReady = 0;            // the pads were set up (the window's first build)
};
inline GamepadState Gamepads;

// The button names, bit 0 first (the window's buttons in this order).
extern const char16_t* const GamepadButtonNames[kGamepadButtons];
// "LX", "LY", "RX", "RY", "L", "R" for index 0 to 5.
Text GamepadItemName(int index);

// GAMEPAD INTERRUPT ENABLE n, handler [, mask] | INTERRUPT DISABLE n | HAPTIC | COLOUR |
// MONITOR | CONFIGURE ...
void CmdGamepad(std::u16string_view arguments);
// DEVICE(GAMEPAD n, item) with the cursor after the word GAMEPAD; reads up to ")".
void FuncDeviceGamepad(Value& result);
// KEYDOWN(n) with the cursor on "(".
void FuncKeydown(Value& result);
// The KEYDOWN code of a virtual key (US layout), 0 for a key that has none.
int VkToKeyCode(int key, bool shift);

// New button bits of a channel: raises the channel's interrupt when a masked bit changed.
void SetGamepadButtons(int channel, int bits);
// Once per simulation tick: the PC keys pressing channel 3's buttons.
void PollGamepadKeys();
// Around each run: every channel's handler cleared, its mask 65535, nothing pending; the
// MOUSE handler too. The pads keep their state.
void ResetInputInterrupts();

// The window: built (with the pads) on first use, shown without taking the focus.
void ShowGamepadWindowNow();
// The window's gadgets: 1 when gadget is one of them.
int HandleGamepadWindowEvent(int gadget);
// The window's gadgets in line with the shown channel's pad.
void ShowGamepadValues();

// "n, item)" of DEVICE(GAMEPAD ...) and DEVICE(MOUSE ...): the channel 1 to 4 and the
// item, a bare word or a string (upper case); false after an error.
bool ReadDeviceChannelItem(const char16_t* device, int& channel, Text& item);
// A SUB, FUNCTION or label name at the cursor for a device interrupt; raises "Interrupt
// routine NAME not found" otherwise. "" after an error.
Text ParseDeviceInterruptRoutine();

} // namespace tav
