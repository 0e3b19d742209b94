// The MEMORY statement (the memory report, and SET, COPY, PACK and UNPACK on the
// simulated memory that PEEK and POKE reach) and SAVE DATA / LOAD DATA, which move
// stretches of that memory to and from files on the simulated drives.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// Most bytes one MEMORY, SAVE DATA or LOAD DATA statement may touch (16 MB).
constexpr int64_t kMaxMemoryTransfer = 16777216;

// MEMORY [SET | COPY | PACK | UNPACK ...]: the text after the keyword.
void CmdMemory(std::u16string_view text);
// MEMORY PACK (isUnpack 0) or UNPACK (1), the cursor after the word.
void CmdMemoryPack(int isUnpack);
// The memory report printed by MEMORY alone.
void MemoryReport();
// SAVE DATA fname$, address, nBytes (isSave 1) / LOAD DATA fname$, address (0), the
// cursor after DATA.
void CmdSaveLoadData(int isSave);
// SAVE or LOAD followed by DATA: runs it and gives 1; 0 for any other statement.
int RouteSaveLoadData(std::u16string_view keyword, std::u16string_view rest);

} // namespace tav
