// Matrix and vector sub-commands of MATH. A matrix's first index is its column and its
// second its row: element (i, j) sits at flat position i + j * columns.
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace tav {

// Carries out the matrix and vector sub-commands, from parsing their arguments to storing the
// result arrays. CmdMathMatrix picks a handler by name; the handler reads its inputs through
// ReadMatrix, checks their shapes, computes into local vectors and stores the result last, so an
// output array may also be an input. Arguments are consumed from the statement as they are read,
// so reads, comma checks and stores must stay in the order of the syntax. MatrixGaussEliminate
// returns the determinant and overwrites the matrix it is given, while MatrixInverse works on its
// own copy.
double MatrixGaussEliminate(std::vector<double>& a, int64_t n) {
    auto at = [&](int64_t col, int64_t row) -> double& { return a[size_t(col + row * n)]; };
    double det = 1;
    for (int64_t c = 0; c < n; ++c) {
        // Partial pivoting: the largest value left in the column becomes the divisor, which keeps
        // rounding errors small. If even that is 0 the matrix is singular.
        int64_t p = c;
        for (int64_t r = c + 1; r < n; ++r)
            if (std::fabs(at(c, r)) > std::fabs(at(c, p)))
                p = r;
        if (at(c, p) == 0)
            return 0;
        if (p != c) {
            for (int64_t k = 0; k < n; ++k)
                std::swap(at(k, c), at(k, p));
            // Swapping two rows flips the determinant's sign. For rows (0, 1) and (2, 3) the swap
            // gives -1, then the pivots 2 and 1 make it -2, which is 0 * 3 - 1 * 2.
            det = -det;
        }
        det *= at(c, c);
        for (int64_t r = c + 1; r < n; ++r) {
            const double f = at(c, r) / at(c, c);
            // Starting at column c is enough, since the columns to its left were already cleared
            // in these rows.
            for (int64_t k = c; k < n; ++k)
                at(k, r) -= f * at(k, c);
        }
    }
    return det;
}

// Gauss-Jordan elimination: the row operations that turn w into the identity matrix turn inverse,
// which starts as the identity, into the result. The determinant must not be 0, because each row
// is divided by its pivot; MathInverse tests that first.
void MatrixInverse(const std::vector<double>& matrix, int64_t n, std::vector<double>& inverse) {
    std::vector<double> w = matrix;
    inverse.assign(size_t(n * n), 0.0);
    for (int64_t i = 0; i < n; ++i)
        inverse[size_t(i + i * n)] = 1;
    auto W = [&](int64_t col, int64_t row) -> double& { return w[size_t(col + row * n)]; };
    auto I = [&](int64_t col, int64_t row) -> double& { return inverse[size_t(col + row * n)]; };
    for (int64_t c = 0; c < n; ++c) {
        int64_t p = c;
        for (int64_t r = c + 1; r < n; ++r)
            if (std::fabs(W(c, r)) > std::fabs(W(c, p)))
                p = r;
        if (p != c) {
            // Both matrices must get the same row swap, or the result would belong to a matrix
            // with its rows in another order.
            for (int64_t k = 0; k < n; ++k) {
                std::swap(W(k, c), W(k, p));
                std::swap(I(k, c), I(k, p));
            }
        }
        // Kept in a constant because the loop overwrites W(c, c) with 1 on its way.
        const double pivot = W(c, c);
        for (int64_t k = 0; k < n; ++k) {
            W(k, c) /= pivot;
            I(k, c) /= pivot;
        }
        for (int64_t r = 0; r < n; ++r) {
            if (r == c)
                continue;
            // Copied for the same reason: the loop clears W(c, r) when k reaches c, yet the later
            // columns still need the factor.
            const double f = W(c, r);
            for (int64_t k = 0; k < n; ++k) {
                W(k, r) -= f * W(k, c);
                I(k, r) -= f * I(k, c);
            }
        }
    }
}

namespace {

// A matrix read whole: its values and its columns (d1) and rows (d2); an integer
// array's values exactly in integers too (else it is empty).
struct Matrix {
    std::vector<double> v;
    std::vector<int64_t> integers;
    // count is the number of elements, negative after a failed read.
    int64_t count = 0, columns = 0, rows = 0, dims = 1;
};

// The shape comes from globals that describe the array just read, so it is copied at once; a
// command with two inputs then keeps both shapes.
bool ReadMatrix(Matrix& m) {
    m.count = ReadNumericArray(m.v, m.integers);
    if (m.count < 0)
        return false;
    m.dims = ArrayDimCount;
    m.columns = ArrayDim1Size;
    m.rows = ArrayDim2Size;
    return true;
}

// M_INVERSE array(), inverse()
void MathInverse() {
    Matrix m;
    if (!ReadMatrix(m))
        return;
    if (m.dims != 2 || m.columns != m.rows) {
        RaiseError(u"MATH M_INVERSE needs a square 2D matrix");
        return;
    }
    if (!ExpectComma("Use MATH M_INVERSE array(), inverse()"))
        return;
    // The elimination destroys its argument, and m.v is still needed for the inverse itself.
    std::vector<double> copy = m.v;
    if (MatrixGaussEliminate(copy, m.columns) == 0) {
        RaiseError(u"Determinant of the matrix is zero");
        return;
    }
    std::vector<double> inverse;
    MatrixInverse(m.v, m.columns, inverse);
    StoreArrayResults(inverse, m.count, m.columns, m.columns);
}

// M_TRANSPOSE in(), out()
void MathTranspose() {
    Matrix m;
    if (!ReadMatrix(m) || !ExpectComma("Use MATH M_TRANSPOSE in(), out()"))
        return;
    // An integer matrix is moved as integers, so its elements stay exact.
    const auto transpose = [&](const auto& in) {
        // The result has the element type of the input, so one body serves both the double and the
        // integer values.
        std::remove_cvref_t<decltype(in)> out(in.size(), 0);
        // Columns and rows change places. With 3 columns and 2 rows, element (2, 0) at flat
        // position 2 goes to (0, 2), position 0 + 2 * 2 = 4.
        for (int64_t j = 0; j < m.rows; ++j)
            for (int64_t i = 0; i < m.columns; ++i)
                out[size_t(j + i * m.rows)] = in[size_t(i + j * m.columns)];
        return out;
    };
    if (m.integers.empty())
        StoreArrayResults(transpose(m.v), m.count, m.rows, m.columns);
    else
        StoreIntegerResults(transpose(m.integers), m.count, m.rows, m.columns);
}

// M_MULT in1(), in2(), out()
void MathMatrixMultiply() {
    const char* usage = "Use MATH M_MULT in1(), in2(), out()";
    Matrix a, b;
    if (!ReadMatrix(a) || !ExpectComma(usage) || !ReadMatrix(b) || !ExpectComma(usage))
        return;
    // Each row of in1() is paired with a column of in2(), so their lengths must agree. A 3 column,
    // 2 row matrix times a 2 column, 3 row one gives 2 columns and 2 rows.
    if (a.columns != b.rows) {
        RaiseError(u"MATH M_MULT: in1() has " + CountText(a.columns) +
                   u" columns but in2() has " + CountText(b.rows) + u" rows");
        return;
    }
    std::vector<double> out(size_t(b.columns * a.rows), 0.0);
    for (int64_t r = 0; r < a.rows; ++r)
        for (int64_t c = 0; c < b.columns; ++c) {
            double sum = 0;
            for (int64_t k = 0; k < a.columns; ++k)
                sum += a.v[size_t(k + r * a.columns)] * b.v[size_t(c + k * b.columns)];
            out[size_t(c + r * b.columns)] = sum;
        }
    StoreArrayResults(out, b.columns * a.rows, b.columns, a.rows);
}

// V_NORMALISE in(), out()
void MathNormalise() {
    Matrix m;
    if (!ReadMatrix(m) || !ExpectComma("Use MATH V_NORMALISE in(), out()"))
        return;
    // The length is taken over all elements whatever the array's shape: 3, 4 has length 5 and
    // becomes 0.6, 0.8. An all-zero input stays zero instead of being divided by 0.
    double sum = 0;
    for (double x : m.v)
        sum += x * x;
    const double length = std::sqrt(sum);
    for (double& x : m.v)
        x = length == 0 ? 0 : x / length;
    StoreArrayResults(m.v, m.count, 0, 0);
}

// V_MULT matrix(), in(), out()
void MathVectorMultiply() {
    const char* usage = "Use MATH V_MULT matrix(), in(), out()";
    Matrix m, in;
    if (!ReadMatrix(m) || !ExpectComma(usage) || !ReadMatrix(in) || !ExpectComma(usage))
        return;
    // Only the element count of in() matters, not its shape. The result has one element for each
    // matrix row.
    if (in.count != m.columns) {
        RaiseError(u"MATH V_MULT: the matrix has " + CountText(m.columns) +
                   u" columns but the vector has " + CountText(in.count) + u" elements");
        return;
    }
    std::vector<double> out(size_t(m.rows), 0.0);
    for (int64_t r = 0; r < m.rows; ++r)
        for (int64_t k = 0; k < m.columns; ++k)
            out[size_t(r)] += m.v[size_t(k + r * m.columns)] * in.v[size_t(k)];
    StoreArrayResults(out, m.rows, 0, 0);
}

// V_CROSS a(), b(), out()
void MathCross() {
    const char* usage = "Use MATH V_CROSS a(), b(), out()  (3 element vectors)";
    Matrix a, b;
    if (!ReadMatrix(a) || !ExpectComma(usage) || !ReadMatrix(b) || !ExpectComma(usage))
        return;
    if (a.count != 3 || b.count != 3) {
        RaiseError(usage);
        return;
    }
    const std::vector<double>& x = a.v;
    const std::vector<double>& y = b.v;
    // The right-handed cross product: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1).
    const std::vector<double> out = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                                     x[0] * y[1] - x[1] * y[0]};
    StoreArrayResults(out, 3, 0, 0);
}

// V_ROTATE x, y, angle, xin(), yin(), xout(), yout()
void MathRotate() {
    const char* usage = "Use MATH V_ROTATE x, y, angle, xin(), yin(), xout(), yout()";
    double centre[3] = {0, 0, 0}; // x, y, angle
    // The angle goes through this loop too, so it also must be followed by a comma.
    for (double& value : centre) {
        value = EvaluateNumber();
        if (ErrorPending || !ExpectComma(usage))
            return;
    }
    Matrix xs, ys;
    if (!ReadMatrix(xs) || !ExpectComma(usage) || !ReadMatrix(ys) || !ExpectComma(usage))
        return;
    if (ys.count != xs.count) {
        RaiseError(u"xin() and yin() must be the same size");
        return;
    }
    // The angle is in radians. Positive angles turn x towards y: (2, 0) about (0, 0) by pi / 2
    // ends at (0, 2), apart from rounding.
    const double c = std::cos(centre[2]), s = std::sin(centre[2]);
    std::vector<double> xout(xs.v.size()), yout(xs.v.size());
    for (size_t k = 0; k < xs.v.size(); ++k) {
        const double dx = xs.v[k] - centre[0], dy = ys.v[k] - centre[1];
        xout[k] = centre[0] + dx * c - dy * s;
        yout[k] = centre[1] + dx * s + dy * c;
    }
    // Both results are complete before the first store, so xout() may name one of the input
    // arrays. The target yout() is parsed only after this store and its comma.
    StoreArrayResults(xout, xs.count, 0, 0);
    if (ErrorPending || !ExpectComma(usage))
        return;
    StoreArrayResults(yout, xs.count, 0, 0);
}

} // namespace

// False means the name is not one of these sub-commands. True means only that a handler ran; it
// may have raised an error.
bool CmdMathMatrix(const Text& sub) {
    if (sub == u"M_INVERSE")
        MathInverse();
    else if (sub == u"M_TRANSPOSE")
        MathTranspose();
    else if (sub == u"M_MULT")
        MathMatrixMultiply();
    else if (sub == u"V_NORMALISE" || sub == u"V_NORMALIZE")
        MathNormalise();
    else if (sub == u"V_MULT")
        MathVectorMultiply();
    else if (sub == u"V_CROSS")
        MathCross();
    else if (sub == u"V_ROTATE")
        MathRotate();
    else
        return false;
    return true;
}

} // namespace tav
