// The OPTION statement: the language options the interpreter reads (EXPLICIT, DEFAULT,
// BASE; their values are in interpreter/variables.h), the board's AUTORUN setting, the
// display panel, a WebMite's WiFi connection, and the hardware options whose owners
// carry them out.
#pragma once
#include <string_view>

namespace tav {

// OPTION rest (the text after the word OPTION).
void CmdOption(std::u16string_view rest);

} // namespace tav
