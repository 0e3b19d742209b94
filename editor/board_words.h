// The words the checker and the editor's colouring know: the interpreter's statements and
// built-in functions, the keywords that only appear inside statements, and the selected
// board's commands and functions (core/board_commands.h). One table holds them all, each
// word once with what it is; it is built when first needed and kept while the board's
// command set stays the same (the board selection's hook, SetEditorKeywords, drops it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Upper-case words (stored as written after ASCII upper-casing) with their roles, the
// built-in functions' argument counts and the board commands' syntax. Lookups are exact
// and allocate nothing; a byte text matches the word of the same code units.
class WordTable {
public:
  void Clear();
  void Reserve(size_t words);
  // Adds roles to the word (upper-cased; empty is ignored). A byte text is UTF-8.
  void Add(std::u16string_view word, uint8_t roles);
  void Add(std::string_view word, uint8_t roles);
  // Adds roles to every field of a "|"-separated list (trimmed; empty fields skipped).
  void AddList(std::string_view list, uint8_t roles);
  // Adds a built-in function with its least and most arguments (none when minArgs < 0).
  void AddFunction(std::u16string_view word, uint8_t roles, int minArgs, int maxArgs);

  uint8_t RolesOf(std::u16string_view word) const;
  uint8_t RolesOf(std::string_view word) const;
  std::optional<std::pair<int, int>> ArityOf(std::u16string_view word) const;
  size_t Size() const { return entries_.size(); }
  // Calls fn(word, roles) for every word, in no particular order.
  template <typename Fn> void ForEach(Fn fn) const {
    for (const Entry& e : entries_) fn(std::u16string_view(store_).substr(e.key, e.keyLength), e.roles);
  }

private:
  struct Entry {
    uint32_t hash;
    uint32_t key; // offset into store_
    uint16_t keyLength;
    uint8_t roles;
    bool hasArity;
    int16_t minArgs;
    int16_t maxArgs;
  };
  template <typename C> const Entry* Find(std::basic_string_view<C> word, uint32_t hash) const;
  // The entry of the upper-case word in scratch_, made when missing.
  Entry& InsertScratch(uint32_t hash);
  void Grow();

  std::u16string store_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_; // entry index + 1; 0 is empty; size a power of two
  std::u16string scratch_;
};

// The table of today's board, built when first asked for after a change.
const WordTable& BoardWordTable();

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
