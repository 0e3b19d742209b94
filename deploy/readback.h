// Comparing the program a real board lists (LIST ALL) with what was sent, looking past
// what the board changes by itself: letter case, blanks, "?" for PRINT, comments removed
// by CRUNCH and long lines the listing wraps.
#pragma once
#include <string>

namespace tav {

int CompareWithPico(const std::string &text, int &matched, bool crunched);
std::string NormaliseListedLine(const std::string &line);
std::string StripLineComment(const std::string &line);

} // namespace tav
