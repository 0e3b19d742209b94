// Fold levels behind the Block Guide Lines, computed from the program text alone.
#pragma once
#include <string_view>
#include <vector>

namespace tav {

// The editor control's fold level encoding (Scintilla's values).
constexpr int FoldLevelBase = 0x400;
constexpr int FoldLevelHeaderFlag = 0x2000;
constexpr int FoldLevelNumberMask = 0x0FFF;

// One fold level per line of text (LF line ends): the block depth at the line's start,
// with the header flag on lines that open a block or stand between two parts of one
// (ELSE, CASE). lineCount lines are produced; missing lines get the running depth.
void ComputeFoldLevelsOfText(std::string_view text, int lineCount, std::vector<int>& levels);

} // namespace tav
