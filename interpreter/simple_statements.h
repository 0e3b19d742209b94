// Small statements that change the interpreter's own state: CLEAR, RANDOMIZE and the
// ON ERROR forms of ON (the statement runner applies the ON ERROR state after each
// statement).
#pragma once
#include <string_view>

namespace tav {

// CLEAR: every global variable, array, constant and structure goes, and the STATIC store.
void CmdClear(std::u16string_view rest);
// RANDOMIZE [seed]: without a seed, the millisecond clock seeds RND.
void CmdRandomize(std::u16string_view rest);
// ON ERROR ABORT | IGNORE | SKIP [n] | CLEAR, the cursor after the word ERROR.
void CmdOnError();

} // namespace tav
