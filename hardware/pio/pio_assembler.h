// The PIO assembler: PIO ASSEMBLE hands it one source line at a time; the lines between
// .program and .end are assembled into the block's instruction memory.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "core/text.h"

namespace tav {

inline std::vector<Text> PioSourceLines;
inline int PioAssembling = 0;
inline int PioAssemblyPio = 0;
inline int64_t PioOrigin = 0;
inline int64_t PioSideSetCount = 0;
inline int PioSideSetOpt = 0;
inline int64_t PioWrapTarget = 0;
inline int64_t PioWrap = 31;
inline int64_t PioNextLine = 0;

using PioLabels = std::map<Text, int64_t>;

// One source line of PIO ASSEMBLE for the given block.
void PioAssembleLine(int block, std::u16string_view line);
// Run by .end: assembles the collected lines; list = 1 prints them on the console.
void PioAssembleProgram(int list);
// One instruction line (label already removed) -> its 16-bit word, or -1 after raising
// a message (-1 without one for a line with no words).
int64_t PioAssembleInstruction(std::u16string_view line, const PioLabels& labels);
// "0x..", "0b.." or text starting with a decimal digit; ok = 0 for anything else.
int64_t PioNumber(std::u16string_view text, int& ok);

} // namespace tav
