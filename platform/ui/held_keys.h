// The PC keyboard as the simulated USB keyboard and gamepad read it: which keys are held
// now and which lock keys are on, by Windows virtual-key number (the numbering the
// KEYDOWN scan order follows). The window back end feeds it from the keyboard's own state
// while Tavrino has the keyboard, whichever gadget has the focus (from the key events where
// that state cannot be read); headless tests press keys through it.
#pragma once

namespace tav {

// Virtual-key numbers used by name.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18;
constexpr int Capital = 20, Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35;
constexpr int Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45, Delete = 46;
constexpr int LWin = 91, RWin = 92, Numpad0 = 96, F1 = 112, NumLock = 144, Scroll = 145;
constexpr int LShift = 160, RShift = 161, LControl = 162, RControl = 163, LMenu = 164,
              RMenu = 165;
constexpr int Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
              Oem2 = 191, Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222;
} // namespace vk

constexpr int kVirtualKeyCount = 256;

// A key pressed (held true) or let go; numbers outside 1 to 255 are ignored. The sided
// Shift, Ctrl and Alt keys also hold the plain Shift, Control and Menu numbers.
void SetKeyHeld(int key, bool held);
bool IsKeyHeld(int key);
// Caps Lock, Num Lock and Scroll Lock switched on (vk::Capital, vk::NumLock, vk::Scroll).
void SetLockKeyOn(int key, bool on);
bool IsLockKeyOn(int key);
// Every key let go (the application lost the focus, or a test starts clean).
void ReleaseAllKeys();

} // namespace tav
