// The three flash slots: programs kept beside the one in memory, each a file of the
// flash folder (slot1.bas to slot3.bas). Slot 3 holds the library while there is one.
// Also Flash_Nuke, which makes the simulated board blank.
#pragma once
#include <string_view>

namespace tav {

constexpr int kFlashSlotCount = 3;

// FLASH LIST | SAVE | OVERWRITE | LOAD | RUN | CHAIN | ERASE | DISK LOAD ... (the text
// after FLASH); the firmware update calls it with "ERASE ALL".
void CmdFlash(std::u16string_view rest);
// A slot number at the cursor, rounded half away from zero: 1 to 3, else 0 with an
// error raised.
int ParseFlashSlot();
// 1 when the slot holds a program, or is slot 3 while there is a library.
int FlashSlotInUse(int slot);
// The Pico Device window's selected slot (1 to 3); 0 with a status hint when none.
int SelectedFlashSlot();
// Tools > Flash_Nuke: after the user's Yes, slots, library, options, pins and drive A:
// are erased.
void FlashNuke();

} // namespace tav
