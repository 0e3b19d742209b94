// The one parse cursor that every statement handler and built-in function reads its
// arguments through, and the error state through which all of them report failure.
// The interpreter keeps no tokens: each statement is parsed from its text every time
// it runs, so these operations are cheap scans that allocate nothing unless they
// return a string.
#pragma once
#include "core/text.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// ---- Parse state (one set for the whole interpreter) ----
extern Text StatementText;       // the text being parsed
extern int64_t ParsePosition;    // 1-based cursor; past the end when > StatementLength
extern int64_t StatementLength;  // characters of StatementText, fixed by SetStatementText
// Where StatementText was copied from (the data of the view SetStatementText was given),
// so the statement caches can tell which statement of the table a cursor is in. Only
// compared, never read through.
extern const char16_t* StatementSource;

// ---- Error state ----
extern int ErrorPending;         // 1 while an error has been raised and not handled
extern Text ErrorMessage;        // the pending (or last) error's text; never cleared
extern int64_t ErrorLineIndex;   // statement index at which the pending error was raised

// Run control sets these; the error state and the single-line IF check read them.
extern int64_t CurrentLine;      // index of the statement being executed
extern int InlineMode;           // 1 while the statements of a single-line IF run

// A copy of the parse state, for operations that evaluate a text of their own inside
// a statement (EVAL, user FUNCTION calls, DATA items).
struct SavedParseState {
    Text text;
    int64_t position = 1;
    int64_t length = 0;
    const char16_t* source = nullptr;
};
void SaveParseState(SavedParseState& saved);
void RestoreParseState(SavedParseState& saved); // moves the text back; saved is spent

// ---- Character classes (ASCII only; characters are 16-bit code units) ----
inline bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t'; }
inline bool IsNameStartChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
inline bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }
// A name start, a digit or "." (so S.X and A.B$ are single names).
inline bool IsNameChar(char16_t c) { return IsNameStartChar(c) || IsDigitChar(c) || c == u'.'; }
inline bool IsTypeSuffixChar(char16_t c) { return c == u'%' || c == u'!' || c == u'$'; }

// ---- Cursor operations ----
void SetStatementText(std::u16string_view text);
// Code of the character at 1-based position p, 0 when p is outside the text.
inline char16_t StatementCharAt(int64_t p) {
    return (p < 1 || p > StatementLength) ? char16_t(0) : StatementText[size_t(p - 1)];
}
// Code of the character at the cursor, 0 at the end (no blanks skipped).
inline char16_t CurrentChar() { return StatementCharAt(ParsePosition); }
inline void SkipBlanks() {
    while (ParsePosition <= StatementLength && IsBlankChar(StatementText[size_t(ParsePosition - 1)]))
        ++ParsePosition;
}
// SkipBlanks, then the character at the cursor without consuming it; "" at the end.
Text PeekNextChar();
// SkipBlanks, then the code of the character at the cursor; 0 at the end.
inline char16_t PeekNextCode() {
    SkipBlanks();
    return CurrentChar();
}
// SkipBlanks; when the text at the cursor equals token exactly, advance over it and
// give 1; else 0 with the cursor after the blanks. No word-boundary test.
int AcceptToken(std::u16string_view token);
int AcceptToken(std::string_view asciiToken);
// SkipBlanks; 1 and advance when the word follows ignoring case and is not followed
// by a name character (PRINTX and PRINT.X do not match PRINT).
int MatchKeyword(std::u16string_view word);
int MatchKeyword(std::string_view asciiWord);
// SkipBlanks; the longest run of name characters plus one type suffix, upper-cased;
// "" (cursor on that character) when no name starts here.
Text ParseIdentifier();
// The same scan without building a string: start (1-based) and length of the name in
// StatementText, suffix included; length 0 when no name starts at the cursor.
int64_t ScanIdentifier(int64_t& start);
// SkipBlanks; 1 when the cursor is past the end.
int AtEndOfStatement();
// AcceptToken(","); without a comma raises message (unless an error is pending), 0.
int ExpectComma(std::u16string_view message);
int ExpectComma(std::string_view message);
// Raises "Syntax error near '...'" unless an error is pending or the statement ended.
void ExpectEndOfStatement();
// The text from the cursor to the end, trimmed of spaces; the cursor does not move.
Text RestOfStatement();

// ---- Errors ----
// The first error wins: later calls while one is pending do nothing.
void RaiseError(std::u16string_view message);
void RaiseError(std::string_view utf8Message);
// Clears the pending flag (the message is kept). Used by the statement runner before
// each statement, by ON ERROR handling, and by the command box.
inline void ClearError() { ErrorPending = 0; }
// Block statements call this with their keyword: "X cannot be used in a single-line IF".
void RefuseInSingleLineIf(std::u16string_view keyword);
void RefuseInSingleLineIf(std::string_view keyword);

// ---- Text operations on a string argument ----
int IsIdentifierStart(std::u16string_view text);
int StartsWithDigit(std::u16string_view text);
// First 1-based position at or after p that is not space, tab, CR or LF
// (length + 1 when none).
int64_t SkipWhiteSpaceAt(std::u16string_view text, int64_t p);
// 0 for ""; else the LF count, plus 1 unless the text ends with LF.
int64_t CountTextLines(std::u16string_view text);
// The key up to its first ".", "{" or "(" (the whole key when none).
Text BaseNameOf(std::u16string_view key);
// The key up to its first "(" (the whole key when none).
Text StripIndexSuffix(std::u16string_view key);
// "&H" and two upper-case hexadecimal digits of n AND 255.
Text FormatHexByte(int64_t n);
// The low 16 bits of n as a signed number.
int64_t SignExtend16(int64_t n);

// ---- Argument texts (quotes and brackets respected) ----
// Arguments between the bracket at 1-based position start and the one that closes it;
// closePos gets the closing bracket's position, or 0 when the text ends first.
int64_t CountArguments(std::u16string_view text, int64_t start, int64_t& closePos);
// The pieces between top-level commas, trimmed of spaces; always at least one.
void SplitArguments(std::u16string_view text, std::vector<Text>& list);
// 1 when the text starts with "(" and the bracket closing it is the last character.
int IsWholeParenGroup(std::u16string_view text);

} // namespace tav
