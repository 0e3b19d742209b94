// MATH(CHI table()) and MATH(CHI_P table()): Pearson's chi-square test of independence
// of a contingency table, with the incomplete gamma function behind its p-value.
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <cmath>

namespace tav {

// Reads a whole numeric array as a table of observed counts and returns either the statistic or
// its p-value. EvalMathChi checks the shape and the total, ChiSquare compares each cell with the
// count its row and column totals predict, and GammaQ turns the statistic into a probability,
// scaled by LogGamma. The array must be read first, as the dimension globals are used straight
// after it.
double LogGamma(double x) {
    static const double kCoefficients[6] = {76.18009172947146,     -86.50532032941678,
                                            24.01409824083091,     -1.231739572450155,
                                            0.0012086509738661792, -0.000005395239384953};
    double t = x + 5.5;
    t -= (x + 0.5) * std::log(t);
    double series = 1.000000000190015;
    double y = x;
    for (double k : kCoefficients) {
        y += 1;
        series += k / y;
    }
    return -t + std::log(2.5066282746310007 * series / x);
}

double GammaQ(double a, double x) {
    // A statistic of 0 gives a p-value of 1, and the logarithm below needs x above zero.
    if (x <= 0)
        return 1;
    const double front = std::exp(-x + a * std::log(x) - LogGamma(a));
    // The series converges quickly below a + 1, the fraction from there on. With a = 1 and x = 2
    // the fraction is used and gives e^-2, about 0.135.
    if (x < a + 1) {
        // The series of P(a, x).
        double ap = a, del = 1 / a, sum = del;
        for (int n = 1; n <= 500; ++n) {
            ap += 1;
            del *= x / ap;
            sum += del;
            if (std::fabs(del) < std::fabs(sum) * 1e-12)
                break;
        }
        return 1 - sum * front;
    }
    // The continued fraction of Q(a, x) (modified Lentz).
    double b = x - a + 1, c = 1e300, d = 1 / b, h = d;
    for (int i = 1; i <= 500; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        // Keeps the reciprocal taken below from dividing by zero.
        if (std::fabs(d) < 1e-300)
            d = 1e-300;
        c = b + an / c;
        if (std::fabs(c) < 1e-300)
            c = 1e-300;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-12)
            break;
    }
    return front * h;
}

double ChiSquare(const std::vector<double>& table, int64_t columns, int64_t rows) {
    std::vector<double> rowTotal(size_t(rows), 0.0), columnTotal(size_t(columns), 0.0);
    double total = 0;
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < columns; ++i) {
            const double o = table[size_t(i + j * columns)];
            rowTotal[size_t(j)] += o;
            columnTotal[size_t(i)] += o;
            total += o;
        }
    double chi = 0;
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < columns; ++i) {
            const double expected = rowTotal[size_t(j)] * columnTotal[size_t(i)] / total;
            // An all-zero row or column expects 0 in its cells; skipping them avoids 0 / 0. For
            // rows 10, 20 and 20, 10 each cell expects 30 * 30 / 60 = 15, and chi is 4 * 25 / 15 =
            // 6.67.
            if (expected > 0) {
                const double d = table[size_t(i + j * columns)] - expected;
                chi += d * d / expected;
            }
        }
    return chi;
}

// CHI | CHI_P table()
void EvalMathChi(const Text& word, Value& result) {
    std::vector<double> table;
    if (ReadNumericArray(table) < 0)
        return;
    const int64_t columns = ArrayDim1Size, rows = ArrayDim2Size;
    if (ArrayDimCount != 2 || columns < 2 || rows < 2) {
        RaiseError(u"MATH(" + word + u") needs a 2D array of at least 2 x 2");
        return;
    }
    double total = 0;
    for (double o : table)
        total += o;
    // ChiSquare divides by this total.
    if (total == 0) {
        RaiseError(u"MATH(" + word + u"): the table is empty");
        return;
    }
    const double chi = ChiSquare(table, columns, rows);
    // The p-value halves both the degrees of freedom and chi: a 2 x 2 table has 1 degree, so a =
    // 0.5, and chi 6.67 gives about 0.0098.
    if (word == u"CHI")
        InitValue(result, chi);
    else
        InitValue(result, GammaQ(double((columns - 1) * (rows - 1)) / 2, chi / 2));
}

} // namespace tav
