// The words the checker and the editor's colouring know: the interpreter's statements and
// built-in functions, the keywords that only appear inside statements, and the selected
// board's commands and functions (core/board_commands.h). One look-up tells what a word
// is: the interpreter's fixed words come from a table made when Tavrino is compiled, the
// board's from its command set as it is at that moment, so nothing is built at run time
// and nothing can go stale when another board is chosen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/text.h"

namespace tav {

// What a word is; a word may be several of these.
enum WordRole : uint8_t {
  WordStatement = 1,        // a statement the interpreter executes
  WordBuiltin = 2,          // a built-in function
  WordCheckerKeyword = 4,   // a reserved word of the checker's own list
  WordEditorKeyword = 8,    // coloured as a command by the editor
  WordEditorFunction = 16,  // coloured as a function by the editor (MM.ERRNO...)
  WordBoardCommand = 32,    // listed by the board's command files
  WordBoardFunction = 64,   // listed by the board's function files
};
// The roles that make a reserved word for the checker.
inline constexpr uint8_t ReservedWordRoles =
    WordStatement | WordBuiltin | WordCheckerKeyword | WordBoardCommand | WordBoardFunction;

// The editor's style of a word with these roles (StyleKeyword or StyleFunction), 0 for
// none: the board's word over the interpreter's, a function over a command.
int EditorStyleOfRoles(uint8_t roles);

// The roles of a word, matched exactly (the words are upper case). A byte text is UTF-8.
uint8_t WordRoles(std::u16string_view word);
uint8_t WordRoles(std::string_view word);
// A built-in function's least and most arguments; none for a word without a listed count.
std::optional<std::pair<int, int>> BuiltinArityOf(std::u16string_view word);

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
