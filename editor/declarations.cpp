/*
 * Reads declarations out of plain editor text in one pass and works out which words need another
 * case. A scan rebuilds the tables, keyed by the name in capitals, and compares the spellings
 * found with those last applied to decide what to queue. The fix finders take such a spelling map
 * and return byte positions with replacement text; they change neither text nor tables. A fix
 * keeps the word's length, so applying one does not shift the positions of the others.
 */
#include "editor/declarations.h"

#include <algorithm>

#include "core/text.h"

namespace tav {

DeclarationTables Declarations;

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSuffix(char c) { return c == '$' || c == '%' || c == '!'; }

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && EqualsNoCase(text.substr(0, head.size()), head);
}

// A SUB name: letters, "_" and "." anywhere, digits after the first character, then one
// type suffix.
std::string ReadSubName(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() &&
         (IsLetter(text[pos]) || text[pos] == '_' || text[pos] == '.' ||
          (pos > start && IsDigit(text[pos]))))
    ++pos;
  if (pos > start && pos < text.size() && IsSuffix(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

// A declared name: letters and "_" anywhere, digits and "." after the first character,
// then one type suffix.
std::string ReadDeclaredName(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() &&
         (IsLetter(text[pos]) || text[pos] == '_' ||
          (pos > start && (IsDigit(text[pos]) || text[pos] == '.'))))
    ++pos;
  if (pos > start && pos < text.size() && IsSuffix(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

// With withCaret set, previous is only read, so a key is queued again by later scans until
// previous holds its new form. A declaration on the caret line waits until the caret is elsewhere.
void QueueRenames(const NameFormMap& declared, const NameLineMap& lines, bool withCaret,
                  int caretLine, NameFormMap& previous, std::vector<std::string>& renames) {
  for (const auto& [key, form] : declared) {
    if (!withCaret) {
      previous[key] = form;
      continue;
    }
    auto line = lines.find(key);
    if (line != lines.end() && line->second == caretLine) continue;
    auto applied = previous.find(key);
    if (applied != previous.end() && applied->second == form) continue;
    renames.push_back(key);
  }
}

} // namespace

// Cuts the list at its top-level commas first, then takes one name from the front of each piece.
// "A(3,4), B$" gives the pieces "A(3,4)" and " B$", so the names A and B$.
void ParseDeclarationNames(std::string_view text, int line, KeywordSource keywords,
                           DeclarationTables& tables) {
  std::vector<std::string> items(1);
  bool inString = false;
  int depth = 0;
  for (char c : text) {
    if (c == '"') inString = !inString;
    if (!inString) {
      if (c == '\'') break;
      if (c == '(') ++depth;
      // A parameter list arrives without its opening bracket, so its closing one takes depth to -1
      // and commas after it no longer split.
      if (c == ')') --depth;
      if (c == ',' && depth == 0) {
        items.emplace_back();
        continue;
      }
    }
    items.back() += c;
  }
  for (const std::string& item : items) {
    std::string_view view(item);
    size_t pos = 0;
    std::string name;
    // Type words in front of the name are skipped: "INTEGER Count" goes round twice and yields
    // Count. The loop ends because a repeat follows only a non-empty word, which has moved pos
    // forward.
    for (;;) {
      while (pos < view.size() && (view[pos] == ' ' || view[pos] == '\t' || view[pos] == '('))
        ++pos;
      name = ReadDeclaredName(view, pos);
      std::string key = UpperString(name);
      if (key == "INTEGER" || key == "FLOAT" || key == "STRING" || key == "AS") continue;
      break;
    }
    if (name.empty()) continue;
    std::string key = UpperString(name);
    // The first declaration of a variable wins; a later one with other case changes neither form
    // nor line.
    if (keywords.Contains(key) || tables.DeclaredSubs.count(key) ||
        tables.DeclaredVariables.count(key))
      continue;
    tables.DeclaredVariables[key] = name;
    tables.DeclaredVariableLines[key] = line;
  }
}

int ScanDeclarationsOfText(std::string_view text, bool withCaret, int caretLine,
                           KeywordSource keywords, DeclarationTables& tables) {
  NameFormMap oldSubs = std::move(tables.DeclaredSubs);
  tables.DeclaredSubs.clear();
  tables.DeclaredSubLines.clear();
  tables.SubRenames.clear();
  tables.DeclaredVariables.clear();
  tables.DeclaredVariableLines.clear();
  tables.VariableRenames.clear();
  if (!withCaret) caretLine = -1;

  std::string line;
  size_t pos = 0;
  int n = 0;
  // The <= makes the text after the last line feed a line too, even an empty one. For "A", a line
  // feed and "B", lines start at 0 and 2; then pos is 4 and the loop ends.
  while (pos <= text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) lf = text.size();
    line.assign(text.substr(pos, lf - pos));
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    std::string_view trimmed = TrimSpaces(std::string_view(line));
    if (!trimmed.empty() && trimmed.back() == '\r') trimmed = TrimSpaces(trimmed.substr(0, trimmed.size() - 1));
    size_t nameAt = 0;
    if (StartsWithNoCase(trimmed, "SUB ")) nameAt = 4;
    else if (StartsWithNoCase(trimmed, "FUNCTION ")) nameAt = 9;
    if (nameAt > 0) {
      size_t p = nameAt;
      while (p < trimmed.size() && trimmed[p] == ' ') ++p;
      std::string name = ReadSubName(trimmed, p);
      if (!name.empty()) {
        std::string key = UpperString(name);
        if (!keywords.Contains(key) && !tables.DeclaredSubs.count(key)) {
          tables.DeclaredSubs[key] = name;
          tables.DeclaredSubLines[key] = n;
        }
        while (p < trimmed.size() && trimmed[p] == ' ') ++p;
        // Parameters are collected even if the name above was a keyword or a duplicate and was not
        // stored.
        if (p < trimmed.size() && trimmed[p] == '(')
          ParseDeclarationNames(trimmed.substr(p + 1), n, keywords, tables);
      }
    } else {
      for (std::string_view head : {"DIM ", "LOCAL ", "STATIC ", "CONST "}) {
        if (StartsWithNoCase(trimmed, head)) {
          ParseDeclarationNames(trimmed.substr(head.size()), n, keywords, tables);
          break;
        }
      }
    }
    ++n;
    pos = lf + 1;
  }

  // Equal counts plus every new key found in the old map mean the same set of names. Forms are
  // compared with case, so respelling Foo as foo counts as a change; moving a SUB to another line
  // does not.
  int changed = oldSubs.size() != tables.DeclaredSubs.size() ? 1 : 0;
  for (const auto& [key, form] : tables.DeclaredSubs) {
    if (changed) break;
    auto old = oldSubs.find(key);
    if (old == oldSubs.end() || old->second != form) changed = 1;
  }
  QueueRenames(tables.DeclaredSubs, tables.DeclaredSubLines, withCaret, caretLine,
               tables.PreviousSubSpelling, tables.SubRenames);
  QueueRenames(tables.DeclaredVariables, tables.DeclaredVariableLines, withCaret, caretLine,
               tables.PreviousVariableSpelling, tables.VariableRenames);
  return changed;
}

// With COUNT% mapped to "Count%", the text "count% = 1" gives the fix {0, "Count%"}. The suffix is
// part of the key, so a plain count does not match it.
void FindVariableCaseFixes(std::string_view text, std::string_view styles, int start, int end,
                           const NameFormMap& forms, std::vector<WordFix>& fixes) {
  end = std::min<int>(end, int(text.size()));
  std::string word;
  int i = std::max(start, 0);
  while (i < end) {
    const char c = text[size_t(i)];
    // Looking at the byte before i, even when it lies before start, keeps a range that begins
    // inside a word from matching the word's tail.
    const bool begins = (IsLetter(c) || c == '_') && size_t(i) < styles.size() &&
                        styles[size_t(i)] == StyleNormal &&
                        !(i > 0 && IsNameByte(static_cast<unsigned char>(text[size_t(i - 1)])));
    if (!begins) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < end && IsNameByte(static_cast<unsigned char>(text[size_t(j)]))) ++j;
    if (j < end && IsSuffix(text[size_t(j)])) ++j;
    word.assign(text.substr(size_t(i), size_t(j - i)));
    auto form = forms.find(UpperString(word));
    if (form != forms.end() && form->second != word && form->second.size() == word.size())
      fixes.push_back({i, form->second});
    i = j;
  }
}

// A run of one style is looked up whole, as one word. The range is cut to styles as well as text,
// since both are indexed.
void FindStyleRunFixes(std::string_view text, std::string_view styles, int start, int end,
                       bool capitals, const NameFormMap* subForms, std::vector<WordFix>& fixes) {
  end = std::min<int>({end, int(text.size()), int(styles.size())});
  int i = std::max(start, 0);
  while (i < end) {
    const char style = styles[size_t(i)];
    int j = i + 1;
    while (j < end && styles[size_t(j)] == style) ++j;
    std::string_view run = text.substr(size_t(i), size_t(j - i));
    std::string wanted;
    bool candidate = false;
    if (capitals && (style == StyleKeyword || style == StyleFunction)) {
      wanted = UpperString(run);
      candidate = true;
    } else if (subForms && style == StyleSubName) {
      auto form = subForms->find(UpperString(run));
      if (form != subForms->end()) {
        wanted = form->second;
        candidate = true;
      }
    }
    if (candidate && wanted != run && wanted.size() == run.size()) fixes.push_back({i, wanted});
    i = j;
  }
}

int WordStartBefore(std::string_view text, int end) {
  if (end <= 0 || end > int(text.size())) return -1;
  int i = end;
  if (IsSuffix(text[size_t(i - 1)])) --i;
  while (i > 0 && IsNameByte(static_cast<unsigned char>(text[size_t(i - 1)]))) --i;
  // Either nothing was stepped over or only a suffix, as for a lone "$", where end is 1 and i
  // stops at 0. Testing i == end first keeps text[i] inside the text.
  if (i == end || (i == end - 1 && IsSuffix(text[size_t(i)]))) return -1;
  if (!IsLetter(text[size_t(i)])) return -1;
  return i;
}

std::string CapitaliseKeyword(std::string_view word, std::string_view opener,
                              bool capitaliseKeywords) {
  // For the opener "FOR" the word Next becomes NEXT, for "for" it becomes next, and for "For" it
  // stays as passed.
  if (capitaliseKeywords || opener == UpperString(opener)) return UpperString(word);
  if (opener == LowerString(opener)) return LowerString(word);
  return std::string(word);
}

bool CanContinueWord(int ch) {
  // The range is checked before the cast, which would otherwise cut 321 down to 65 and take it for
  // "A".
  return (ch >= 0 && ch < 128 && IsNameByte(static_cast<unsigned char>(ch))) || ch == '$' ||
         ch == '%' || ch == '!';
}

} // namespace tav
