// Working out an expression for the debugger (watches, value tips) with the program's own
// evaluator, without letting it change what the program sees: the parse and error state
// and the last used array elements are put back afterwards, and names that would read
// input, draw random numbers or run program code are refused before anything runs.
#pragma once
#include <string_view>

#include "core/text.h"
#include "core/value.h"

namespace tav {

// The built-in names a watch or a tip never works out (upper case, with suffix).
bool IsRefusedDebugName(std::u16string_view upperName);
// A SUB or FUNCTION of the program: the editor's declarations or the linked program's.
bool IsProgramRoutineName(std::u16string_view upperName);

// Evaluates expression as a whole expression. requireEnd: text left over is a syntax error
// (else it only makes the result false). Gives true with result set when it worked out;
// false with error holding the evaluator's message (empty when text was left over).
bool EvaluateQuietly(std::u16string_view expression, bool requireEnd, Value& result, Text& error);

} // namespace tav
