// The platform's cryptographic services: the AES-128 block cipher (FIPS-197, one
// 16-byte block at a time, as ECB without padding) and the operating system's random
// source. Chaining modes and encodings are built above this, in maths/.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tav {

// One block through AES-128 with a 16-byte key. false when the cipher could not run
// (out is then all zero).
bool PlatformAes128Block(bool encrypt, const uint8_t key[16], const uint8_t in[16],
                         uint8_t out[16]);

// Fills count bytes from the operating system's random source (getrandom); false when
// the source failed.
bool PlatformRandomBytes(uint8_t* bytes, size_t count);

} // namespace tav
