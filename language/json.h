// JSON$: a path scanner that walks JSON text straight from its start for each query. It
// builds no tree and checks nothing beyond what it must step over, so a path that does
// not fit gives the empty string, and malformed text that can still be stepped over
// gives its raw characters.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>

namespace tav {

// The value that path selects (steps "key", ".", "[n]"), as text: a string unescaped,
// anything else its JSON text trimmed of spaces; at most 255 characters; "" when the
// path does not match.
Text JsonQuery(std::u16string_view json, std::u16string_view path);
// The characters of the string whose opening quote is at q (1-based), escapes decoded,
// up to the closing quote or the end of the text.
Text JsonUnescape(std::u16string_view json, int64_t q);
// The 1-based position just after the value starting at or after q (white space first).
int64_t JsonSkipValue(std::u16string_view json, int64_t q);

} // namespace tav
