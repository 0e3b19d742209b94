// The editor's own colouring: nine text styles assigned line by line without a lexer,
// and the keyword map that decides which words are statements and which are functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/name_map.h"
#include "core/text.h"
#include "editor/board_words.h"

namespace tav {

// Style numbers given to the editor control; each maps to a Code Appearance kind.
enum EditorStyle : int {
  StyleNormal = 0,
  StyleComment = 1,
  StyleString = 2,
  StyleNumber = 3,
  StyleKeyword = 4,
  StyleFunction = 5,
  StyleOperator = 6,
  StyleLabel = 7,
  StyleSubName = 8,
};

// Upper-case word (with its suffix) -> StyleKeyword or StyleFunction.
using WordStyleMap = std::unordered_map<std::string, int>;
// Upper-case name -> the form written in its declaration.
using NameFormMap = std::unordered_map<std::string, std::string>;

// Words coloured as commands besides the executed statement names ("|"-separated): the
// keywords that only appear inside statements. The statement names and these together
// make the editor's statement keyword list.
inline constexpr char EditorExtraKeywordList[] =
    "|THEN|TO|STEP|AND|OR|NOT|XOR|MOD|AS|INTEGER|FLOAT|STRING|UNTIL|EXPLICIT|DEFAULT|NONE|BASE|"
    "DIN|DOUT|PULLUP|PULLDOWN|OFF|ON|IS|AIN|PWM|INTH|INTL|INTB|SKIP|ABORT|IGNORE|CLEAR|OUTPUT|"
    "APPEND|RANDOM|FILE|DIR|ALL|WRITE|CHECK|COM1|COM2|SLAVE|";
// Words coloured as functions besides the built-in function names ("|"-separated).
inline constexpr char EditorExtraFunctionList[] = "|MM.ERRNO|MM.ERRMSG$|MM.I2C|";

// Where the styler and the declaration scan look keywords up: a keyword map, or the
// shared look-up of board_words.h that the editor uses.
class KeywordSource {
public:
  KeywordSource(const WordStyleMap& map) : map_(&map) {}
  static KeywordSource Shared() { return KeywordSource(); }
  // The word's style (StyleKeyword or StyleFunction), or -1 for a word that is no keyword.
  int StyleOf(const std::string& word) const;
  bool Contains(const std::string& word) const;

private:
  KeywordSource() = default;
  const WordStyleMap* map_ = nullptr; // null: the shared look-up
};

// Builds a keyword map: the statement names and the extra keywords (4), the built-in
// function names (5), the extra functions (5), the board's commands (4) and functions (5),
// each word's style as EditorStyleOfRoles gives it. The name lists are "|"-separated
// upper-case texts.
void BuildHighlightWords(WordStyleMap& words, std::string_view statementNames,
                         std::string_view builtinNames,
                         const NameMap<Text>* boardCommands,
                         const NameMap<Text>* boardFunctions);

// A letter, digit, "_" or "." (a byte that continues a name).
inline bool IsNameByte(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' ||
         b == '.';
}

struct StyleRun {
  int length;
  int style;
};

// Cuts one line's bytes (UTF-8, with its line end) into style runs that cover it exactly,
// left to right.
void StyleLineBytes(std::string_view line, KeywordSource words, const NameFormMap& subs,
                    std::vector<StyleRun>& runs);

// The same as one character '0'..'8' per byte of the line (for tests).
std::string StyleLineToBytes(std::string_view line, KeywordSource words,
                             const NameFormMap& subs);

} // namespace tav
