// The mathematics subsystem's services for the rest of the engine: whole numeric arrays
// as arguments and results, byte results, the MATH statement and the MATH( ) function,
// and the AES-128 and Base64 operations on byte lists (shared with LONGSTRING).
#pragma once
#include "core/text.h"
#include "core/value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// ---- Whole arrays as arguments and results ----
// Elements are visited in flat order: the first index runs fastest.

// NAME() at the cursor read into values as doubles: the element count, or -1 after an
// error. Like ReadNumericArray, but the shape record (ArrayDimCount...) is left alone.
int64_t NumericArrayArgument(std::vector<double>& values);
// The same, and for an integer array its elements exactly in integers too (emptied for a
// float array).
int64_t NumericArrayArgument(std::vector<double>& values, std::vector<int64_t>& integers);
// The same as 64-bit integers: an integer array's exactly, a float array's rounded.
int64_t IntegerArrayArgument(std::vector<int64_t>& values);
// Stores values[0..count-1] into the numeric array NAME() at the cursor. Its element
// count must be count, and when rows > 0 its dimensions rows x cols; otherwise raises
// NAME + "() is the wrong size for the result" and stores nothing.
void StoreArrayResults(const std::vector<double>& values, int64_t count, int64_t rows,
                       int64_t cols);
// The same with integers: an integer array takes them exactly, a float array as floats.
void StoreIntegerResults(const std::vector<int64_t>& values, int64_t count, int64_t rows,
                         int64_t cols);
// Stores a byte list into the numeric array NAME() or the string variable at the
// cursor; context ("MATH AES128") leads every message.
void StoreByteResult(const std::vector<uint8_t>& bytes, std::u16string_view context);

// ---- The MATH statement and function ----
// MATH sub-command ...: the statement handler, given the text after the keyword.
void CmdMath(std::u16string_view text);
// MATH( word ... ): the operand handler, the cursor right after the name MATH.
void FuncMath(Value& result);

// ---- AES-128 and Base64 on byte lists ----
// One 16-byte block through AES-128 (encrypt nonzero encrypts); nothing else. 0 when the
// platform's cipher failed.
int AesBlock(int encrypt, const uint8_t key[16], const uint8_t in[16], uint8_t out[16]);
// mode "ECB", "CBC" or "CTR". CBC and CTR encryption put the IV (given, or 16 random
// bytes from the OS when hasIv is 0) in front of the blocks; their decryption takes it
// from the first 16 input bytes. No padding. 1 on success, 0 after raising an error.
int Aes128ByteLists(int encrypt, std::u16string_view mode, const std::vector<uint8_t>& key,
                    const std::vector<uint8_t>& in, const std::vector<uint8_t>& iv, int hasIv,
                    std::vector<uint8_t>& out);
// encode 1: out receives the character codes of the standard Base64 text of in (with
// "=" padding). encode 0: in is read as Base64 text (blanks and line ends skipped,
// stopping at "=" or any other character outside the alphabet, padding optional) and
// out receives the bytes.
void Base64ListCodec(int encode, const std::vector<uint8_t>& in, std::vector<uint8_t>& out);

} // namespace tav
