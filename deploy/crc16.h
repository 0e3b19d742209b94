#pragma once
#include <cstddef>
#include <cstdint>

namespace tav {

// CRC-16/XMODEM: polynomial 0x1021, start 0, most significant bit first.
uint16_t Crc16Xmodem(const uint8_t *data, size_t count, uint16_t crc = 0);

} // namespace tav
