// BIN2STR$ and STR2BIN: numbers to and from the bytes of fixed-size binary types, one
// character per byte, for binary records in files and on I2C, SPI and serial links.
#pragma once
#include "core/value.h"

#include <string_view>

namespace tav {

// Bytes of INT64 ... DOUBLE; 0 for any other word.
int BinaryTypeSize(std::u16string_view type);
// BIN2STR$(type, value [, BIG]) and STR2BIN(type, string$ [, BIG]): name upper case,
// the cursor after it.
void FuncBin2Str(std::u16string_view name, Value& result);

} // namespace tav
