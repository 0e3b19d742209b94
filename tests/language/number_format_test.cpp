/*
 * Checks the functions that turn numbers into text by calling them directly and comparing whole
 * strings, with no interpreter state to prepare. The cases cover the plain form, fixed fields,
 * printf-like patterns and number bases, with the weight on rounding, signs and extreme widths.
 * One test changes the C locale, which the whole process shares, and has to restore it.
 */
#include "language/builtin_library.h"
#include "language/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace tav;

namespace {
std::string U8(const Text& t) { return TextToUtf8(t); }
} // namespace

TEST(NumberFormat, PlainForm) {
    struct Case {
        double x;
        std::string text;
    } cases[] = {
        {-3, "-3"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333"},
        {2.5e15, "2500000000000000"},
        {1e15, "1000000000000000"},
        {123456789012345, "123456789012345"},
        // Not zero, yet no decimal would show it: the exponent form.
        {1e-12, "1E-12"},
        {-1e-12, "-1E-12"},
        {1e-13, "1E-13"},
        {-2.5e-12, "-2.5E-12"},
        {1.234567890123e-11, "1.23456789E-11"},
        {4e-11, "4E-11"},
        {6e-11, "0.0000000001"}, // rounds up to the tenth decimal
        {1e-10, "0.0000000001"},
        // Decimals from the number rounded to 15 significant digits.
        {1234567.891, "1234567.891"},
        {0.1 + 0.2, "0.3"},
        {2.0 / 3, "0.6666666667"},
        {-0.30000000000000004, "-0.3"},
        {99999.99999999999, "100000"},
        {123456789012345.6, "123456789012346"},
        // 1E15 and more: whole numbers in full, others in exponent form.
        {1234567890123456.5, "1.23456789E+15"},
        {-1e16, "-10000000000000000"},
        {-9223372036854775808.0, "-9223372036854775808"},
        {0.25, "0.25"},
        {std::numeric_limits<double>::infinity(), "+Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(FormatNumber(c.x)), c.text) << c.x;
    // A number that is not negative gets a space where the minus sign would stand; NaN gets none.
    EXPECT_EQ(U8(NumberToText(5)), " 5");
    EXPECT_EQ(U8(NumberToText(-5)), "-5");
    EXPECT_EQ(U8(NumberToText(0.5)), " 0.5");
    EXPECT_EQ(U8(NumberToText(std::nan(""))), "NaN");
}

TEST(NumberFormat, IgnoresTheLocale) {
    // A decimal comma in the C library's locale must not reach MMBasic's numbers.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string that the pointer refers to.
    std::string saved = previous ? previous : "C";
    // A failed setlocale returns null and leaves the locale as it was, so skipping here needs no
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(U8(FormatNumber(0.5)), "0.5");
    EXPECT_EQ(U8(FormatWithPattern(3.14159, u"%.2f")), "3.14");
    // The checks above are EXPECT, not ASSERT, so this line is reached even when one fails.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// The width counts the characters before the point: 3.25 in width 5 gets four spaces and the 3. A
// negative width also shows a plus sign, and negative decimals choose the exponent form, so -2
// turns 1500 into 1.50e+03.
TEST(NumberFormat, StrFields) {
    EXPECT_EQ(U8(FormatNumberField(3.25, 5, 0, 0, u"")), "    3.25");
    EXPECT_EQ(U8(FormatNumberField(5, -4, 0, 0, u"")), "  +5");
    EXPECT_EQ(U8(FormatNumberField(-5, 4, 0, 1, u"0")), "-005");
    EXPECT_EQ(U8(FormatNumberField(12.3456, 3, 2, 1, u" ")), " 12.35");
    EXPECT_EQ(U8(FormatNumberField(0, 1, -2, 1, u" ")), "0.00e+00");
    EXPECT_EQ(U8(FormatNumberField(1500, 1, -2, 1, u" ")), "1.50e+03");
    EXPECT_EQ(U8(FormatNumberField(1e-300, 1, -1, 1, u" ")), "1.0e-300");
    // Rounding 9.99 to one decimal gives 10.0, which must carry into the exponent instead of
    // printing 10.0e+00.
    EXPECT_EQ(U8(FormatNumberField(9.99, 1, -1, 1, u" ")), "1.0e+01");
}

TEST(NumberFormat, AbsurdWidthsAreCut) {
    // STR$ and BASE$ fields at the limit their callers' refusals name.
    EXPECT_EQ(int64_t(FormatNumberField(1, int64_t(1) << 40, 0, 0, u"").size()),
              kMaxBuiltStringLength);
    // INT64_MIN has no positive counterpart in int64_t, so its size cannot be found by plain
    // negation.
    EXPECT_EQ(int64_t(FormatNumberField(1, INT64_MIN, 0, 0, u"*").size()), kMaxBuiltStringLength);
    EXPECT_EQ(int64_t(FormatIntegerField(1, INT64_MIN, u"*").size()), kMaxBuiltStringLength);
    EXPECT_EQ(int64_t(IntegerToBase(1, 2, INT64_MAX).size()), kMaxBuiltStringLength);
    // FORMAT$ refuses a field wider than that limit (PatternFieldWidth) before it pads.
    EXPECT_EQ(int64_t(FormatWithPattern(1, u"%999999999999d").size()), kMaxBuiltStringLength);
    // The minus flag is not part of the width, and neither are the decimals. A doubled percent
    // sign starts no field, so the 5 after it below counts for nothing.
    EXPECT_EQ(PatternFieldWidth(u"x=%-200000.3f%%"), 200000);
    EXPECT_EQ(PatternFieldWidth(u"%%5d"), 0);
    EXPECT_GT(PatternFieldWidth(u"%999999999999d"), kMaxBuiltStringLength);
    // A width under the limit is padded in full.
    EXPECT_EQ(int64_t(FormatWithPattern(1, u"%200000d").size()), 200000);
}

// Text around the field is kept. A lone % at the end stands for the number itself, while a pattern
// with only %% never shows it. Hex works on 64 bits, so -1 gives sixteen Fs.
TEST(NumberFormat, Patterns) {
    struct Case {
        double x;
        const char16_t* pattern;
        const char* text;
    } cases[] = {
        {3.14159, u"%.2f", "3.14"},
        {42, u"%5d", "   42"},
        {42, u"%-5d|", "42   |"},
        {-42, u"%06d", "-00042"},
        {255, u"%x", "ff"},
        {255, u"%X", "FF"},
        {-1, u"%X", "FFFFFFFFFFFFFFFF"},
        {1234567, u"%g", "1.23457e+06"},
        {0.0001, u"%g", "0.0001"},
        {0.00001, u"%g", "1e-05"},
        {100, u"%#g", "100.000"},
        {0, u"%g", "0"},
        {5, u"%d%%", "5%"},
        {5, u"100%%", "100%"},
        {5, u"x=%", "x=5"},
        {7, u"%+d", "+7"},
        {7, u"% d", " 7"},
        {1500, u"%.2e", "1.50e+03"},
        {2.5, u"Total: %8.3f EUR", "Total:    2.500 EUR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(FormatWithPattern(c.x, c.pattern)), c.text) << U8(Text(c.pattern));
}

// Base 10 keeps the minus sign, and the other bases show a negative number's 64 bits: -1 in octal
// is a 1 followed by 21 sevens, as 64 = 1 + 21 * 3. Zero padding goes in front of the sign, giving
// 00-5.
TEST(NumberFormat, BasesAndHexCodes) {
    EXPECT_EQ(U8(IntegerToBase(255, 16, 0)), "FF");
    EXPECT_EQ(U8(IntegerToBase(5, 2, 8)), "00000101");
    EXPECT_EQ(U8(IntegerToBase(35, 36, 0)), "Z");
    EXPECT_EQ(U8(IntegerToBase(-5, 10, 0)), "-5");
    EXPECT_EQ(U8(IntegerToBase(-5, 10, 4)), "00-5");
    EXPECT_EQ(U8(IntegerToBase(-1, 16, 0)), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(U8(IntegerToBase(-1, 8, 0)), "1777777777777777777777");
    EXPECT_EQ(U8(IntegerToBase(INT64_MIN, 10, 0)), "-9223372036854775808");
    EXPECT_EQ(U8(IntegerToBase(0, 2, 0)), "0");
    // Each UTF-16 unit takes four hex digits, so A is 0041.
    EXPECT_EQ(U8(TextToHexCodes(u"AB")), "00410042");
    EXPECT_EQ(U8(TextToHexCodes(u"")), "");
}
