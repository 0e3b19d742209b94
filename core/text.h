// MMBasic text: 16-bit code units, as LEN, MID$ and string ordering count them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

using Text = std::u16string;

// UTF-8 <-> Text. Invalid UTF-8 bytes become U+FFFD; unpaired surrogates are
// written as U+FFFD, so the conversion never fails.
Text Utf8ToText(std::string_view utf8);
std::string TextToUtf8(std::u16string_view text);
bool IsValidUtf8(std::string_view bytes);

// Text from an ASCII or Latin-1 literal, one code unit per byte.
Text Latin1ToText(std::string_view bytes);

// ASCII-only case folding, as MMBasic keywords and names use it.
inline char16_t UpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
Text UpperText(std::u16string_view text);
Text LowerText(std::u16string_view text);
std::string UpperString(std::string_view text);
std::string LowerString(std::string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when text begins with prefix, ASCII letters compared without case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);

// Trims blanks (spaces only, not tabs), as MMBasic's trimming does.
std::u16string_view TrimSpaces(std::u16string_view text);
std::string_view TrimSpaces(std::string_view text);

// A whole number in decimal, as messages and windows show it ("-12").
Text DecimalText(int64_t n);

// Plain decimal with at most ten decimals, trailing zeros and the point removed, never
// "-0" (an infinity or NaN comes out as printf writes it).
Text PlainDecimalText(double x);

// The value of a hexadecimal digit ('0'-'9', 'A'-'F', 'a'-'f'); -1 for any other code.
int HexDigitValue(int c);

} // namespace tav
