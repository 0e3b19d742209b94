// Every conversion of a double to an integer goes through these helpers: they
// saturate at the integer's range and turn NaN into 0, so no cast is ever undefined.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace tav {

namespace detail {
template <typename Int> constexpr Int SaturateRounded(double r) {
    // r is already integral (or NaN / infinite).
    if (std::isnan(r))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^63 (or 2^31) exactly: the first double that does not fit.
    constexpr double hiExclusive = -lo;
    if (r < lo)
        return std::numeric_limits<Int>::min();
    if (r >= hiExclusive)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}
} // namespace detail

// Round half away from zero, saturating at the 32-bit range.
inline int32_t RoundToInt32(double v) { return detail::SaturateRounded<int32_t>(std::round(v)); }

// Round half to even (the generic built-in functions' rule for whole-number arguments).
inline int64_t RoundHalfEvenToInt64(double v) {
    return detail::SaturateRounded<int64_t>(std::nearbyint(v)); // default mode: to nearest even
}
inline int32_t RoundHalfEvenToInt32(double v) {
    return detail::SaturateRounded<int32_t>(std::nearbyint(v));
}

// The common case of the conversions below, for a hot path to take in line: true with x
// converted in i when x lies within +-2^52, where the fraction x - trunc(x) is exact and
// no library call is needed to round half away from zero.
[[gnu::always_inline]] inline bool SmallNumberToInt64(double x, int64_t& i) {
    if (!(std::fabs(x) < 4503599627370496.0)) // NaN too
        return false;
    i = int64_t(x);
    const double fraction = x - double(i);
    if (fraction >= 0.5)
        ++i;
    else if (fraction <= -0.5)
        --i;
    return true;
}

// Round half away from zero (MMBasic's rule for most arguments, and for a number stored
// into an integer variable): a value past either end of the signed 64-bit range gives
// that end, NaN 0.
inline int64_t RoundToInt64(double v) {
    int64_t i;
    if (SmallNumberToInt64(v, i))
        return i;
    return detail::SaturateRounded<int64_t>(std::round(v));
}

// The conversion of the integer operators (AND, OR, XOR, <<, >>, \, MOD) and of
// EvaluateInteger: round half away from zero; a value outside the signed 64-bit range
// (or NaN) becomes -9223372036854775808, the one pattern a hardware conversion gives,
// rather than saturating.
inline int64_t NumberToInt64(double x) {
    int64_t i;
    if (SmallNumberToInt64(x, i))
        return i;
    const double r = std::round(x);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

// Toward zero (FIX and friends), toward minus infinity (INT).
inline int64_t TruncToInt64(double v) { return detail::SaturateRounded<int64_t>(std::trunc(v)); }
inline int64_t FloorToInt64(double v) { return detail::SaturateRounded<int64_t>(std::floor(v)); }
inline int32_t TruncToInt32(double v) { return detail::SaturateRounded<int32_t>(std::trunc(v)); }
inline int32_t FloorToInt32(double v) { return detail::SaturateRounded<int32_t>(std::floor(v)); }

} // namespace tav
