// XMODEM, YMODEM and ZMODEM in the simulation: the PC end of a transfer is the PC
// itself, so each statement opens a file requester and becomes a file copy between a PC
// file and a drive, or between a PC file and the program in the editor.
#pragma once
#include <cstdint>
#include <string_view>

namespace tav {

// YMODEM SENDs of an unnamed program so far (FILE1.DAT, FILE2.DAT, ...).
inline int64_t YmodemFileCounter = 0;

// keyword SEND | S | RECEIVE | R | CRUNCH | C [f$]: keyword XMODEM, YMODEM or ZMODEM.
void CmdModemTransfer(std::u16string_view keyword, std::u16string_view rest);

} // namespace tav
