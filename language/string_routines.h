// Text routines behind TRIM$, FIELD$ and the regular-expression searches of INSTR and
// LINSTR.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// text with the characters of chars removed from its left end (where "L"), its right
// end ("R") or both ("B"); any other where, or empty chars, removes nothing.
Text TrimCharacters(std::u16string_view text, std::u16string_view chars, std::u16string_view where);

// The n-th field (1-based) of text, cut at any character of delimiters outside quotes;
// quote characters are dropped and the field is trimmed of spaces. "" when there is
// no such field.
Text ExtractField(std::u16string_view text, int64_t n, std::u16string_view delimiters,
                  std::u16string_view quotes);

// 1-based position of the first match of pattern in text at or after start (>= 1),
// 0 when none; matchLength gets the match's length in code units (0 when none). A
// pattern the library refuses raises errorPrefix and the library's message.
int64_t RegexFind(std::u16string_view text, std::u16string_view pattern, int64_t start,
                  int64_t& matchLength,
                  std::u16string_view errorPrefix = u"Bad regular expression: ");

} // namespace tav
