// The MATH( ) function: its own brackets, the scalar functions, the statistics of
// whole arrays, and the dispatch of the rest (CRC, chi-square, Base64, PID).
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace tav {

namespace {

// LOG10 | COSH | SINH | TANH x
void ScalarFunction(const Text& word, Value& result) {
    const double x = EvaluateNumber();
    if (ErrorPending)
        return;
    if (word == u"LOG10") {
        if (x <= 0) {
            RaiseError(u"Number out of bounds");
            return;
        }
        InitValue(result, std::log10(x));
    } else if (word == u"COSH") {
        InitValue(result, std::cosh(x));
    } else if (word == u"SINH") {
        InitValue(result, std::sinh(x));
    } else {
        InitValue(result, std::tanh(x));
    }
}

// MEDIAN a(): the elements sorted, so read whole.
void ArrayMedian(Value& result) {
    std::vector<double> a;
    const int64_t n = NumericArrayArgument(a);
    if (n < 0)
        return;
    if (n < 1) {
        RaiseError(u"The array is empty");
        return;
    }
    std::sort(a.begin(), a.end());
    const size_t mid = size_t(n / 2);
    InitValue(result, n % 2 ? a[mid] : (a[mid - 1] + a[mid]) / 2);
}

// The products a(k) x b(k) of two views of n elements, in order, to fn; runs where both
// are unreached are left out (their products are zero, and adding zero changes no sum).
template <typename Fn>
void ForEachProduct(const NumericArrayView& a, const NumericArrayView& b, Fn&& fn) {
    a.ForEachRun([&](int64_t k, const double* x, int64_t n) {
        b.ForEachRun(
            [&](int64_t, const double* y, int64_t m) {
                if (!x && !y)
                    return;
                for (int64_t q = 0; q < m; ++q)
                    fn((x ? SlotNumber(*x++, a.isInteger) : 0.0) *
                       (y ? SlotNumber(y[q], b.isInteger) : 0.0));
            },
            k, n);
    });
}

// SUM | MEAN | MEDIAN | SD | MAGNITUDE a(); MAX | MIN a() [, index]; DOTPRODUCT a(), b()
// The array is read where it lies: a big array with few elements reached costs nothing
// more to read, and the results are those of reading every element in order.
void ArrayStatistic(const Text& word, Value& result) {
    if (word == u"MEDIAN") {
        ArrayMedian(result);
        return;
    }
    NumericArrayView a;
    if (!ViewNumericArray(a, false))
        return;
    const int64_t n = a.count;
    if (n < 1) {
        RaiseError(u"The array is empty");
        return;
    }
    const bool isInteger = a.isInteger;
    // An integer array's SUM, MAX and MIN work in integers.
    const bool exact = isInteger && (word == u"SUM" || word == u"MAX" || word == u"MIN");
    double sum = 0;
    a.ForEachRun([&](int64_t, const double* raw, int64_t m) {
        if (raw)
            for (int64_t q = 0; q < m; ++q)
                sum += SlotNumber(raw[q], isInteger);
    });
    if (word == u"SUM" && exact) {
        // Exact while the sum fits an integer; past that, the sum as a float (no element
        // count can carry 128 bits past their range).
        __int128 total = 0;
        a.ForEachRun([&](int64_t, const double* raw, int64_t m) {
            if (raw)
                for (int64_t q = 0; q < m; ++q)
                    total += std::bit_cast<int64_t>(raw[q]);
        });
        if (total >= INT64_MIN && total <= INT64_MAX)
            IntegerValue(result, int64_t(total));
        else
            InitValue(result, double(total));
    } else if (word == u"SUM") {
        InitValue(result, sum);
    } else if (word == u"MEAN") {
        InitValue(result, sum / double(n));
    } else if (word == u"MAX" || word == u"MIN") {
        // The first element holding the largest (smallest) value; a run of unreached
        // elements offers its first one, a 0.
        const bool max = word == u"MAX";
        int64_t at = -1, best = 0;
        double bestNumber = 0;
        const auto offer = [&](int64_t k, double raw) {
            if (exact) {
                const int64_t x = std::bit_cast<int64_t>(raw);
                if (at < 0 || (max ? x > best : x < best)) {
                    at = k;
                    best = x;
                }
            } else {
                const double x = SlotNumber(raw, isInteger);
                if (at < 0 || (max ? x > bestNumber : x < bestNumber)) {
                    at = k;
                    bestNumber = x;
                }
            }
        };
        a.ForEachRun([&](int64_t k, const double* raw, int64_t m) {
            if (!raw) {
                offer(k, 0.0); // all zero bits: 0 as an integer and as a float
                return;
            }
            for (int64_t q = 0; q < m; ++q)
                offer(k + q, raw[q]);
        });
        if (AcceptToken(",")) {
            const VarRef index = ParseVariableRef();
            if (!index || ErrorPending)
                return;
            AssignNumber(index, double(OptionBase + at));
            if (ErrorPending)
                return;
        }
        if (exact)
            IntegerValue(result, best);
        else
            InitValue(result, bestNumber);
    } else if (word == u"SD") {
        double squares = 0;
        const double mean = sum / double(n);
        a.ForEachRun([&](int64_t, const double* raw, int64_t m) {
            if (!raw) {
                const double d = (0.0 - mean) * (0.0 - mean);
                for (int64_t q = 0; q < m; ++q)
                    squares += d;
                return;
            }
            for (int64_t q = 0; q < m; ++q) {
                const double x = SlotNumber(raw[q], isInteger);
                squares += (x - mean) * (x - mean);
            }
        });
        InitValue(result, n >= 2 ? std::sqrt(squares / double(n - 1)) : 0.0);
    } else if (word == u"MAGNITUDE") {
        double squares = 0;
        a.ForEachRun([&](int64_t, const double* raw, int64_t m) {
            if (raw)
                for (int64_t q = 0; q < m; ++q) {
                    const double x = SlotNumber(raw[q], isInteger);
                    squares += x * x;
                }
        });
        InitValue(result, std::sqrt(squares));
    } else { // DOTPRODUCT
        if (!ExpectComma("MATH(DOTPRODUCT a(), b()) needs two arrays"))
            return;
        NumericArrayView b;
        if (!ViewNumericArray(b, false))
            return;
        if (b.count != n) {
            RaiseError(u"The two arrays must be the same size");
            return;
        }
        double dot = 0;
        ForEachProduct(a, b, [&](double product) { dot += product; });
        InitValue(result, dot);
    }
}

// ATAN3 y, x
void Atan3(Value& result) {
    const double y = EvaluateNumber();
    if (ErrorPending || !ExpectComma("Use MATH(ATAN3 y, x)"))
        return;
    const double x = EvaluateNumber();
    if (!ErrorPending)
        InitValue(result, std::atan2(y, x));
}

// CORREL a(), b(): Pearson's coefficient
void Correlation(Value& result) {
    std::vector<double> a, b;
    if (ReadNumericArray(a) < 0 || !ExpectComma("Use MATH(CORREL a(), b())") ||
        ReadNumericArray(b) < 0)
        return;
    const size_t n = a.size();
    if (b.size() != n || n < 2) {
        RaiseError(u"MATH(CORREL): the arrays must be the same size");
        return;
    }
    double meanA = 0, meanB = 0;
    for (size_t k = 0; k < n; ++k) {
        meanA += a[k];
        meanB += b[k];
    }
    meanA /= double(n);
    meanB /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for (size_t k = 0; k < n; ++k) {
        sab += (a[k] - meanA) * (b[k] - meanB);
        saa += (a[k] - meanA) * (a[k] - meanA);
        sbb += (b[k] - meanB) * (b[k] - meanB);
    }
    InitValue(result, saa == 0 || sbb == 0 ? 0.0 : sab / std::sqrt(saa * sbb));
}

// CROSSING a() [, level [, direction]]
void Crossing(Value& result) {
    std::vector<double> a;
    if (ReadNumericArray(a) < 0)
        return;
    double level = 0;
    int64_t direction = 1;
    if (AcceptToken(",")) {
        if (PeekNextCode() != u',') {
            level = EvaluateNumber();
            if (ErrorPending)
                return;
        }
        if (AcceptToken(",")) {
            direction = RoundToInt64(EvaluateNumber());
            if (ErrorPending)
                return;
        }
    }
    if (direction != 1 && direction != -1) {
        RaiseError(u"MATH(CROSSING): direction must be 1 or -1");
        return;
    }
    for (size_t i = 1; i < a.size(); ++i) {
        const bool crossed =
            direction == 1 ? a[i - 1] < level && a[i] >= level : a[i - 1] > level && a[i] <= level;
        if (crossed) {
            InitValue(result, double(OptionBase + int64_t(i)));
            return;
        }
    }
    InitValue(result, -1);
}

// M_DETERMINANT m()
void Determinant(Value& result) {
    std::vector<double> m;
    if (ReadNumericArray(m) < 0)
        return;
    if (ArrayDimCount != 2 || ArrayDim1Size != ArrayDim2Size) {
        RaiseError(u"MATH(M_DETERMINANT) needs a square 2D matrix");
        return;
    }
    InitValue(result, MatrixGaussEliminate(m, ArrayDim1Size));
}

} // namespace

// MATH( word arguments )
void FuncMath(Value& result) {
    InitValue(result, 0);
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    const Text word = ParseIdentifier();
    if (word == u"LOG10" || word == u"COSH" || word == u"SINH" || word == u"TANH")
        ScalarFunction(word, result);
    else if (word == u"RAND")
        InitValue(result, double(NextMathRandom()) / 2147483647.0);
    else if (word == u"SUM" || word == u"MEAN" || word == u"MEDIAN" || word == u"MAX" ||
             word == u"MIN" || word == u"SD" || word == u"MAGNITUDE" || word == u"DOTPRODUCT")
        ArrayStatistic(word, result);
    else
        EvalMathExtra(word, result);
    if (!ErrorPending && !AcceptToken(")"))
        RaiseError(u"Expected )");
}

void EvalMathExtra(const Text& word, Value& result) {
    if (word == u"ATAN3")
        Atan3(result);
    else if (word == u"CRC8" || word == u"CRC12" || word == u"CRC16" || word == u"CRC32")
        EvalMathCrc(word, result);
    else if (word == u"CORREL")
        Correlation(result);
    else if (word == u"CHI" || word == u"CHI_P")
        EvalMathChi(word, result);
    else if (word == u"CROSSING")
        Crossing(result);
    else if (word == u"M_DETERMINANT")
        Determinant(result);
    else if (word == u"BASE64")
        EvalMathBase64(result);
    else if (word == u"PID")
        EvalMathPid(result);
    else
        RaiseError(u"MATH(" + word + u") is not a MATH function Tavrino knows");
}

} // namespace tav
