// Loading program text into the statement table.
#include "interpreter/program_table.h"

#include <algorithm>
#include <cmath>

#include "audio/audio.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "display/display.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "hardware/ir.h"
#include "hardware/servos.h"
#include "hardware/ws2812.h"
#include "core/host.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "language/file_system.h"
#include "interpreter/variables.h"
#include "core/console_state.h"
#include "wifi/wifi.h"
#include "interpreter/statement_cache.h"

namespace tav {

namespace {

// Zero-based columns of the next statement in its source line, the end one past its last
// character. SetStatementColumns writes them and AddProgramLine copies them into the record, so
// the two calls go in that order for each statement.
int PendingStartColumn = 0;
int PendingEndColumn = 0;

// Takes upper-case digits only: the callers pass text that ExtractCodeBlocks has already
// upper-cased.
bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}


bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Leading number of a text as VAL reads it: digits with an optional sign and point.
double LeadingNumber(std::u16string_view text) {
  // A sign counts only as the first character, so "1-2" gives 1. A second point is gathered too,
  // but strtod stops at it: "1.2.3" gives 1.2.
  std::string digits;
  for (char16_t c : text) {
    if ((c >= u'0' && c <= u'9') || c == u'.' || ((c == u'-' || c == u'+') && digits.empty()))
      digits += char(c);
    else
      break;
  }
  if (digits.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(digits.c_str(), &end);
  return std::isfinite(v) ? v : 0;
}

// Names that look like a label at the start of a line but are statements.
bool IsReservedLabelWord(const Text& upper) {
  // Without this list "CLS: PRINT 1" would make CLS a label and lose it as a statement.
  static const char16_t* const words[] = {u"ELSE", u"ENDIF", u"LOOP",   u"DO",
                                          u"NEXT", u"WEND",  u"RETURN", u"END",
                                          u"CLS",  u"RANDOMIZE", u"PRINT"};
  for (const char16_t* w : words)
    if (upper == w) return true;
  return false;
}

// Whether the word at rest[i] is REM standing where a statement begins: at the start of
// the statement, or after ":", THEN or ELSE inside a single-line IF. REM makes the rest of
// the source line a comment, colons included.
bool RemStartsAt(std::u16string_view rest, size_t i, std::u16string_view statement) {
  if (i + 3 > rest.size() || UpperAscii(rest[i]) != u'R' || UpperAscii(rest[i + 1]) != u'E' ||
      UpperAscii(rest[i + 2]) != u'M')
    return false;
  // REM must be a whole word: neither REMARK nor a name that ends in REM starts a comment.
  if ((i + 3 < rest.size() && IsNameChar(rest[i + 3])) || (i > 0 && IsNameChar(rest[i - 1])))
    return false;
  // statement holds what the caller has gathered since the last split. It can end in ":" only
  // inside a single-line IF, as any other ":" outside quotes has already emptied it.
  std::u16string_view before = TrimSpaces(statement);
  if (before.empty() || before.back() == u':') return true;
  for (std::u16string_view word : {std::u16string_view(u"THEN"), std::u16string_view(u"ELSE")}) {
    if (before.size() < word.size()) continue;
    const size_t at = before.size() - word.size();
    // The word must stand alone: a name that merely ends in THEN or ELSE doesn't count.
    if (at > 0 && IsNameChar(before[at - 1])) continue;
    if (EqualsNoCase(before.substr(at), word)) return true;
  }
  return false;
}

// A statement that is only a REM comment (trimmed).
bool IsRemStatement(std::u16string_view t) {
  return (t.size() == 3 || (t.size() > 3 && t[3] == u' ')) && UpperAscii(t[0]) == u'R' &&
         UpperAscii(t[1]) == u'E' && UpperAscii(t[2]) == u'M';
}

// The statements of one line (after its line number and label): split at each ":" outside
// quotes, except inside a single-line IF, whose ELSE part and further statements belong to
// it; a ' outside quotes, or a REM where a statement begins, ends the line. take(piece,
// start) gets each piece untrimmed with its offset in rest; statement is the caller's
// buffer, reused from line to line.
template <class Take> void ForEachStatementOf(std::u16string_view rest, Text& statement, Take take) {
  bool inQuotes = false;
  size_t start = 0;
  statement.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    char16_t c = rest[i];
    // A doubled quote inside a string toggles twice and so changes nothing; a string left open
    // runs to the end of the line, hiding any ":" or comment mark in it.
    if (c == u'"') inQuotes = !inQuotes;
    if (!inQuotes) {
      if (c == u'\'') break;
      if ((c == u'R' || c == u'r') && RemStartsAt(rest, i, statement)) {
        // The REM stays, so "IF A THEN REM ..." is still a single-line IF.
        statement += rest.substr(i, 3);
        break;
      }
      // The test sees only the text before this ":". "IF A THEN B=1: C=2" stays one piece, while
      // "IF A THEN: B=1" splits, because nothing follows THEN yet.
      if (c == u':' && !IsSingleLineIf(statement)) {
        take(statement, start);
        statement.clear();
        start = i + 1;
        continue;
      }
    }
    statement += c;
  }
  // The last piece is handed over even when empty, as for a blank line; the callers that store
  // statements drop it.
  take(statement, start);
}

void FillFontSlot(int slot, const Text& hex) {
  // Slot 0 stands for a font number that ExtractCodeBlocks refused, and its data is dropped here.
  if (slot < 1 || slot > 16) return;
  DecodeFontHex(TextToUtf8(hex), FontSlots[slot]);
}

} // namespace

Text FormatLineNumber(int n) {
  if (n >= 0) return u"Line " + Utf8ToText(std::to_string(n));
  // Library lines are numbered below zero. Widening before the negation keeps the lowest int from
  // overflowing.
  return u"Library line " + Utf8ToText(std::to_string(-int64_t(n)));
}

int FindWordOutsideQuotes(std::u16string_view text, std::u16string_view word) {
  if (word.empty() || text.size() < word.size()) return 0;
  bool inQuotes = false;
  // The size test above keeps this subtraction from wrapping below zero.
  const size_t last = text.size() - word.size();
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'"') {
      inQuotes = !inQuotes;
      continue;
    }
    // Past last the word no longer fits, so the comparison below can read text[i + k] without a
    // bounds check.
    if (inQuotes || i > last) continue;
    if (UpperAscii(c) != UpperAscii(word[0])) continue;
    if (i > 0 && IsNameChar(text[i - 1])) continue;
    size_t k = 1;
    while (k < word.size() && UpperAscii(text[i + k]) == UpperAscii(word[k])) ++k;
    if (k < word.size()) continue;
    if (i + k < text.size() && IsNameChar(text[i + k])) continue;
    // One more than the index, which leaves 0 free for "absent": THEN in "IF A THEN B" is at index
    // 5 and gives 6.
    return int(i + 1);
  }
  return 0;
}

bool IsSingleLineIf(std::u16string_view statement) {
  std::u16string_view s = TrimSpaces(statement);
  if (s.size() < 2 || UpperAscii(s[0]) != u'I' || UpperAscii(s[1]) != u'F') return false;
  if (s.size() > 2 && IsNameChar(s[2])) return false;
  int p = FindWordOutsideQuotes(s, u"THEN");
  if (p == 0) return false;
  // p - 1 is the index of THEN and 4 its length. Text after it makes a single-line IF; "IF A THEN"
  // alone opens a block and gives false.
  return !TrimSpaces(s.substr(size_t(p - 1) + 4)).empty();
}

// offset is where the untrimmed statement starts in the source line. For "  PRINT 1" at offset 4
// the columns become 6 and 13.
void SetStatementColumns(std::u16string_view statement, int offset) {
  size_t lead = 0;
  while (lead < statement.size() && statement[lead] == u' ') ++lead;
  PendingStartColumn = offset + int(lead);
  PendingEndColumn = PendingStartColumn + int(TrimSpaces(statement).size());
}

void AddProgramLine(std::u16string_view text, int sourceLine) {
  std::u16string_view t = TrimSpaces(text);
  if (t.empty() || IsRemStatement(t)) return;
  // Counting first makes the new index equal to the count, so index 0 stays unused.
  ++ProgramLineCount;
  // The index must be below the size: at count 101 the 101 records are used up and the table grows
  // to 203. Growing moves the records, so no reference to one may be held across this call.
  if (size_t(ProgramLineCount) >= ProgramLines.size())
    ProgramLines.resize(size_t(ProgramLineCount) * 2 + 1);
  // The record may still hold a statement of the program loaded before, as loading resets only the
  // count; hence the fields are set one by one below.
  ProgramLine& line = ProgramLines[size_t(ProgramLineCount)];
  line.text.assign(t);
  line.sourceLine = sourceLine;
  // True for the second and later statements of one source line. Library lines, being negative,
  // never count as continued.
  line.continuesLine = sourceLine >= 1 && ProgramLineCount > 1 &&
                       ProgramLines[size_t(ProgramLineCount) - 1].sourceLine == sourceLine;
  line.visitLine = sourceLine >= 1 && !line.continuesLine ? sourceLine : 0;
  line.link = 0;
  line.blockEnd = 0;
  line.enclosingDo = 0;
  line.enclosingFor = 0;
  line.forOfRunTime = false;
  line.enclosingSelect = 0;
  line.startColumn = PendingStartColumn;
  line.endColumn = PendingEndColumn;
  line.cachedAction = -1;
  line.cachedKeywordLength = 0;
  line.cachedRestStart = 0;
  // The run loop calls line.fastRun when this equals StatementCacheEpoch, so a value left from an
  // earlier program could run the wrong statement.
  line.fastEpoch = 0;
  line.fastTries = 0;
}

// Appends to the table and the label map without clearing them, which lets LoadProgram call it for
// the library and then for the program.
void SplitProgramText(std::u16string_view text, bool isLibrary) {
  int k = 0;
  size_t pos = 0;
  Text line;
  Text statement;
  while (pos < text.size()) {
    size_t lf = text.find(u'\n', pos);
    std::u16string_view piece =
        text.substr(pos, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - pos);
    pos = (lf == std::u16string_view::npos) ? text.size() : lf + 1;
    ++k;
    // Counting library lines downwards from -1 keeps them apart from the editor's lines, which
    // start at 1.
    const int sourceLine = isLibrary ? -k : k;

    line.assign(piece);
    // One blank for each tab, so the columns still match the source line.
    for (char16_t& c : line)
      if (c == u'\t') c = u' ';
    size_t lead = 0;
    while (lead < line.size() && line[lead] == u' ') ++lead;
    int offset = int(lead);
    std::u16string_view rest = TrimSpaces(line);

    // A leading line number: digits followed by a blank or the end of the line.
    size_t digits = 0;
    while (digits < rest.size() && IsDigitChar(rest[digits])) ++digits;
    // "10 PRINT" and "10" alone have a line number, "10PRINT" has none.
    if (digits > 0 && (digits == rest.size() || rest[digits] == u' ')) {
      // The index the next stored statement will get. A line with only a number or label thus
      // leads to the next statement further down, or to one past the table at the program's end.
      LabelMap.Insert(rest.substr(0, digits)) = ProgramLineCount + 1;
      std::u16string_view after = rest.substr(digits);
      std::u16string_view trimmed = TrimSpaces(after);
      // Adds the digits and the blanks after them: in "  10  PRINT 1" the offset goes from 2 to 6,
      // where PRINT starts.
      offset += int(digits + (after.size() - trimmed.size()));
      rest = trimmed;
    }

    // A label: a name directly followed by ":".
    if (!rest.empty() && IsNameStartChar(rest[0])) {
      size_t n = 1;
      while (n < rest.size() && IsNameChar(rest[n])) ++n;
      if (n < rest.size() && rest[n] == u':') {
        Text upper = UpperText(rest.substr(0, n));
        if (!IsReservedLabelWord(upper)) {
          LabelMap.Insert(upper) = ProgramLineCount + 1;
          std::u16string_view after = rest.substr(n + 1);
          std::u16string_view trimmed = TrimSpaces(after);
          // The 1 is the colon: "Start: PRINT" moves the offset on by 5 + 1 + 1 = 7.
          offset += int(n + 1 + (after.size() - trimmed.size()));
          rest = trimmed;
        }
      }
    }

    ForEachStatementOf(rest, statement, [&](const Text& piece, size_t start) {
      SetStatementColumns(piece, offset + int(start));
      AddProgramLine(piece, sourceLine);
    });
  }
}

std::vector<Text> SplitLineStatements(std::u16string_view line) {
  Text blanked(line);
  for (char16_t& c : blanked)
    if (c == u'\t') c = u' ';
  std::vector<Text> statements;
  Text statement;
  // Line numbers and labels get no special treatment here: "Go:CLS" gives the two statements "Go"
  // and "CLS".
  ForEachStatementOf(blanked, statement, [&](const Text& piece, size_t) {
    std::u16string_view t = TrimSpaces(piece);
    if (!t.empty() && !IsRemStatement(t)) statements.emplace_back(t);
  });
  return statements;
}

bool HasStatementSeparator(std::u16string_view line) {
  Text statement;
  int pieces = 0;
  // Empty pieces count as well, so a ":" at the very end of the line also gives true.
  ForEachStatementOf(line, statement, [&](const Text&, size_t) { ++pieces; });
  return pieces > 1;
}

// The result has as many lines as the input, each block line replaced by a lone comment mark.
// SplitProgramText counts lines in it, so dropping one would shift every later line number.
Text ExtractCodeBlocks(std::u16string_view text) {
  Text out;
  out.reserve(text.size());
  bool inCsub = false;
  bool inFont = false;
  bool inBlockComment = false;
  int fontNumber = 0;
  Text fontHex;
  size_t pos = 0;
  int lineNo = 0;
  while (true) {
    size_t lf = text.find(u'\n', pos);
    bool last = lf == std::u16string_view::npos;
    std::u16string_view line = text.substr(pos, last ? std::u16string_view::npos : lf - pos);
    ++lineNo;

    // The upper-case copy serves only to recognise and decode blocks; ordinary lines go out from
    // the original, which keeps the case of strings and names.
    Text u;
    u.reserve(line.size());
    for (char16_t c : line) {
      if (c == u'\r') continue;
      u += (c == u'\t') ? u' ' : UpperAscii(c);
    }
    std::u16string_view ut = TrimSpaces(u);

    if (!inCsub && !inFont && BlockCommentLine(ut, inBlockComment)) {
      out += u'\'';
    } else if (inCsub) {
      if (StartsWith(ut, u"END") && ut.find(u"CSUB") != std::u16string_view::npos) {
        inCsub = false;
      } else {
        std::u16string_view code = ut.substr(0, ut.find(u'\''));
        code = TrimSpaces(code);
        size_t p = 0;
        while (p < code.size()) {
          while (p < code.size() && code[p] == u' ') ++p;
          size_t e = p;
          while (e < code.size() && code[e] != u' ') ++e;
          if (e > p) {
            std::u16string_view word = code.substr(p, e - p);
            bool good = word.size() == 8;
            for (char16_t c : word) good = good && IsHexDigit(c);
            if (!good) {
              CsubHexProblems[Utf8ToText(std::to_string(lineNo))] =
                  u"CSUB: " + Text(word) +
                  u" isn't a hex word (the Pico wants 8 hex digits a word, e.g. 47704770): "
                  u"Invalid hex word";
              // One problem is kept per line, the first bad word.
              break;
            }
          }
          p = e;
        }
      }
      out += u'\'';
    } else if (inFont) {
      if (StartsWith(ut, u"END") && ut.find(u"DEFINEFONT") != std::u16string_view::npos) {
        inFont = false;
        // The slot is filled only here, so a font block that never ends leaves it as
        // ResetFontSlots did.
        FillFontSlot(fontNumber, fontHex);
      } else {
        for (char16_t c : ut) {
          if (c == u'\'') break;
          if (IsHexDigit(c)) fontHex += c;
        }
      }
      out += u'\'';
    } else if (StartsWith(ut, u"CSUB ")) {
      inCsub = true;
      std::u16string_view name = TrimSpaces(ut.substr(5));
      // Cuts at the first blank, then at a bracket: both "ADD INTEGER" and "ADD(INTEGER" give ADD.
      name = name.substr(0, name.find(u' '));
      name = name.substr(0, name.find(u'('));
      CsubNames.Insert(name) = lineNo;
      out += u"' ";
      out += TrimSpaces(line);
    } else if (StartsWith(ut, u"DEFINEFONT")) {
      inFont = true;
      fontHex.clear();
      Text number;
      for (char16_t c : ut.substr(10))
        if (c != u'#') number += c;
      double v = LeadingNumber(TrimSpaces(number));
      // The range is tested before the conversion, so a huge number never reaches the cast.
      fontNumber = (v >= 1 && v <= 16) ? int(v) : 0;
      // Refuses fractions: 2.5 converts to 2, which differs from 2.5, and the slot becomes 0.
      if (fontNumber != v) fontNumber = 0;
      out += u"' ";
      out += TrimSpaces(line);
    } else {
      out += line;
    }
    if (last) break;
    out += u'\n';
    pos = lf + 1;
  }
  return out;
}

void LoadProgram(std::u16string_view text) {
  // The caches describe statements of the table that is about to be overwritten.
  DropStatementCaches();
  ProgramLineCount = 0;
  LabelMap.Clear();
  ResetFontSlots();
  CsubNames.Clear();
  // Loaded first, the library takes the lowest statement indices, so a run passes through it
  // before the program.
  if (!LibraryText.empty()) SplitProgramText(ExtractCodeBlocks(LibraryText), true);
  // Extracting the library may have noted bad words under its own line numbers, which would be
  // taken for editor lines. Its CSUB names stay.
  CsubHexProblems.clear();
  SplitProgramText(ExtractCodeBlocks(text), false);
}

void CollectDataItems() {
  DataItemCount = 0;
  // Items count from 0, unlike statements; entries from DataItemCount on are leftovers of an
  // earlier program.
  DataReadPointer = 0;
  std::vector<Text> items;
  for (int i = 1; i <= ProgramLineCount; ++i) {
    const Text& t = ProgramLines[size_t(i)].text;
    if (t.size() < 4 || UpperAscii(t[0]) != u'D' || UpperAscii(t[1]) != u'A' ||
        UpperAscii(t[2]) != u'T' || UpperAscii(t[3]) != u'A')
      continue;
    // Leaves out names that merely begin with DATA, such as DATABASE or DATA$.
    if (t.size() > 4 && (IsNameChar(t[4]) || IsTypeSuffixChar(t[4]))) continue;
    SplitArguments(TrimSpaces(std::u16string_view(t).substr(4)), items);
    for (Text& item : items) {
      if (size_t(DataItemCount) >= DataItems.size()) {
        // Both vectors grow together, from 0 to 17 on first use, as they share one index.
        DataItems.resize(size_t(DataItemCount) * 2 + 17);
        DataItemLines.resize(DataItems.size());
      }
      DataItems[size_t(DataItemCount)] = std::move(item);
      DataItemLines[size_t(DataItemCount)] = i;
      ++DataItemCount;
    }
  }
}

Text StripComments(std::u16string_view text, bool keepStrings) {
  Text out;
  out.reserve(text.size());
  bool inQuotes = false;
  bool inComment = false;
  bool inBlockComment = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 0 || text[i - 1] == u'\n' || text[i - 1] == u'\r') {
      const size_t end = std::min(text.find_first_of(u"\r\n", i), text.size());
      // Each non-empty line goes through here in order, because inBlockComment carries over from
      // line to line.
      if (end > i && BlockCommentLine(text.substr(i, end - i), inBlockComment)) {
        i = end - 1; // the line end itself is copied
        continue;
      }
    }
    char16_t c = text[i];
    if (c == u'\n' || c == u'\r') {
      // Neither an open string nor a comment reaches past its line; line ends are always copied,
      // so line numbers hold.
      inQuotes = inComment = false;
      out += c;
      continue;
    }
    if (inComment) continue;
    if (inQuotes) {
      if (c == u'"') {
        inQuotes = false;
        out += c;
      } else {
        // Blanks replace the contents one for one, so text after a string keeps its column.
        out += keepStrings ? c : u' ';
      }
      continue;
    }
    if (c == u'"') {
      inQuotes = true;
      out += c;
      continue;
    }
    if (c == u'\'') {
      inComment = true;
      continue;
    }
    // Any whole word REM outside quotes counts here, wherever it stands in the line.
    if ((c == u'R' || c == u'r') && (i == 0 || !IsNameChar(text[i - 1])) && i + 2 < text.size() &&
        UpperAscii(text[i + 1]) == u'E' && UpperAscii(text[i + 2]) == u'M' &&
        (i + 3 >= text.size() || !IsNameChar(text[i + 3]))) {
      inComment = true;
      continue;
    }
    out += c;
  }
  return out;
}

} // namespace tav

// ---- Declaration prescan and the resets ----

namespace tav {

void PrescanDeclarations(bool refreshViews, bool setPins) {
  PrescannedGlobals.clear();
  // The prescan only takes declarations and the language options: it never runs the
  // program's FUNCTIONs, and options that change the board or the settings (AUTORUN,
  // WIFI, LCDPANEL...) wait until the run reaches them, so opening a file changes nothing.
  UserFunctionsBlocked = 1;
  for (int i = 1; i <= ProgramLineCount; ++i) {
    SetStatementText(ProgramLines[size_t(i)].text);
    Text word = ParseIdentifier();
    if (word == u"SUB" || word == u"FUNCTION") {
      // Jumps over the routine's body, whose DIMs are not globals. The link comes from
      // BuildBlockLinks, which therefore has to run before the prescan.
      if (ProgramLines[size_t(i)].link > i) i = ProgramLines[size_t(i)].link;
      continue;
    }
    if (word == u"OPTION" && !MatchKeyword("EXPLICIT") && !MatchKeyword("DEFAULT") &&
        !MatchKeyword("BASE"))
      continue;
    if (word == u"OPTION" || word == u"CONST" || word == u"DIM" || (setPins && word == u"SETPIN")) {
      CurrentLine = i;
      // Errors are dropped before and after each declaration, so one that fails doesn't keep the
      // rest from being made.
      ClearError();
      ExecuteStatement(ProgramLines[size_t(i)].text);
      ClearError();
    }
  }
  UserFunctionsBlocked = 0;
  Scope& globals = Scopes[0];
  for (const auto& slot : globals.variables.slots)
    if (slot.node) PrescannedGlobals.insert(slot.node->key);
  // The options had to hold during the prescan, so that each DIM saw the BASE and DEFAULT above
  // it. They go back to their start values because the run executes the same statements again.
  OptionDefault = 0;
  OptionBase = 0;
  ++ArrayShapeChanges;
  OptionExplicit = 0;
  ClearError();
  CurrentLine = 1;
  if (!refreshViews) return;
  RefreshPinViews();
  Host.RefreshVariablesWindow();
}

void ClearProgramState() {
  ResetVariables(false);
  PrescannedGlobals.clear();
  ClearPinVoltages();
  ResetPinModel();
  ClearPulseReading();
  ClearWs2812Strings();
  Host.RefreshVariablesWindow();
}

// Called by RunProgram before a run and by EndRun after it, so each step must also work when
// nothing is open or running.
void ResetRunResources() {
  CloseAllFiles();
  MmI2c = 0;
  ResetBusesForRun();
  DriveACurrentDir = u"/";
  ResetDirList();
  KeyBuffer.clear();
  ForeColour = 0xFFFFFF;
  BackColour = 0;
  CurrentFont = 1;
  FontScale = 1;
  ResetGraphicsState();
  ExecuteActive = 0;
  ResetTraceForRun();
  ResetSimulatedHardware();
  CloseAdc();
  CloseKeypad();
  CloseIrReceiver();
  ResetSoundState();
  ResetNetworkRunState();
}

void ResetBreakOnState() {
  LastElementKeys.Clear();
  Host.ReadBreakOnTable();
  // -1 means that no row has fired; the lamps are redrawn only if one had.
  SetBreakOnFiredRow(-1);
}

void PrescanEditorProgram() {
  // Loading rewrites and may move the records, which a running statement still refers to.
  if (RunState != kStopped || StatementTableBusy()) return;
  ResetVariables(false);
  ResetPinModel();
  LoadProgram(Host.EditorGetAllText());
  if (ProgramLineCount > 0) {
    // While this is set, ReportLineError adds to the problem list instead of opening a dialog. The
    // list is cleared right after, so a prescan reports no block errors.
    CheckingMode = 1;
    BuildBlockLinks();
    CheckingMode = 0;
    Host.ClearCheckProblems();
    PrescanDeclarations(false, true); // the views are refreshed below
    ReportHardwareUse(1);
  }
  ClearError();
  RefreshPinViews();
  RefreshServoWindowIfChanged();
  Host.RefreshVariablesWindow();
}

void LoadNewProgram(const Text& text, const Text& path, bool run, bool keepVariables,
                    const Text& cmdLine) {
  // The run ends before the host is asked, so it stays ended even when the new text is refused.
  StopRunWithMessage(u"Loading a new program");
  if (!Host.LoadProgramText(text, path)) {
    RaiseError(u"Cancelled: the program in the code window was kept");
    return;
  }
  if (!keepVariables) ClearProgramState();
  if (run) {
    // The restart is only noted here and carried out by RunPendingAction, since RunProgram would
    // rebuild the table under the statement that asked for it.
    PendingAction = kActionRestartRun;
    // Becomes KeepVariablesOnRun for that one start, then goes back to 0.
    PendingActionArg = keepVariables ? 1 : 0;
    NextRunCommandLine = cmdLine;
  } else if (CommandBoxActive) {
    // The command is still executing, so the prescan waits for RunPendingAction as well.
    PendingAction = kActionPrescan;
  } else {
    PrescanEditorProgram();
  }
}

} // namespace tav
