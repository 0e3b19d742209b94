// The USB mouse of the USB boards (the PC mouse over the Display window) and the DEVICE( )
// function that reads the mouse, the gamepads and the Wii controllers.
#pragma once
#include <string_view>

#include "core/value.h"

namespace tav {

// MOUSE OPEN | CLOSE ... | MOUSE INTERRUPT ENABLE [n,] handler | MOUSE INTERRUPT DISABLE
void CmdMouse(std::u16string_view arguments);
// DEVICE( ... ) with the cursor on "(".
void FuncDevice(Value& result);
// DEVICE(MOUSE n, item) with the cursor after the word MOUSE; reads up to ")".
void FuncDeviceMouse(Value& result);

} // namespace tav
