/*
 * Cuts a line of program text into coloured runs in one pass from left to right, carrying nothing
 * over from the line before. Each word is upper-cased and looked up through KeywordSource, which
 * asks either a prepared map or the shared role look-up, and then among the declared subs.
 * BuildHighlightWords prepares such a map by collecting each word's roles before choosing a style,
 * so both sources rest on EditorStyleOfRoles.
 */
#include "editor/line_styler.h"

#include "core/text.h"

namespace tav {

int KeywordSource::StyleOf(const std::string& word) const {
  if (!map_) {
    const int style = EditorStyleOfRoles(WordRoles(std::string_view(word)));
    // Style 0 means no keyword; turning it into -1 gives the same answer as a word missing from
    // the map, so the caller needs one test for both sources.
    return style ? style : -1;
  }
  const auto found = map_->find(word);
  return found == map_->end() ? -1 : found->second;
}

bool KeywordSource::Contains(const std::string& word) const {
  if (!map_) return EditorStyleOfRoles(WordRoles(std::string_view(word))) != 0;
  return map_->count(word) != 0;
}

namespace {

bool IsOperatorByte(unsigned char c) {
  switch (c) {
  case '+': case '-': case '*': case '/': case '\\': case '^': case '=':
  case '<': case '>': case '(': case ')': case ',': case ';': case ':':
    return true;
  default:
    return false;
  }
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

void PushRun(std::vector<StyleRun>& runs, int length, int style) {
  // Neighbouring runs of one style are merged: fewer calls into the control.
  if (!runs.empty() && runs.back().style == style) {
    // The three bytes of "()," therefore end up as one operator run of length 3.
    runs.back().length += length;
  } else {
    runs.push_back({length, style});
  }
}

} // namespace

void BuildHighlightWords(WordStyleMap& words, std::string_view statementNames,
                         std::string_view builtinNames,
                         const NameMap<Text>* boardCommands,
                         const NameMap<Text>* boardFunctions) {
  // Roles are OR-ed together first, so a word found in several lists is styled by all its roles
  // and not by whichever list came last.
  std::unordered_map<std::string, uint8_t> roles;
  const auto addList = [&](std::string_view list, uint8_t role) {
    ForEachListedName(list, [&](std::string_view name) { roles[std::string(name)] |= role; });
  };
  addList(statementNames, WordStatement);
  addList(EditorExtraKeywordList, WordEditorKeyword);
  addList(builtinNames, WordBuiltin);
  addList(EditorExtraFunctionList, WordEditorFunction);
  if (boardCommands)
    boardCommands->ForEach(
        [&](const Text& name, const Text&) { roles[UpperString(TextToUtf8(name))] |= WordBoardCommand; });
  if (boardFunctions)
    boardFunctions->ForEach(
        [&](const Text& name, const Text&) { roles[UpperString(TextToUtf8(name))] |= WordBoardFunction; });
  words.clear();
  for (const auto& [word, wordRoles] : roles)
    if (const int style = EditorStyleOfRoles(wordRoles)) words[word] = style;
}

void StyleLineBytes(std::string_view line, KeywordSource words, const NameFormMap& subs,
                    std::vector<StyleRun>& runs) {
  runs.clear();
  const size_t n = line.size();
  // Stays true until a word, number or string is met; blanks and operators do not clear it, so an
  // indented label is still recognised.
  bool statementStart = true;
  std::string word;
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    const unsigned char next = i + 1 < n ? static_cast<unsigned char>(line[i + 1]) : 0;
    if (c == '\'') {
      PushRun(runs, int(n - i), StyleComment);
      return;
    }
    if (c == '"') {
      size_t j = i + 1;
      while (j < n && line[j] != '"' && line[j] != '\r' && line[j] != '\n') ++j;
      // The closing quote belongs to the string; an unclosed string stops before the line end.
      if (j < n && line[j] == '"') ++j;
      PushRun(runs, int(j - i), StyleString);
      statementStart = false;
      i = j;
      continue;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(next)) ||
        (c == '&' && next != 0 && std::string_view("HhBbOo").find(char(next)) != std::string_view::npos)) {
      // Steps over the two bytes of a prefix such as "&H", then takes name bytes: "&H1F+2" gives a
      // number of 4 bytes, an operator and a number of 1.
      size_t j = i + (c == '&' ? 2 : 1);
      while (j < n && IsNameByte(static_cast<unsigned char>(line[j]))) ++j;
      PushRun(runs, int(j - i), StyleNumber);
      statementStart = false;
      i = j;
      continue;
    }
    if (!IsLetter(c) && c != '_') {
      if (IsOperatorByte(c)) {
        PushRun(runs, 1, StyleOperator);
        if (c == ':') statementStart = true;
      } else {
        PushRun(runs, 1, StyleNormal);
      }
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n && IsNameByte(static_cast<unsigned char>(line[j]))) ++j;
    // One type suffix is part of the look-up key, so "A$" and "A" are different words.
    if (j < n && (line[j] == '$' || line[j] == '%' || line[j] == '!')) ++j;
    word.assign(line.substr(i, j - i));
    for (char& ch : word) ch = UpperAscii(ch);
    int style = StyleNormal;
    if (word == "REM") {
      PushRun(runs, int(n - i), StyleComment);
      return;
    }
    // Keywords win over sub names, and both win over labels. In "loop:" the label run is 4 bytes;
    // the colon becomes an operator on the next turn.
    if (const int keyword = words.StyleOf(word); keyword != -1) {
      style = keyword;
    } else if (subs.count(word)) {
      style = StyleSubName;
    } else if (statementStart && j < n && line[j] == ':') {
      style = StyleLabel;
    }
    PushRun(runs, int(j - i), style);
    statementStart = false;
    i = j;
  }
}

std::string StyleLineToBytes(std::string_view line, KeywordSource words,
                             const NameFormMap& subs) {
  std::vector<StyleRun> runs;
  StyleLineBytes(line, words, subs, runs);
  std::string styles;
  styles.reserve(line.size());
  for (const StyleRun& run : runs) styles.append(size_t(run.length), char('0' + run.style));
  return styles;
}

} // namespace tav
