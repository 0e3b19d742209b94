// Long strings: text longer than 255 characters held in a one-dimensional integer
// array. The first element NAME(OPTION BASE) holds the whole text in its string slot
// and the length in its number; every further element gives room for 8 characters.
// The LONGSTRING statement, the long-string functions (LLEN ... LINPUT, JSON$) and
// BOUND live here; other subsystems (the WEB statement, LMID) store through
// StoreLongString.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>

namespace tav {

// NAME() at the cursor, which must be a one-dimensional integer array: its descriptor,
// with level and upper bound filled; nullptr after an error. The name (upper case, with
// its suffix) is left in LastArrayArgument.
Variable* ParseLongStringArray(int64_t& level, int64_t& ub);
// Characters a long string of that upper bound holds: (ub - OPTION BASE) x 8.
int64_t LongStringCapacity(int64_t ub);
// Stores text whole as the long string NAME() of that level; a text over the capacity
// raises "Long string too long for NAME() (room for N characters)" and stores nothing.
// 1 when stored.
int StoreLongString(int64_t level, std::u16string_view name, int64_t ub, std::u16string_view text);

// LONGSTRING word ...: the text after the keyword.
void CmdLongstring(std::u16string_view text);
// LONGSTRING AES128 ... / BASE64 ..., the cursor after the word (upper case).
void CmdLongstringCipher(std::u16string_view word);
// LLEN, LGETBYTE, LGETSTR$, LINSTR, LCOMPARE, LINPUT, JSON$ and BOUND: name upper case,
// the cursor just after it.
void FuncLongString(std::u16string_view name, Value& result);
// LMID(array%(), p [, n]) = text$: the text after the keyword.
void CmdLongMidAssign(std::u16string_view text);

} // namespace tav
