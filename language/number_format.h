// The text forms of numbers: the plain form used everywhere, PRINT's form with its
// leading blank, STR$ fields, FORMAT$ patterns, other bases, and the hexadecimal codes
// of saved-variable lines. Locale-independent: digits and the point never depend on
// the PC's settings.
#pragma once
#include "core/text.h"
#include "core/value.h"

#include <cstdint>
#include <string_view>

namespace tav {

// A whole number below 1E15 in magnitude as an integer; any other number below 1E15
// rounded to 15 significant digits and shown with up to ten decimals (trailing zeros
// and point removed); whole numbers of 1E15 and more with all their digits. A number
// whose decimals would show no digit of it, or that is 1E15 or more and not whole, in
// exponent form: up to ten significant digits, "E", the sign and the exponent (1E-13).
// "+Infinity", "-Infinity", "NaN".
Text FormatNumber(double x);
// FormatNumber with a blank in front of a number that is not negative (PRINT).
Text NumberToText(double x);
// An integer with all its digits (never the exponent form).
Text FormatInteger(int64_t n);
// A number value in its kind's form: FormatInteger or FormatNumber; and the same with
// PRINT's blank in front of a number that is not negative.
Text FormatNumberValue(const Value& v);
Text NumberValueToText(const Value& v);
// The %.<decimals>f form of x (exactly rounded; "-0" shown as "0"); decimals 0 to 512.
Text FixedText(double x, int64_t decimals);
// STR$(x, m [, n [, pad$]]).
Text FormatNumberField(double x, int64_t m, int64_t n, int decimalsGiven, std::u16string_view pad);
// STR$(n, m [, decimals [, pad$]]) of an integer: all its digits and that many zero
// decimals, in the same field.
Text FormatIntegerField(int64_t n, int64_t m, std::u16string_view pad, int64_t decimals = 0);
// FORMAT$(x [, pattern$]). Like the STR$ and BASE$ fields, the field is filled to at most
// kMaxBuiltStringLength characters: FORMAT$ refuses a wider one first.
// An integer's own value (integer, when not null) for %d, %i, %x and %X.
Text FormatWithPattern(double x, std::u16string_view pattern, const int64_t* integer = nullptr);
// The field width a FORMAT$ pattern asks for (0 when none); a huge one is held just past
// kMaxBuiltStringLength.
int64_t PatternFieldWidth(std::u16string_view pattern);
// BASE$ and OCT$: n in base 2 to 36, zero-padded on the left to width characters.
Text IntegerToBase(int64_t n, int64_t base, int64_t width);
// Each character's code as four upper-case hexadecimal digits.
Text TextToHexCodes(std::u16string_view text);

} // namespace tav
