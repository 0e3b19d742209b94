/*
 * Collects the program's names first and judges its lines second, so a line may use a SUB declared
 * further down. CheckProgram loads the editor text into the program table, links the blocks, lets
 * DeclareFromStatement fill a CheckNames, then passes the lines to the line checks; the finds
 * gather in ProblemList. ShowCheckReport and the two entry points at the end read that list and
 * leave it as it is. Nearly every step parses through one shared statement text and position, so a
 * helper that calls SetStatementText ends whatever parse its caller had under way.
 */
#include "editor/checker.h"

#include <algorithm>

#include "core/ids.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "editor/board_words.h"
#include "editor/code_editor.h"
#include "editor/line_checks.h"
#include "interpreter/block_linking.h"
#include "language/operands.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "shell/boards.h"
#include "platform/ui/ui.h"
#include "shell/message_dialog.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

constexpr int G = GadgetCodeEditor;

// The words the rules look up: the shared look-up of board_words.h, as the colouring's.
CheckVocabulary Vocabulary;

// Must run before the declaration pass, because DeclareRoutine already reads BoardRestriction and
// the board commands from here. Labels and CsubNames are held by address, so the look-ups see
// those tables as they stand at that moment.
void FillVocabulary() {
  Vocabulary.SharedWords = true;
  Vocabulary.BoardRestriction = BoardRestriction;
  Vocabulary.BoardName = BoardName;
  Vocabulary.Labels = &LabelMap;
  Vocabulary.CsubNames = &CsubNames;
}

// Matches whole words in order, ignoring case and the blanks before each. For "MAKE RING BUFFER
// buf" after becomes 16, just behind BUFFER; "MAKE RINGS" fails because a name character follows
// RING. On failure after keeps its old value.
bool StartsWithWords(std::u16string_view rest, std::initializer_list<std::u16string_view> words,
                     size_t& after) {
  size_t pos = 0;
  for (std::u16string_view word : words) {
    while (pos < rest.size() && IsBlankChar(rest[pos])) ++pos;
    if (rest.size() - pos < word.size() || !EqualsNoCase(rest.substr(pos, word.size()), word))
      return false;
    pos += word.size();
    if (pos < rest.size() && IsNameChar(rest[pos])) return false;
  }
  after = pos;
  return true;
}

// The name at the start of text and whether "(" follows it.
Text LeadingName(std::u16string_view text, bool& bracket) {
  // Replaces the shared statement, so callers must have copied what they still need.
  SetStatementText(text);
  Text name = ParseIdentifier();
  bracket = PeekNextChar() == u"(";
  return name;
}

// Takes both heading forms, with a bracketed parameter list and with a bare one. A name declared
// twice keeps the parameter count of its last heading.
void DeclareRoutine(int index, const Text& rest, CheckNames& names) {
  SetStatementText(rest);
  const Text name = ParseIdentifier();
  if (name.empty()) return;
  int count = 0;
  SkipBlanks();
  std::vector<Text> items;
  if (CurrentChar() == u'(') {
    // The list starts at the opening bracket, and close is the 1-based place of the closing one.
    // In "(a, b)" close is 6, so 4 characters from index 1 give "a, b". With close below 1 no
    // parameter names are taken, yet the count is still stored.
    const Text list(std::u16string_view(StatementText).substr(size_t(ParsePosition - 1)));
    int64_t close = 0;
    count = int(CountArguments(list, 1, close));
    if (close >= 1)
      SplitArguments(std::u16string_view(list).substr(1, size_t(std::max<int64_t>(close - 2, 0))), items);
  } else if (!AtEndOfStatement() && !MatchKeyword(std::string_view("AS"))) {
    SplitArguments(RestOfStatement(), items); // SUB Hello a, b$
    count = int(items.size());
  }
  for (const Text& item : items) {
    bool array = false;
    std::u16string_view text = TrimSpaces(item);
    // The blank inside each word keeps a parameter called byvalue whole, and the size test leaves
    // a lone BYVAL alone.
    for (std::u16string_view word : {u"BYVAL ", u"BYREF "})
      if (text.size() > word.size() && EqualsNoCase(text.substr(0, word.size()), word))
        text = TrimSpaces(text.substr(word.size()));
    const Text parameter = LeadingName(text, array);
    if (parameter.empty()) continue;
    // Declared names go in without their type suffix, arrays both with and without it, so either
    // spelling is found later.
    names.DeclaredNames.insert(StripTypeSuffix(parameter));
    if (array) {
      names.ArrayNames.insert(parameter);
      names.ArrayNames.insert(StripTypeSuffix(parameter));
    }
  }
  names.SubParameterCounts[name] = count;
  names.DeclaredNames.insert(StripTypeSuffix(name));
  if (Vocabulary.BoardRestriction &&
      (Vocabulary.IsBoardCommand(name) ||
       TextToUtf8(u"|MODE|GAMEPAD|STEPPER|ASTRO|STAR|LOCATION|CMM2|WEB|").find("|" + TextToUtf8(name) + "|") !=
           std::string::npos))
    AddCheckProblem(ProgramLines[size_t(index)].sourceLine,
                    name + u" is a reserved word (an MMBasic command), so a SUB or FUNCTION can't "
                           u"be called that: rename it");
}

// What one statement declares. A single-line IF declares what its THEN and ELSE parts
// declare (IF j = 30 THEN DIM late(10)): the run makes those names, so the line checks
// must know them.
void DeclareFromStatement(int index, std::u16string_view statement, CheckNames& names,
                          int& explicitOn) {
  // The rest is copied into a Text of its own because the branches below, and the recursion for
  // IF, load other text into the shared parse state.
  SetStatementText(statement);
  const Text first = ParseIdentifier();
  const Text rest = RestOfStatement();
  if (first == u"IF") {
    // The position is 1-based. In "j = 30 THEN DIM late(10)" it is 8, so the cut at 7 + 4 = 11
    // leaves "DIM late(10)" once trimmed.
    const int then = FindWordOutsideQuotes(rest, u"THEN");
    if (then == 0) return;
    const std::u16string_view after = TrimSpaces(std::u16string_view(rest).substr(size_t(then - 1) + 4));
    if (after.empty()) return; // a multi-line IF
    const int otherwise = FindWordOutsideQuotes(after, u"ELSE");
    for (std::u16string_view part : {otherwise > 0 ? after.substr(0, size_t(otherwise - 1)) : after,
                                     otherwise > 0 ? after.substr(size_t(otherwise - 1) + 4)
                                                   : std::u16string_view()}) {
      const Text parts(part); // the parts are parsed with the shared parse state
      size_t pos = 0;
      std::u16string_view one;
      while (NextInlinePart(parts, pos, one)) DeclareFromStatement(index, Text(one), names, explicitOn);
    }
  } else if (first == u"OPTION") {
    // Counts only when EXPLICIT comes first after OPTION. Nothing in this pass clears the flag
    // again, and it ends up applying to all lines in the second pass.
    if (FindWordOutsideQuotes(rest, u"EXPLICIT") == 1) explicitOn = 1;
  } else if (first == u"SUB" || first == u"FUNCTION") {
    DeclareRoutine(index, rest, names);
  } else if (first == u"TYPE") {
    bool bracket = false;
    const Text name = LeadingName(rest, bracket);
    if (!name.empty()) names.DeclaredNames.insert(name);
  } else if (first == u"DIM" || first == u"LOCAL" || first == u"CONST" || first == u"STATIC") {
    CollectDeclaredNames(rest, names.DeclaredNames, names.ArrayNames);
  } else if (first == u"PIO") {
    size_t after = 0;
    if (StartsWithWords(rest, {u"MAKE", u"RING", u"BUFFER"}, after)) {
      bool bracket = false;
      const Text name = LeadingName(std::u16string_view(rest).substr(after), bracket);
      if (!name.empty()) {
        names.DeclaredNames.insert(StripTypeSuffix(name));
        names.ArrayNames.insert(name);
        names.ArrayNames.insert(StripTypeSuffix(name));
      }
    }
  } else if (first == u"FOR" && !explicitOn) {
    // Reached only while no OPTION EXPLICIT has been met: until then a FOR declares its own loop
    // variable.
    bool bracket = false;
    const Text name = LeadingName(rest, bracket);
    if (!name.empty()) names.DeclaredNames.insert(StripTypeSuffix(name));
  }
}

} // namespace


void CollectDeclaredNames(std::u16string_view text, std::unordered_set<Text>& declared,
                          std::unordered_set<Text>& arrays) {
  std::vector<Text> items;
  SplitArguments(text, items);
  for (const Text& item : items) {
    SetStatementText(item);
    // Type words before the name are passed over: "INTEGER a, b(5)" declares a and b, and b also
    // counts as an array.
    Text name = ParseIdentifier();
    while (name == u"INTEGER" || name == u"FLOAT" || name == u"STRING") name = ParseIdentifier();
    if (name.empty()) continue;
    declared.insert(StripTypeSuffix(name));
    if (PeekNextChar() == u"(") {
      arrays.insert(name);
      arrays.insert(StripTypeSuffix(name));
    }
  }
}

void CheckProgramLine(int index, int explicitOn, const CheckNames& names) {
  if (index < 1 || index > ProgramLineCount) return;
  const ProgramLine& line = ProgramLines[size_t(index)];
  CheckStatementText(line.text, line.sourceLine, explicitOn != 0, names, Vocabulary);
}

int CheckProgram() {
  CheckNames names;
  ProblemList.clear();
  LoadProgram(EditorGetAllText());
  for (const auto& [lineText, message] : CsubHexProblems)
    AddCheckProblem(std::stoll(TextToUtf8(lineText)), message);
  if (ProgramLineCount == 0) {
    ClearErrorMarks();
    return 0;
  }
  FillVocabulary();
  // The flag is up only while the blocks are linked and must drop again before the rest of the
  // check.
  CheckingMode = 1;
  BuildBlockLinks();
  CheckingMode = 0;

  // This pass has to finish before the next one starts, or names declared lower down would be
  // reported as unknown.
  int explicitOn = 0;
  for (int i = 1; i <= ProgramLineCount; ++i)
    DeclareFromStatement(i, ProgramLines[size_t(i)].text, names, explicitOn);

  for (int i = 1; i <= ProgramLineCount; ++i) {
    SetStatementText(ProgramLines[size_t(i)].text);
    const int link = ProgramLines[size_t(i)].link;
    if (ParseIdentifier() == u"TYPE" && link > i) {
      i = link;
      continue;
    }
    CheckProgramLine(i, explicitOn, names);
    if (ProblemList.size() >= MaxCheckProblems) break;
  }
  // Sorting comes before the report, which takes the front entry as the first line to show.
  SortProblemList();
  MarkProblemLines();
  ClearError();
  return int(ProblemList.size());
}

bool ShowCheckReport(bool beforeRun) {
  const size_t n = ProblemList.size();
  if (n == 0) return true;
  const Text list = CheckReportList();
  if (GadgetExists(G)) {
    const int64_t first = ProblemList.front().line;
    // Library lines are negative and sort to the front; they have no editor line, so the caret
    // then goes to the start of the text.
    if (first >= 1 && first <= SciGetLineCount(G)) {
      SciEnsureVisible(G, int(first - 1));
      SciGotoLine(G, int(first - 1));
    } else {
      SciGotoPos(G, 0);
    }
  }
  const Text count = Utf8ToText(std::to_string(n));
  SetStatusText(count + u" problem(s) found - marked with a red ! in the code");
  if (beforeRun) {
    return MessageDialog(u"Tavrino - Check",
                         count + u" problem(s) found before running:\n\n" + list + u"\nRun anyway?",
                         52) == 6;
  }
  MessageDialog(u"Tavrino - Check", count + u" problem(s) found:\n\n" + list, 48);
  return false;
}

// An empty result starts the run without a dialog; otherwise the user's answer decides.
bool CheckBeforeRun() { return CheckProgram() == 0 || ShowCheckReport(true); }

void CheckProgramCommand() {
  // The check reloads the program table that a run works from, so it is refused unless the program
  // is stopped.
  if (RunState != kStopped) {
    SetStatusText(u"Stop the program before checking it");
    return;
  }
  PrescanEditorProgram();
  if (CheckProgram() == 0) {
    SetStatusText(u"Check: no problems found");
    MessageDialog(u"Tavrino - Check", u"No problems found.", 64);
  } else {
    ShowCheckReport(false);
  }
}

} // namespace tav
