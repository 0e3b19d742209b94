// The in-place assignments MID$( ) =, BYTE( ) =, BIT( ) = and LMID( ) =, and the
// program's 64 flags (FLAG(n) =, FLAGS = and the FLAG( ) function). LET, the implied
// assignment, TIMER = and INC are run by the executor itself.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>

namespace tav {

// The program's flags, bit 0 to bit 63. 0 when Tavrino starts; no run, NEW or reset
// clears it (MM.FLAGS reads it whole).
extern int64_t FlagBits;

// keyword "MID$", "BYTE", "BIT" or "LMID"; text the rest of the statement after it.
void CmdSubstringAssign(std::u16string_view keyword, std::u16string_view text);
// MID$ and LMID: the first p - 1 characters of current, the whole of text, then current
// from character p + n on (n < 0 counts as text's length). Raises keyword + ": start p
// is outside the string" and gives false unless 1 <= p <= length + 1.
bool SpliceSubstring(std::u16string_view keyword, const Text& current, int64_t p, int64_t n,
                     const Text& text, Text& result);
// keyword "FLAG" or "FLAGS"; text the rest of the statement after it.
void CmdFlag(std::u16string_view keyword, std::u16string_view text);
// FLAG( n ), entered with the cursor after the name.
void FlagFunction(Value& result);

} // namespace tav
