// Declarations found in the editor text, and the case fixes that make keywords capitals,
// SUB calls follow their SUB line and variables follow their DIM. The scanning and the
// finding of fixes work on plain text and styles; the editor applies the fixes.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editor/line_styler.h"

namespace tav {

using NameLineMap = std::unordered_map<std::string, int>;

// The declaration tables; rebuilt by every scan except the two Previous maps, which
// remember which form was last applied to the uses.
struct DeclarationTables {
  NameFormMap DeclaredSubs;          // upper-case SUB / FUNCTION name -> declared form
  NameLineMap DeclaredSubLines;      // same keys -> 0-based line of the declaration
  NameFormMap DeclaredVariables;     // upper-case variable name -> declared form
  NameLineMap DeclaredVariableLines; // same keys -> 0-based line
  NameFormMap PreviousSubSpelling;
  NameFormMap PreviousVariableSpelling;
  std::vector<std::string> SubRenames;      // keys whose calls must take the declared form
  std::vector<std::string> VariableRenames; // keys whose uses must take the declared form
};

extern DeclarationTables Declarations;

// Scans text (LF line ends) for SUB / FUNCTION lines and DIM, LOCAL, STATIC, CONST lists.
// With withCaret false the forms found are recorded as applied and nothing is queued;
// with it true, keys whose declaration is not on caretLine and whose form was not yet
// applied are queued. Returns 1 when the SUB / FUNCTION names or their forms changed.
int ScanDeclarationsOfText(std::string_view text, bool withCaret, int caretLine,
                           KeywordSource keywords, DeclarationTables& tables);

// Adds the names of one declaration list (the text after DIM, or a parameter list).
void ParseDeclarationNames(std::string_view text, int line, KeywordSource keywords,
                           DeclarationTables& tables);

// One same-length rewrite of a word at a byte position.
struct WordFix {
  int position;
  std::string text;
};

// Uses of declared variables in [start, end) of text whose case differs from forms: words
// of style 0 that do not continue a name. styles holds one style per byte of text.
void FindVariableCaseFixes(std::string_view text, std::string_view styles, int start, int end,
                           const NameFormMap& forms, std::vector<WordFix>& fixes);

// In [start, end): with capitals, runs of keyword and function style made capitals; with
// subForms, runs of SUB name style whose key is in subForms made that form.
void FindStyleRunFixes(std::string_view text, std::string_view styles, int start, int end,
                       bool capitals, const NameFormMap* subForms, std::vector<WordFix>& fixes);

// Start of the word that ends at end (name bytes, a "$", "%" or "!" only as the last
// byte); -1 when no word ends there or it does not begin with a letter.
int WordStartBefore(std::string_view text, int end);

// The case a keyword inserted after the user's opener keyword takes.
std::string CapitaliseKeyword(std::string_view word, std::string_view opener,
                              bool capitaliseKeywords);

// A name byte or a type suffix: a character that can continue a word being typed.
bool CanContinueWord(int ch);

} // namespace tav
