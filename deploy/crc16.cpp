/*
 * Shifts each byte through a 16-bit remainder, top bit first; passing an earlier result as crc
 * continues it over more data.
 */
#include "deploy/crc16.h"

namespace tav {

uint16_t Crc16Xmodem(const uint8_t *data, size_t count, uint16_t crc) {
    for (size_t i = 0; i < count; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

} // namespace tav
