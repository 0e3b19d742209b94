// The statement table: the program (library first) as statement texts, with its
// label map, CSUB names, font blocks and DATA items. Rebuilt from scratch by every
// Run, Check and prescan; the tables live for the whole run of Tavrino and are
// reset, not freed.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/name_map.h"
#include "core/program_line.h"
#include "core/text.h"

namespace tav {

// Index 0 is never used; statements are 1..ProgramLineCount.
inline std::vector<ProgramLine> ProgramLines(101);
inline int ProgramLineCount = 0;

// Label (upper case) or line number (its digits as written) -> statement index.
inline NameMap<int> LabelMap;

// CSUB name (upper case) -> its line in the loaded text. CSUB code never runs.
inline NameMap<int> CsubNames;
// Editor line (decimal text) -> the first bad hex word of that CSUB line.
inline std::unordered_map<Text, Text> CsubHexProblems;

// One display font: DEFINEFONT blocks fill the slots at load time; the display
// subsystem builds BuiltinFonts at start-up and draws with the slots.
struct FontRecord {
  int width = 0; // 0 marks an empty slot
  int height = 0;
  int firstChar = 0;
  int charCount = 0;
  std::string glyphBits; // "0"/"1" per pixel, most significant bit first
};
inline FontRecord FontSlots[17];   // 1..16
inline FontRecord BuiltinFonts[9]; // 1..8

// The DATA items of the program in table order, and where READ stands.
inline std::vector<Text> DataItems;
inline std::vector<int> DataItemLines; // statement index of each item
inline int DataItemCount = 0;
inline int DataReadPointer = 0;

// Globals that the declaration prescan made: a DIM at run time may declare them again.
inline std::unordered_set<Text> PrescannedGlobals;
// The globals a run that keeps the variables (CHAIN) starts with. The library runs in
// front of the chained program as it ran in front of the one before, so its declarations
// meet what they made then: each takes its global as made, once, with the value it has.
inline std::unordered_set<Text> KeptGlobals;

// The library program (library.bas), loaded in front of every program.
inline Text LibraryText;

void LoadProgram(std::u16string_view text);
void SplitProgramText(std::u16string_view text, bool isLibrary);
// The statements of one line typed outside the program, as a program line holds them:
// trimmed, split at ":" (a single-line IF keeps its own), without comments.
std::vector<Text> SplitLineStatements(std::u16string_view line);
// Whether a ":" in line separates two statements (one inside quotes, after a comment or
// between the parts of a single-line IF does not).
bool HasStatementSeparator(std::u16string_view line);
void AddProgramLine(std::u16string_view text, int sourceLine);
void SetStatementColumns(std::u16string_view statement, int offset);
bool IsSingleLineIf(std::u16string_view statement);
Text ExtractCodeBlocks(std::u16string_view text);
// Runs the program's declarations and language options (OPTION, CONST, DIM, and SETPIN
// when setPins is set) and notes the globals they made; then refreshes the pin and
// variable views unless the caller refreshes them itself right after. The editor's
// prescan sets the pins, so the pin views show what the program will use; a run's
// prescan does not: on the board pins are set in program order, so the first statement
// finds every pin free and a device statement can take a pin a later SETPIN (or one in a
// branch that never runs) names.
void PrescanDeclarations(bool refreshViews = true, bool setPins = false);
void CollectDataItems();

// The resets.
void ClearProgramState();
void ResetRunResources();
void ResetBreakOnState();
void PrescanEditorProgram();

// Replaces the program from a statement or command (LOAD, RUN file$, CHAIN, ...).
void LoadNewProgram(const Text& text, const Text& path, bool run, bool keepVariables,
                    const Text& cmdLine);

Text StripComments(std::u16string_view text, bool keepStrings);

// Block comments: a line whose first non-blank characters are "/*" opens one, and it ends
// after the first line (the opening one included) whose last non-blank characters are
// "*/". Given whether a comment is open before line, says whether line is a comment line
// and updates open for the line after it. For program text and the editor's UTF-8 lines.
template <class View> bool BlockCommentLine(View line, bool& open) {
  auto blank = [](auto c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t a = 0, b = line.size();
  while (a < b && blank(line[a])) ++a;
  while (b > a && blank(line[b - 1])) --b;
  const bool starts = b - a >= 2 && line[a] == '/' && line[a + 1] == '*';
  if (!open && !starts) return false;
  const size_t from = open ? a : a + 2; // "/*/" opens without closing
  open = !(b >= from + 2 && line[b - 2] == '*' && line[b - 1] == '/');
  return true;
}

// "Line " + n, or "Library line " + |n| for library lines.
Text FormatLineNumber(int n);

// 1-based position of the first whole-word, case-insensitive occurrence of word
// outside double-quoted strings; 0 when absent.
int FindWordOutsideQuotes(std::u16string_view text, std::u16string_view word);

} // namespace tav
