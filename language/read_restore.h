// READ, RESTORE and DATA items read by number for other statements.
#pragma once
#include <cstdint>
#include <string_view>

namespace tav {

// READ variable [, variable ...]
void CmdRead(std::u16string_view text);
// RESTORE [label or line number]
void CmdRestore(std::u16string_view text);
// DATA item index (0-based) evaluated and rounded half away from zero; 0 outside the
// list. An evaluation error stays pending; the READ pointer does not move.
int64_t DataItemInteger(int64_t index);

} // namespace tav
