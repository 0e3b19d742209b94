// BITSTREAM and the DEVICE statement (also written BITBANG), which hands its forms to
// the statements of the devices.
#pragma once
#include <string_view>

namespace tav {

// BITSTREAM pin, count, durations()
void CmdBitstream(std::u16string_view arguments);
// DEVICE word ... | BITBANG word ...
void CmdDevice(std::u16string_view arguments);

// The character LCD and keypad statements, set by their owners: DEVICE LCD and DEVICE
// KEYPAD call them with the text after the word (LCD with the keyword "LCD" first).
// Unset, those forms report that they are not simulated yet.
inline void (*DeviceLcdHandler)(std::u16string_view keyword, std::u16string_view rest) = nullptr;
inline void (*DeviceKeypadHandler)(std::u16string_view rest) = nullptr;

} // namespace tav
