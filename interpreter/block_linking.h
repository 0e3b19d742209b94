// Links every block statement to its partner once per load, so block statements
// jump along links at run time instead of searching the program.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/name_map.h"
#include "core/text.h"

namespace tav {

// SUB or FUNCTION name (upper case, with its type suffix) -> its defining statement.
inline NameMap<int> RoutineLines;
// The names in RoutineLines that are FUNCTIONs.
inline NameMap<bool> FunctionNames;

// Checker mode: block errors go to the problem list instead of stopping a run.
inline int CheckingMode = 0;

// 1 when the whole table was linked; 0 after the first error, already reported
// through ReportLineError.
int BuildBlockLinks();

// The first NEXT after statement after that closes the FOR statement head (also a second
// NEXT of it); 0 when there is none.
int NextOfLoopAfter(int head, int after);

// NextLine = the statement of a label or line number; raises when unknown.
void GotoLabel(std::u16string_view target);

// The statement at or after an editor line (for the live edit of a paused program).
int LineIndexForSourceLine(int sourceLine, int statementOffset);

// The first statement after typeLine that reads END TYPE (runs of two blanks count
// as one, any case); 0 when there is none.
int FindEndTypeLine(int typeLine);

} // namespace tav
