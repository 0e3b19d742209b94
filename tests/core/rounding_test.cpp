/*
 * Checks the conversion of doubles to integers by four rules: half away from zero, half to even,
 * truncation and floor. Values out of range must end at a fixed limit and NaN at 0, because a
 * plain C++ cast of either is undefined.
 */
#include "core/rounding.h"

#include <gtest/gtest.h>

using namespace tav;

// Negative halves tell the rules apart: -2.5 gives -3, -2, -2 and -3.
TEST(Rounding, HalfAwayAndHalfEvenOnATable) {
    struct Case {
        double in;
        int64_t away, even, trunc, floor;
    } cases[] = {
        {2.5, 3, 2, 2, 2},     {-2.5, -3, -2, -2, -3}, {3.5, 4, 4, 3, 3},
        {-0.5, -1, 0, 0, -1},  {0.49999, 0, 0, 0, 0},  {1e300, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
        {-1e300, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN},
        {9223372036854775807.0, INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
        {-9223372036854775808.0, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RoundToInt64(c.in), c.away) << c.in;
        EXPECT_EQ(RoundHalfEvenToInt64(c.in), c.even) << c.in;
        EXPECT_EQ(TruncToInt64(c.in), c.trunc) << c.in;
        EXPECT_EQ(FloorToInt64(c.in), c.floor) << c.in;
    }
}

TEST(Rounding, NanAndInfinityNeverReachACast) {
    EXPECT_EQ(RoundToInt64(NAN), 0);
    EXPECT_EQ(RoundHalfEvenToInt32(NAN), 0);
    EXPECT_EQ(RoundToInt32(INFINITY), INT32_MAX);
    EXPECT_EQ(RoundToInt32(-INFINITY), INT32_MIN);
    EXPECT_EQ(RoundToInt32(2147483647.4), INT32_MAX);
    EXPECT_EQ(RoundToInt32(-2147483648.6), INT32_MIN);
}

TEST(Rounding, IntegerStoresSaturateWhereIntegerOperatorsGiveTheMinimum) {
    for (double x : {1e19, 9.3e18, 9223372036854775808.0, double(INFINITY)}) {
        EXPECT_EQ(RoundToInt64(x), INT64_MAX) << x;
        // Subtracting 4096 takes -2^63, which is itself INT64_MIN, truly out of range. At that
        // size a smaller step could be lost in rounding.
        EXPECT_EQ(RoundToInt64(-x - 4096), INT64_MIN) << -x;
        EXPECT_EQ(NumberToInt64(x), INT64_MIN) << x;
    }
    // The in-line common case rounds exactly as the library does, up to where it hands over.
    for (double x : {0.5, 1.5, -1.5, 0.49999999999999994, -0.49999999999999994,
                     4503599627370495.5, -4503599627370495.5, 4503599627370496.0,
                     9007199254740993.0, -9007199254740991.0}) {
        // Adding 0.5 to 0.49999999999999994 rounds up to 1.0, so a shortcut by floor would give 1
        // instead of 0. From 4503599627370496, which is 2^52, doubles have no fraction left.
        EXPECT_EQ(RoundToInt64(x), int64_t(std::round(x))) << x;
        EXPECT_EQ(NumberToInt64(x), int64_t(std::round(x))) << x;
    }
}
