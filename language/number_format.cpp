/*
 * Turns doubles and 64-bit integers into text for plain output, padded fields, printf-like
 * patterns and other number bases. Digits come from std::to_chars or integer arithmetic, so no
 * locale takes part; the rest is rounding, trimming, signs and padding. FixedText is the shared
 * base for fixed decimals, and SplitExponent uses it in turn to settle the exponent of the
 * exponent forms. The field and pattern functions build the sign apart from the digits, so that
 * zeros can go between the two. Nothing is kept from one call to the next.
 */
#include "language/number_format.h"

#include "core/rounding.h"
#include "language/builtin_library.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace tav {

namespace {

Text Ascii(const char* begin, const char* end) {
    return Latin1ToText(std::string_view(begin, size_t(end - begin)));
}

// Call only for a value that is not finite. NaN has to be tested first: it fails x > 0 and would
// come out as "-Infinity".
Text SpecialText(double x) {
    if (std::isnan(x))
        return u"NaN";
    return x > 0 ? u"+Infinity" : u"-Infinity";
}

// Removes trailing zeros and then a trailing point from a text that holds a point.
void TrimFraction(Text& t) {
    // Without this test the zeros of a whole number would go too: "100" would become "1".
    if (t.find(u'.') == Text::npos)
        return;
    while (!t.empty() && t.back() == u'0')
        t.pop_back();
    if (!t.empty() && t.back() == u'.')
        t.pop_back();
}

// At least two digits, more when needed: 3 gives "+03" and -123 gives "-123".
Text TwoDigitExponent(int64_t e) {
    Text t = e >= 0 ? u"+" : u"-";
    const int64_t magnitude = e < 0 ? -e : e;
    if (magnitude < 10)
        t += u'0';
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    return t + Ascii(buf, r.ptr);
}

// e = the largest whole number not above log10(a), 0 for a = 0.
int64_t DecimalExponent(double a) {
    // log10(0) is minus infinity, which has no whole-number form, so zero and non-finite values
    // get exponent 0.
    if (a == 0 || !std::isfinite(a))
        return 0;
    return FloorToInt64(std::log10(a));
}

// Reads a formatted number back, so that a caller can test the value as rounded for display
// instead of the value before rounding.
double ReadBack(const Text& t) {
    const std::string s = TextToUtf8(t);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Mantissa and exponent of a (a >= 0) such that fixed(mantissa, decimals) lies in
// [1, 10); a = 0 gives 0 and 0.
void SplitExponent(double a, int64_t decimals, double& mantissa, int64_t& e) {
    if (a == 0) {
        mantissa = 0;
        e = 0;
        return;
    }
    e = DecimalExponent(a);
    mantissa = a / std::pow(10.0, double(e));
    // Rounding can lift the mantissa to ten. With a = 9.996 and two decimals, e is 0 and the text
    // is "10.00"; dividing by ten and raising e to 1 gives 0.9996, shown as "1.00" with exponent
    // +01.
    if (ReadBack(FixedText(mantissa, decimals)) >= 10) {
        mantissa /= 10;
        ++e;
    } else if (mantissa < 1) {
        mantissa *= 10;
        --e;
    }
}

// x rounded to 15 significant digits, then to ten decimals: its text with trailing zeros
// and a trailing point removed, or empty when no significant digit would show.
Text DecimalText(double x) {
    // The sign is left out here and put back when t is started, so the digit positions below are
    // fixed. Precision 14 means one digit before the point and fourteen after it.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 14);
    const std::string_view s(buf, size_t(r.ptr - buf)); // d.dddddddddddddde[+-]NN
    std::string digits(1, s[0]);
    digits.append(s.substr(2, 14));
    // Index 16 is the 'e', so the exponent starts at 17 with its sign, which atoi accepts: "-05"
    // gives -5.
    int e = std::atoi(std::string(s.substr(17)).c_str());
    // The digit at index k stands for 10^(e - k); the tenth decimal is index e + 10.
    const int keep = e + 11;
    // No digit lies within the ten decimals. With keep = 0 the first digit is the eleventh decimal
    // and decides alone: 0.00000000007 rounds to 0.0000000001, while 0.00000000004 gives the empty
    // text, on which FormatNumber turns to the exponent form.
    if (keep <= 0) {
        if (keep < 0 || digits[0] < '5')
            return Text();
        digits = "1"; // rounds up to the tenth decimal
        e = -10;
    } else if (keep < int(digits.size())) {
        // The first dropped digit decides the rounding and must be read before resize removes it.
        // 2/3 has e = -1 and keep = 10, so its fifteen digits are cut to ten and shown as
        // 0.6666666667.
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int k = keep - 1;
            // Carries through trailing nines. For 0.99999999999 all ten kept digits turn to 0 and
            // k ends at -1, so a 1 goes in front and e rises from -1 to 0; the result is "1".
            while (k >= 0 && digits[size_t(k)] == '9')
                digits[size_t(k--)] = '0';
            if (k >= 0) {
                ++digits[size_t(k)];
            } else {
                digits.insert(digits.begin(), '1');
                ++e;
            }
        }
    }
    std::string t = x < 0 ? "-" : "";
    if (e >= 0) {
        // Needed when rounding to fifteen digits reaches 1E15: 999999999999999.875 gives e = 15,
        // which takes sixteen integer digits while only fifteen are there.
        if (digits.size() < size_t(e) + 1)
            digits.append(size_t(e) + 1 - digits.size(), '0');
        t.append(digits, 0, size_t(e) + 1);
        t += '.';
        t.append(digits, size_t(e) + 1);
    } else {
        t += "0.";
        // The first digit stands for 10^e, so -e - 1 zeros come before it: e = -3 gives "0.00" and
        // then the digits.
        t.append(size_t(-e - 1), '0');
        t += digits;
    }
    // The text holds a point in both cases, so this loop stops there at the latest and cannot eat
    // zeros of the integer part.
    while (t.back() == '0')
        t.pop_back();
    if (t.back() == '.')
        t.pop_back();
    return Latin1ToText(t);
}

// Mantissa of up to ten significant digits, "E", the sign and the exponent: 1E-13.
Text ExponentText(double x) {
    // Precision 9 gives ten significant digits. 1E-13 first reads "1.000000000e-13"; the mantissa
    // is trimmed to "1", and the exponent is written again from its number, without leading zeros.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 9);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    while (mantissa.back() == '0')
        mantissa.pop_back();
    if (mantissa.back() == '.')
        mantissa.pop_back();
    const int exponent = std::atoi(s.c_str() + e + 1);
    return Latin1ToText(mantissa + (exponent < 0 ? "E-" : "E+") + std::to_string(exponent < 0 ? -exponent : exponent));
}

} // namespace

// Tries the forms from plainest to last resort. 42 takes the integer path, 0.5 the decimal path,
// 1E20 the path with all digits, and 1E-13 falls through to the exponent form because DecimalText
// returns nothing for it.
Text FormatNumber(double x) {
    if (!std::isfinite(x))
        return SpecialText(x);
    // The limit keeps the conversion to int64_t in range, and a double holds whole numbers of this
    // size exactly.
    if (std::floor(x) == x && std::fabs(x) < 1e15) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, RoundToInt64(x)); // -0 gives 0
        return Ascii(buf, r.ptr);
    }
    const double a = std::fabs(x);
    if (a < 1e15) {
        Text t = DecimalText(x);
        if (!t.empty())
            return t;
    } else if (std::floor(x) == x) {
        char buf[400]; // up to 309 digits
        auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 0);
        return Ascii(buf, r.ptr);
    }
    // Not zero, but the decimals would show nothing of it, or too large to show its
    // fraction: the exponent form, so the text never claims 0 or hides digits.
    return ExponentText(x);
}

// Negative zero passes x >= 0 and gives " 0". NaN fails the test and gets no blank.
Text NumberToText(double x) {
    if (x >= 0)
        return u" " + FormatNumber(x);
    return FormatNumber(x);
}

Text FormatInteger(int64_t n) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return Ascii(buf, r.ptr);
}

// The type tag decides which member is read; anything but ValueInteger is taken from number.
Text FormatNumberValue(const Value& v) {
    return v.type == ValueInteger ? FormatInteger(v.integer) : FormatNumber(v.number);
}

Text NumberValueToText(const Value& v) {
    if (v.type != ValueInteger)
        return NumberToText(v.number);
    return v.integer >= 0 ? u" " + FormatInteger(v.integer) : FormatInteger(v.integer);
}

Text FixedText(double x, int64_t decimals) {
    if (!std::isfinite(x))
        return SpecialText(x);
    if (decimals < 0)
        decimals = 0;
    // The cap bounds the buffer below and keeps the cast to int in range.
    if (decimals > 512)
        decimals = 512;
    // The largest double has 309 integer digits; with a sign and a point that is 311, so 330 plus
    // the decimals is enough for any finite x.
    std::string buf(size_t(330 + decimals), '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed,
                           int(decimals));
    Text t = Ascii(buf.data(), r.ptr);
    // Catches small negatives that round to nothing as well as -0: -0.001 with two decimals gives
    // "-0.00", which becomes "0.00".
    if (!t.empty() && t[0] == u'-' && t.find_first_not_of(u"-0.") == Text::npos)
        t.erase(0, 1); // "-0" shown as "0"
    return t;
}

namespace {

// The sign and digits of a STR$ field, its integer part filled to width: blanks before
// the sign, any other pad character after it.
Text PaddedField(const Text& sign, const Text& body, int64_t width, char16_t padChar) {
    // The width covers only the sign and the digits before the point, so columns line up on the
    // point. For "-" and "3.14" with width 5 the fill is 3: blanks give "   -3.14" and zeros give
    // "-0003.14".
    size_t intEnd = body.find(u'.');
    if (intEnd == Text::npos)
        intEnd = body.find(u'e');
    const int64_t intLength = int64_t(sign.size() + (intEnd == Text::npos ? body.size() : intEnd));
    const int64_t fill = width > intLength ? width - intLength : 0;
    if (padChar == u' ')
        return Text(size_t(fill), u' ') + sign + body;
    return sign + Text(size_t(fill), padChar) + body;
}

} // namespace

// A negative m asks for a plus sign on numbers that are not negative, and its magnitude is the
// width. A negative n asks for the exponent form with -n decimals: 1234.5 with n = -2 gives
// "1.23e+03".
Text FormatNumberField(double x, int64_t m, int64_t n, int decimalsGiven, std::u16string_view pad) {
    const char16_t padChar = pad.empty() ? u' ' : pad[0];
    const Text sign = x < 0 ? u"-" : m < 0 ? u"+" : u"";
    // INT64_MIN has no positive counterpart, so negating it would overflow; the length limit then
    // cuts the width down.
    int64_t width = m < 0 ? (m == INT64_MIN ? INT64_MAX : -m) : m;
    if (width > kMaxBuiltStringLength)
        width = kMaxBuiltStringLength;
    const double a = std::fabs(x);
    Text body;
    if (!decimalsGiven) {
        body = FormatNumber(a);
    } else if (n >= 0) {
        body = FixedText(a, n);
    } else {
        // Testing the bound before negating also keeps INT64_MIN from overflowing.
        const int64_t d = n < -512 ? 512 : -n;
        double mantissa = 0;
        int64_t e = 0;
        SplitExponent(a, d, mantissa, e);
        body = FixedText(mantissa, d) + u"e" + TwoDigitExponent(e);
    }
    return PaddedField(sign, body, width, padChar);
}

Text FormatIntegerField(int64_t n, int64_t m, std::u16string_view pad, int64_t decimals) {
    const char16_t padChar = pad.empty() ? u' ' : pad[0];
    const Text sign = n < 0 ? u"-" : m < 0 ? u"+" : u"";
    int64_t width = m < 0 ? (m == INT64_MIN ? INT64_MAX : -m) : m;
    if (width > kMaxBuiltStringLength)
        width = kMaxBuiltStringLength;
    // Subtracting in unsigned arithmetic is defined for every n and gives the right magnitude even
    // for INT64_MIN.
    const uint64_t magnitude = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    Text body = Ascii(buf, r.ptr);
    if (decimals > 0) // as FixedText: at most 512 decimals, all zeros
        body.append(1, u'.').append(size_t(std::min<int64_t>(decimals, 512)), u'0');
    return PaddedField(sign, body, width, padChar);
}

namespace {

// Each "%%" pair becomes one "%"; a "%" without a partner stays as it is.
Text UnescapePercents(std::u16string_view s) {
    Text t;
    for (size_t i = 0; i < s.size(); ++i) {
        t += s[i];
        if (s[i] == u'%' && i + 1 < s.size() && s[i + 1] == u'%')
            ++i;
    }
    return t;
}

// A FORMAT$ pattern taken apart at its conversion ("%" flags width .precision conv).
struct PatternParts {
    bool hasConversion = false;
    // These are views into the caller's pattern, so the pattern must outlive the parts.
    std::u16string_view prefix, suffix; // still with their "%%" pairs
    Text flags;
    int64_t width = 0;      // held just past kMaxBuiltStringLength
    int64_t precision = -1; // -1 when not given; held just past 512
    char16_t conv = u'\0';
};

// Finds the first "%" that does not start a "%%" pair and reads the conversion from there. "100%%:
// %08.2f" gives prefix "100%%: ", flag "0", width 8, precision 2 and conv 'f'; whatever follows is
// the suffix, where further conversions are plain text.
PatternParts SplitPattern(std::u16string_view pattern) {
    PatternParts parts;
    size_t at = 0;
    for (;;) {
        at = pattern.find(u'%', at);
        if (at == std::u16string_view::npos)
            return parts;
        if (at + 1 < pattern.size() && pattern[at + 1] == u'%') {
            at += 2;
            continue;
        }
        break;
    }
    parts.hasConversion = true;
    parts.prefix = pattern.substr(0, at);
    size_t p = at + 1;
    while (p < pattern.size() && std::u16string_view(u"-+ 0#").find(pattern[p]) != std::u16string_view::npos)
        parts.flags += pattern[p++];
    while (p < pattern.size() && pattern[p] >= u'0' && pattern[p] <= u'9') {
        // Digits past the limit are still skipped but no longer counted. This prevents overflow
        // and leaves a value above the limit, so a caller can see that the field is too wide.
        if (parts.width <= kMaxBuiltStringLength)
            parts.width = parts.width * 10 + (pattern[p] - u'0');
        ++p;
    }
    if (p < pattern.size() && pattern[p] == u'.') {
        ++p;
        // A point without digits means precision 0, which differs from the -1 of a missing
        // precision.
        parts.precision = 0;
        while (p < pattern.size() && pattern[p] >= u'0' && pattern[p] <= u'9') {
            if (parts.precision <= 512)
                parts.precision = parts.precision * 10 + (pattern[p] - u'0');
            ++p;
        }
    }
    // A pattern that ends early leaves conv at zero, and FormatWithPattern then uses its general
    // form.
    if (p < pattern.size())
        parts.conv = pattern[p++];
    parts.suffix = pattern.substr(p);
    return parts;
}

} // namespace

int64_t PatternFieldWidth(std::u16string_view pattern) { return SplitPattern(pattern).width; }

Text FormatWithPattern(double x, std::u16string_view pattern, const int64_t* integer) {
    const PatternParts parts = SplitPattern(pattern);
    if (!parts.hasConversion)
        return UnescapePercents(pattern);
    const Text prefix = UnescapePercents(parts.prefix);
    const Text& flags = parts.flags;
    // The minimum leaves -1 alone, so the branches below can still tell that no precision was
    // given.
    const int64_t precision = std::min<int64_t>(parts.precision, 512);
    const char16_t conv = parts.conv;
    const Text suffix = UnescapePercents(parts.suffix);
    auto hasFlag = [&](char16_t f) { return flags.find(f) != Text::npos; };
    // FORMAT$ refuses a wider field before it gets here.
    const int64_t width = std::min(parts.width, kMaxBuiltStringLength);

    const double a = std::fabs(x);
    Text sign = x < 0 ? u"-" : hasFlag(u'+') ? u"+" : hasFlag(u' ') ? u" " : u"";
    Text body;
    if (conv == u'f' || conv == u'F') {
        body = FixedText(a, precision < 0 ? 6 : precision);
    } else if (conv == u'e' || conv == u'E') {
        const int64_t d = precision < 0 ? 6 : precision;
        double mantissa = 0;
        int64_t e = 0;
        SplitExponent(a, d, mantissa, e);
        body = FixedText(mantissa, d) + Text(1, conv) + TwoDigitExponent(e);
    } else if (conv == u'd' || conv == u'i') {
        char buf[24];
        // The integer pointer keeps all 64 bits, where a double is exact only up to 2^53. The sign
        // was taken from x, so both must stand for the same number.
        const uint64_t magnitude = !integer      ? uint64_t(RoundToInt64(a))
                                   : *integer < 0 ? 0 - uint64_t(*integer)
                                                  : uint64_t(*integer);
        auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
        body = Ascii(buf, r.ptr);
    } else if (conv == u'x' || conv == u'X') {
        char buf[24];
        // Shows the two's complement bits, so -1 gives sixteen f digits; that is why the sign is
        // cleared below.
        const uint64_t bits = integer ? uint64_t(*integer) : uint64_t(RoundToInt64(x));
        auto r = std::to_chars(buf, buf + sizeof buf, bits, 16);
        body = Ascii(buf, r.ptr);
        if (conv == u'X')
            body = UpperText(body);
        sign.clear();
    } else {
        // General form, also used for unknown or missing conversion letters. The precision counts
        // significant digits: with the default 6, 1234.5 has e0 = 3 and gets two decimals,
        // "1234.50", trimmed to "1234.5", while 1234567 has e0 = 6 and becomes "1.23457e+06".
        int64_t prec = precision < 0 ? 6 : precision == 0 ? 1 : precision;
        const int64_t e0 = DecimalExponent(a);
        if (a != 0 && (e0 < -4 || e0 >= prec)) {
            double mantissa = 0;
            int64_t e = 0;
            SplitExponent(a, prec - 1, mantissa, e);
            Text m = FixedText(mantissa, prec - 1);
            if (!hasFlag(u'#'))
                TrimFraction(m);
            body = m + (conv == u'G' ? u"E" : u"e") + TwoDigitExponent(e);
        } else {
            body = FixedText(a, a == 0 ? prec - 1 : prec - 1 - e0);
            if (!hasFlag(u'#'))
                TrimFraction(body);
        }
    }
    Text field = sign + body;
    // The width covers sign and body but not prefix or suffix. Left alignment wins over zero
    // filling, and zeros go after the sign: -5 with "%04d" gives "-005".
    if (int64_t(field.size()) < width) {
        const size_t fill = size_t(width - int64_t(field.size()));
        if (hasFlag(u'-'))
            field += Text(fill, u' ');
        else if (hasFlag(u'0'))
            field = sign + Text(fill, u'0') + body;
        else
            field = Text(fill, u' ') + field;
    }
    return prefix + field + suffix;
}

// A base outside 2 to 36 counts as 10. Negative numbers show their 64-bit pattern in bases 2, 8
// and 16 and a minus sign in the others: -1 in base 16 is sixteen F digits, -255 in base 36 is
// "-73".
Text IntegerToBase(int64_t n, int64_t base, int64_t width) {
    static const char16_t digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (base < 2 || base > 36)
        base = 10;
    Text t;
    auto digitsOf = [&](uint64_t u) {
        Text d;
        do {
            d.insert(d.begin(), digits[u % uint64_t(base)]);
            u /= uint64_t(base);
        } while (u);
        return d;
    };
    if (n == 0)
        t = u"0";
    else if (n > 0)
        t = digitsOf(uint64_t(n));
    else if (base == 16 || base == 2 || base == 8)
        t = digitsOf(uint64_t(n)); // the two's complement pattern
    else
        t = u"-" + digitsOf(0 - uint64_t(n)); // also right for the most negative value
    if (width > kMaxBuiltStringLength)
        width = kMaxBuiltStringLength;
    if (width > int64_t(t.size()))
        t.insert(0, size_t(width) - t.size(), u'0');
    return t;
}

// Works on UTF-16 units: "A" gives "0041", and a character stored as a surrogate pair gives two
// groups of four.
Text TextToHexCodes(std::u16string_view text) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    Text t;
    t.reserve(text.size() * 4);
    for (char16_t c : text) {
        t += digits[(c >> 12) & 15];
        t += digits[(c >> 8) & 15];
        t += digits[(c >> 4) & 15];
        t += digits[c & 15];
    }
    return t;
}

} // namespace tav
