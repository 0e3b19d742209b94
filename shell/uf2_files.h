// UF2 firmware files, only ever read: which chip and MMBasic version a file holds and
// which of Tavrino's boards it fits (Tools > Load UF2), and the simulated firmware update
// of the Pico Device window's Copy UF2 File button.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace tav {

constexpr uint32_t kUf2FirstMagic = 0x0A324655;
constexpr uint32_t kUf2SecondMagic = 0x9E5D5157;

// 1 when the file at path (a PC path) is a UF2 file: 512 bytes to 64 MiB, the first
// block's two magic words right. version ("6.00.02"), chip ("RP2040", "RP2350") and the
// index of the board that fits are "" / -1 when not found; all three are set either way.
int ReadUf2Info(const Text& path, int& board, Text& version, Text& chip);
// Tools > Load UF2 (information only): tells what a chosen file holds and offers to make
// the board it fits the simulated one.
void LoadUf2Info();
// Copy UF2 File in BOOTSEL mode: a chosen firmware file becomes the simulated firmware
// (after asking, the flash slots and library are erased as a real update does), then
// the simulated Pico restarts.
void CopyUf2ToPico();

} // namespace tav
