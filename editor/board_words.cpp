/*
 * Answers what roles a word has, as a set of bits, by joining two sources. The fixed words are
 * gathered during compilation into an open-addressed hash table that is constant at run time. The
 * board's words are looked up in the shared board tables on each call, so a result holds just for
 * the board set at that moment. Byte and UTF-16 look-ups probe the same table, which works because
 * both hash and compare by code unit.
 */
#include "editor/board_words.h"

#include <bit>
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "core/board_commands.h"
#include "editor/line_checks.h"
#include "editor/line_styler.h"
#include "language/operands.h"

namespace tav {
namespace {

constexpr uint32_t kHashBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;

// FNV-1a over the code units, so that a byte text and a UTF-16 text of the same units
// hash alike.
template <typename C> constexpr uint32_t WordHash(std::basic_string_view<C> word) {
  // Casting through the unsigned type stops sign extension: a signed char holding 0xC3 must hash
  // as 0x000000C3, like the unit 0x00C3, not as 0xFFFFFFC3.
  uint32_t h = kHashBasis;
  for (C c : word) h = (h ^ uint32_t(std::make_unsigned_t<C>(c))) * kHashPrime;
  return h;
}

// The stored pointer carries no length, so the caller must have found the sizes equal first.
template <typename C> bool SameUnits(const char16_t* stored, std::basic_string_view<C> word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (stored[i] != char16_t(std::make_unsigned_t<C>(word[i]))) return false;
  return true;
}

// A "|"-separated byte list as UTF-16, so that the table can hold views into it.
template <size_t N> struct WideList {
  char16_t units[N] = {};
  // N counts the literal's closing zero, so the view is one unit shorter.
  constexpr std::u16string_view View() const { return {units, N - 1}; }
};
template <size_t N> constexpr WideList<N> Widen(const char (&text)[N]) {
  WideList<N> out;
  for (size_t i = 0; i < N; ++i) out.units[i] = char16_t(static_cast<unsigned char>(text[i]));
  return out;
}
constexpr auto kCheckerKeywords = Widen(CheckerKeywordList);
constexpr auto kEditorKeywords = Widen(EditorExtraKeywordList);
constexpr auto kEditorFunctions = Widen(EditorExtraFunctionList);

// The statements the interpreter executes, from its one keyword table.
struct StatementWord {
  std::u16string_view word;
  int listed;
};
constexpr StatementWord kStatementWords[] = {
#define STATEMENT(word, action, listed) {u"" word, listed},
#include "interpreter/keywords.def"
#undef STATEMENT
};

constexpr size_t ListFields(std::u16string_view list) {
  size_t bars = 0;
  for (char16_t c : list) bars += c == u'|';
  return bars;
}

constexpr size_t kMaxFixedWords = std::size(kStatementWords) + size_t(kBuiltinFunctionCount) +
                                  ListFields(kCheckerKeywords.View()) +
                                  ListFields(kEditorKeywords.View()) +
                                  ListFields(kEditorFunctions.View());
// A power of two lets a mask replace the modulo, and doubling leaves empty slots to end every
// probe. With 300 words, 600 rounds up to 1024 slots.
constexpr size_t kFixedSlots = std::bit_ceil(kMaxFixedWords * 2);

struct FixedWord {
  std::u16string_view text;
  uint32_t hash = 0;
  uint8_t roles = 0;
  // Needed apart from the counts, since 0 and 0 is a valid arity.
  bool hasArity = false;
  int16_t minArgs = 0;
  int16_t maxArgs = 0;
};

struct FixedTable {
  FixedWord words[kMaxFixedWords] = {};
  size_t count = 0;
  uint16_t slots[kFixedSlots] = {}; // word index + 1; 0 is empty

  // Words arrive as the lists hold them; the look-ups match exactly, so a list word that
  // is not trimmed upper case stops the build.
  constexpr void Add(std::u16string_view word, uint8_t roles, int minArgs = -1, int maxArgs = -1) {
    if (word.empty()) return;
    for (char16_t c : word)
      if ((c >= u'a' && c <= u'z') || c == u' ' || c == u'\t')
        throw "the fixed word lists hold trimmed upper-case words";
    const uint32_t hash = WordHash(word);
    size_t i = hash & (kFixedSlots - 1);
    // Linear probing, wrapping at the end; it stops at an empty slot or at the same word added
    // earlier. FindFixed must step in the same way.
    while (slots[i] && !(words[slots[i] - 1].hash == hash && words[slots[i] - 1].text == word))
      i = (i + 1) & (kFixedSlots - 1);
    if (!slots[i]) {
      words[count] = FixedWord{word, hash};
      slots[i] = uint16_t(++count);
    }
    FixedWord& w = words[slots[i] - 1];
    // A word found in several lists keeps one entry that gathers their roles: 1 and then 8 give 9.
    w.roles |= roles;
    // The default of -1 means no arity, so adding a built-in's name again from a plain list leaves
    // its counts alone.
    if (minArgs >= 0) {
      w.hasArity = true;
      w.minArgs = int16_t(minArgs);
      w.maxArgs = int16_t(maxArgs);
    }
  }
  constexpr void AddList(std::u16string_view list, uint8_t roles) {
    size_t start = 0;
    // The test is <= so that the last field is taken too. For "A||B" start goes 0, 2, 3, 5, and
    // Add drops the empty middle field.
    while (start <= list.size()) {
      size_t bar = list.find(u'|', start);
      if (bar == std::u16string_view::npos) bar = list.size();
      Add(list.substr(start, bar - start), roles);
      start = bar + 1;
    }
  }
};

constexpr FixedTable BuildFixedTable() {
  FixedTable t;
  for (const StatementWord& s : kStatementWords)
    if (s.listed) t.Add(s.word, WordStatement);
  for (const BuiltinFunction& f : kBuiltinFunctions)
    t.Add(f.name, WordBuiltin, f.minArgs, f.maxArgs);
  t.AddList(kCheckerKeywords.View(), WordCheckerKeyword);
  t.AddList(kEditorKeywords.View(), WordEditorKeyword);
  t.AddList(kEditorFunctions.View(), WordEditorFunction);
  return t;
}

// Being constexpr forces the build into compilation, where the throw in Add or a write past the
// words array is a compile error.
constexpr FixedTable kFixedWords = BuildFixedTable();

template <typename C> const FixedWord* FindFixed(std::basic_string_view<C> word) {
  const uint32_t hash = WordHash(word);
  for (size_t i = hash & (kFixedSlots - 1);; i = (i + 1) & (kFixedSlots - 1)) {
    const uint16_t slot = kFixedWords.slots[i];
    if (!slot) return nullptr;
    const FixedWord& w = kFixedWords.words[slot - 1];
    // Hash and length are compared first, which spares the unit loop and keeps it within the
    // stored text.
    if (w.hash == hash && w.text.size() == word.size() && SameUnits(w.text.data(), word)) return &w;
  }
}

// The board tables keep their names upper case and find them in any case: a word with a
// small letter is none of them.
uint8_t BoardRoles(std::u16string_view word) {
  if (word.empty() || (BoardCommands.Empty() && BoardFunctions.Empty())) return 0;
  for (char16_t c : word)
    if (c >= u'a' && c <= u'z') return 0;
  // One hash serves both board look-ups.
  const uint64_t hash = NameHash(word);
  return uint8_t((BoardCommands.Find(word, hash) ? WordBoardCommand : 0) |
                 (BoardFunctions.Find(word, hash) ? WordBoardFunction : 0));
}

} // namespace

// The order of the tests decides for words with several roles: 34, a board command that is also a
// built-in, gives StyleKeyword, while 3, a statement and built-in, gives StyleFunction. A checker
// keyword alone gives 0.
int EditorStyleOfRoles(uint8_t roles) {
  if (roles & WordBoardFunction) return StyleFunction;
  if (roles & WordBoardCommand) return StyleKeyword;
  if (roles & (WordBuiltin | WordEditorFunction)) return StyleFunction;
  if (roles & (WordStatement | WordEditorKeyword)) return StyleKeyword;
  return 0;
}

uint8_t WordRoles(std::u16string_view word) {
  const FixedWord* fixed = FindFixed(word);
  return uint8_t((fixed ? fixed->roles : 0) | BoardRoles(word));
}

uint8_t WordRoles(std::string_view word) {
  // ASCII words of up to 64 bytes are widened here without a conversion; others go through
  // Utf8ToText and the UTF-16 overload.
  char16_t units[64];
  bool ascii = word.size() <= std::size(units);
  for (size_t i = 0; ascii && i < word.size(); ++i) {
    ascii = static_cast<unsigned char>(word[i]) < 0x80;
    units[i] = char16_t(word[i]);
  }
  if (!ascii) return WordRoles(std::u16string_view(Utf8ToText(word)));
  const FixedWord* fixed = FindFixed(word);
  return uint8_t((fixed ? fixed->roles : 0) | BoardRoles(std::u16string_view(units, word.size())));
}

// The match is exact, so a built-in's name in small letters gives nullopt, as does a word that is
// only a statement.
std::optional<std::pair<int, int>> BuiltinArityOf(std::u16string_view word) {
  const FixedWord* fixed = FindFixed(word);
  if (!fixed || !fixed->hasArity) return std::nullopt;
  return std::pair<int, int>{fixed->minArgs, fixed->maxArgs};
}

} // namespace tav
