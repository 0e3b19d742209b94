#include "editor/board_words.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "core/board_commands.h"
#include "editor/line_checks.h"
#include "editor/line_styler.h"
#include "language/operands.h"

namespace tav {
namespace {

uint64_t WordSetDrops = 0;

constexpr uint32_t kHashBasis = 2166136261u;
constexpr uint32_t kHashPrime = 16777619u;

// FNV-1a over the code units, so that a byte text and a UTF-16 text of the same units
// hash alike.
template <typename C> uint32_t WordHash(std::basic_string_view<C> word) {
  uint32_t h = kHashBasis;
  for (C c : word) {
    h ^= uint32_t(std::make_unsigned_t<C>(c));
    h *= kHashPrime;
  }
  return h;
}

template <typename C> bool SameUnits(const char16_t* stored, std::basic_string_view<C> word) {
  for (size_t i = 0; i < word.size(); ++i)
    if (stored[i] != char16_t(std::make_unsigned_t<C>(word[i]))) return false;
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The statements the interpreter executes, from its one keyword table.
struct StatementEntry {
  const char* word;
  int listed;
};
constexpr StatementEntry kStatementEntries[] = {
#define STATEMENT(word, action, listed) {word, listed},
#include "interpreter/keywords.def"
#undef STATEMENT
};

size_t ListFields(std::string_view list) { return size_t(std::count(list.begin(), list.end(), '|')); }

} // namespace

int EditorStyleOfRoles(uint8_t roles) {
  if (roles & WordBoardFunction) return StyleFunction;
  if (roles & WordBoardCommand) return StyleKeyword;
  if (roles & (WordBuiltin | WordEditorFunction)) return StyleFunction;
  if (roles & (WordStatement | WordEditorKeyword)) return StyleKeyword;
  return 0;
}

void WordTable::Clear() {
  store_.clear();
  entries_.clear();
  std::fill(slots_.begin(), slots_.end(), 0u);
}

void WordTable::Reserve(size_t words) {
  entries_.reserve(words);
  store_.reserve(words * 8);
  size_t size = 64;
  while (size < words * 2) size *= 2;
  if (size <= slots_.size()) return;
  slots_.assign(size, 0u);
  const size_t mask = size - 1;
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t s = entries_[i].hash & mask;
    while (slots_[s]) s = (s + 1) & mask;
    slots_[s] = uint32_t(i + 1);
  }
}

void WordTable::Grow() { Reserve(std::max<size_t>(entries_.size() * 2, 32)); }

template <typename C>
const WordTable::Entry* WordTable::Find(std::basic_string_view<C> word, uint32_t hash) const {
  if (entries_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (!slot) return nullptr;
    const Entry& e = entries_[slot - 1];
    if (e.hash == hash && e.keyLength == word.size() && SameUnits(store_.data() + e.key, word))
      return &e;
  }
}

WordTable::Entry& WordTable::InsertScratch(uint32_t hash) {
  if (const Entry* found = Find(std::u16string_view(scratch_), hash)) return const_cast<Entry&>(*found);
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  Entry e{};
  e.hash = hash;
  e.key = uint32_t(store_.size());
  e.keyLength = uint16_t(scratch_.size());
  store_.append(scratch_);
  entries_.push_back(e);
  const size_t mask = slots_.size() - 1;
  size_t s = hash & mask;
  while (slots_[s]) s = (s + 1) & mask;
  slots_[s] = uint32_t(entries_.size());
  return entries_.back();
}

void WordTable::Add(std::u16string_view word, uint8_t roles) { AddFunction(word, roles, -1, -1); }

void WordTable::AddFunction(std::u16string_view word, uint8_t roles, int minArgs, int maxArgs) {
  if (word.empty()) return;
  scratch_.resize(word.size());
  uint32_t hash = kHashBasis;
  for (size_t i = 0; i < word.size(); ++i) {
    const char16_t c = UpperAscii(word[i]);
    scratch_[i] = c;
    hash = (hash ^ uint32_t(c)) * kHashPrime;
  }
  Entry& e = InsertScratch(hash);
  e.roles |= roles;
  if (minArgs >= 0) {
    e.hasArity = true;
    e.minArgs = int16_t(minArgs);
    e.maxArgs = int16_t(maxArgs);
  }
}

void WordTable::Add(std::string_view word, uint8_t roles) {
  if (word.empty()) return;
  if (!IsAscii(word)) {
    Add(std::u16string_view(Utf8ToText(word)), roles);
    return;
  }
  scratch_.resize(word.size());
  uint32_t hash = kHashBasis;
  for (size_t i = 0; i < word.size(); ++i) {
    const char16_t c = char16_t(UpperAscii(word[i]));
    scratch_[i] = c;
    hash = (hash ^ uint32_t(c)) * kHashPrime;
  }
  InsertScratch(hash).roles |= roles;
}

void WordTable::AddList(std::string_view list, uint8_t roles) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) bar = list.size();
    Add(TrimSpaces(list.substr(start, bar - start)), roles);
    start = bar + 1;
  }
}

uint8_t WordTable::RolesOf(std::u16string_view word) const {
  const Entry* e = Find(word, WordHash(word));
  return e ? e->roles : 0;
}

uint8_t WordTable::RolesOf(std::string_view word) const {
  if (!IsAscii(word)) return RolesOf(std::u16string_view(Utf8ToText(word)));
  const Entry* e = Find(word, WordHash(word));
  return e ? e->roles : 0;
}

std::optional<std::pair<int, int>> WordTable::ArityOf(std::u16string_view word) const {
  const Entry* e = Find(word, WordHash(word));
  if (!e || !e->hasArity) return std::nullopt;
  return std::pair<int, int>{e->minArgs, e->maxArgs};
}

const WordTable& BoardWordTable() {
  // Kept to the end (never freed: nothing to tidy at exit).
  static WordTable& table = *new WordTable;
  static BoardWordsStamp stamp;
  if (stamp.Current()) return table;
  table.Clear();
  table.Reserve(std::size(kStatementEntries) + size_t(kBuiltinFunctionCount) +
                ListFields(CheckerKeywordList) + ListFields(EditorExtraKeywordList) +
                ListFields(EditorExtraFunctionList) + BoardCommands.Size() + BoardFunctions.Size());
  for (const StatementEntry& s : kStatementEntries)
    if (s.listed) table.Add(TrimSpaces(std::string_view(s.word)), WordStatement);
  for (const BuiltinFunction& f : kBuiltinFunctions)
    table.AddFunction(f.name, WordBuiltin, f.minArgs, f.maxArgs);
  table.AddList(CheckerKeywordList, WordCheckerKeyword);
  table.AddList(EditorExtraKeywordList, WordEditorKeyword);
  table.AddList(EditorExtraFunctionList, WordEditorFunction);
  BoardCommands.ForEach([&](const Text& name, const Text&) { table.Add(name, WordBoardCommand); });
  BoardFunctions.ForEach([&](const Text& name, const Text&) { table.Add(name, WordBoardFunction); });
  stamp.Take();
  return table;
}

bool BoardWordsStamp::Current() const {
  return taken_ && drops_ == WordSetDrops && restriction_ == BoardRestriction &&
         commands_ == BoardCommands.Size() && functions_ == BoardFunctions.Size() &&
         boardName_ == BoardName;
}

void BoardWordsStamp::Take() {
  taken_ = true;
  drops_ = WordSetDrops;
  restriction_ = BoardRestriction;
  commands_ = BoardCommands.Size();
  functions_ = BoardFunctions.Size();
  boardName_ = BoardName;
}

void DropBoardWordSets() { ++WordSetDrops; }

} // namespace tav
