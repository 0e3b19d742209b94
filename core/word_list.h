// A list of words for the reader: LIST COMMANDS, LIST FUNCTIONS and the What works text.
#pragma once
#include "core/text.h"

namespace tav {

// The "|"-separated words trimmed, empty words and REM dropped, sorted without regard
// to case, repeats dropped, joined by ", " into lines of at most 70 characters after a
// four-blank indent; every line ends with CR LF.
Text FormatWordList(std::u16string_view words);

} // namespace tav
