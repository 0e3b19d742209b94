// PEEK, POKE and VARADDR on the simulated memory: variables bound to simulated
// addresses, and loose bytes everywhere else.
#pragma once
#include "core/value.h"

#include <cstdint>
#include <string_view>

namespace tav {

// PEEK( ... ), the cursor after the word PEEK.
void FuncPeek(Value &result);
// VARADDR name | name() | name(i [, j]), the cursor after the word; 0 after an error.
int64_t FuncVarAddr();
// POKE BYTE | SHORT | WORD | INTEGER | FLOAT address, value / POKE VAR var, offset, value
void CmdPoke(std::u16string_view text);

// An address or count at the cursor: an integer as it is, a float rounded half away
// from zero (saturating); 0 after an error.
int64_t EvaluateAddress();
// n bytes from address, little-endian, without sign extension (8 give the full pattern).
int64_t ReadSimulatedBytes(int64_t address, int n);
// The n low bytes of value at address, least significant first.
void WriteSimulatedBytes(int64_t address, int64_t value, int n);

} // namespace tav
