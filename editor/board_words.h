// The checker's vocabulary and the editor's keyword map are built from the interpreter's
// fixed tables and the selected board's command set (core/board_commands.h). Each is built
// when it is first needed and kept while that command set stays the same: the board
// selection's hook (SetEditorKeywords) drops them all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text.h"

namespace tav {

// What a word set was built from. Current() is false until Take() and after a drop or any
// change of the board's name, restriction or number of commands or functions.
class BoardWordsStamp {
public:
  bool Current() const;
  void Take();

private:
  uint64_t drops_ = 0;
  bool taken_ = false;
  Text boardName_;
  int restriction_ = 0;
  size_t commands_ = 0;
  size_t functions_ = 0;
};

// Marks every word set stale: the board's command set changed.
void DropBoardWordSets();

// Calls fn(name) for each field of a "|"-separated list, trimmed and upper-cased, empty
// fields skipped. The view is valid only during the call.
template <typename Fn> void ForEachListedName(std::string_view list, Fn fn) {
  std::string upper;
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) bar = list.size();
    const std::string_view field = TrimSpaces(list.substr(start, bar - start));
    start = bar + 1;
    if (field.empty()) continue;
    upper.assign(field);
    for (char& c : upper) c = UpperAscii(c);
    fn(std::string_view(upper));
  }
}

} // namespace tav
