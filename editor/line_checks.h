// The checker's rules for one statement: textual checks of quotes and brackets, the
// first word against the simulator's and the board's statements, calls and their
// argument counts, built-in names used as variables, undeclared names and jump targets.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/name_map.h"
#include "core/text.h"
#include "editor/board_words.h"

namespace tav {

// The name maps that the declaration pass of a check builds (upper-case names).
struct CheckNames {
  std::unordered_map<Text, int> SubParameterCounts; // SUB / FUNCTION -> parameters
  std::unordered_set<Text> DeclaredNames;           // without type suffix; TYPE names as written
  std::unordered_set<Text> ArrayNames;              // with and without suffix
};

// What the rules look words up in. The checker points Words at the board's word table
// (board_words.h), shared with the editor's colouring, and leaves the sets empty; a
// vocabulary made by hand fills the sets instead. A word is looked up in both.
struct CheckVocabulary {
  std::unordered_set<Text> SimulatedStatements;                 // statement names executed
  std::unordered_map<Text, std::pair<int, int>> BuiltinArity;   // name -> min, max arguments
  std::unordered_set<Text> ReservedWords;
  std::unordered_map<Text, Text> BoardCommands;  // upper-case name -> upper-case syntax
  std::unordered_set<Text> BoardFunctions;       // upper-case names
  const WordTable* Words = nullptr;
  const NameMap<Text>* BoardCommandTable = nullptr; // with Words: the board's syntax texts
  Text BoardName;
  int BoardRestriction = 0;
  const NameMap<int>* Labels = nullptr;    // labels and line numbers
  const NameMap<int>* CsubNames = nullptr; // the program's CSUBs

  bool IsSimulatedStatement(const Text& name) const;
  bool IsReservedWord(const Text& name) const;
  bool IsBoardCommand(const Text& name) const;
  bool IsBoardFunction(const Text& name) const;
  // The board command's syntax in upper case (empty when it has none or is no command).
  Text BoardCommandSyntax(const Text& name) const;
  // A built-in function's least and most arguments.
  std::optional<std::pair<int, int>> ArityOf(const Text& name) const;
};

// Keywords that are reserved words besides the statement and function names.
extern const char* const CheckerKeywordList;

// Fills a set from a "|"-separated text: fields trimmed and upper-cased, empty ones dropped.
void AddNamesFromList(std::unordered_set<Text>& names, std::string_view list);
// Fills the arity map from "NAME=min,max|NAME=n|..." entries.
void ParseArityTable(std::unordered_map<Text, std::pair<int, int>>& arity, std::string_view table);

// The reserved words: statement names, built-in function names, the checker's keywords
// and the board's commands and functions.
void BuildReservedWordSet(CheckVocabulary& vocabulary, std::string_view builtinFunctionNames);

// The name without a final "%", "!" or "$".
Text StripTypeSuffix(std::u16string_view name);

// True for a reserved word, a structure member of a declared name, a declared name, a
// SUB or FUNCTION, a label, or a pin name GP0 to GP99.
bool IsKnownName(const Text& name, const CheckNames& names, const CheckVocabulary& vocabulary);

// Applies every rule to one statement text (as the statement table holds it) and adds the
// problems on line.
void CheckStatementText(std::u16string_view statement, int64_t line, bool explicitOn,
                        const CheckNames& names, const CheckVocabulary& vocabulary);

} // namespace tav
