// The MATH statement: the sub-command dispatch and the sub-commands that treat arrays
// as plain lists of numbers (element-wise arithmetic, printing, windows, shifts,
// slices).
#include "maths/maths.h"

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/run_control.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "maths/maths_internal.h"

#include <cmath>
#include <random>

namespace tav {

namespace {

// Runs the MATH statement: CmdMath reads the sub-command word, picks a handler, and the handler
// parses its own arguments from the shared statement cursor. A handler that meets an error returns
// early, and ErrorPending is tested after an evaluation before its value is used. The arithmetic
// handlers copy their input arrays into vectors before storing anything, so the output array may
// be the input array itself. SET, SLICE and INSERT write element by element instead, so an error
// part way leaves the earlier elements changed. The generator here is the one state kept between
// statements, shared by RANDOMIZE and NextMathRandom.
std::mt19937_64 MathRandom;

// The elements in flat order: a number as PRINT writes it, or with hex its whole
// 64-bit value in upper-case hexadecimal; a string as it is.
Text ElementText(const ArrayTarget& t, int64_t k, bool hex) {
    // Passing false reads the element without marking it as reached, so printing leaves the
    // array's state alone.
    const VarRef e = FlatElement(t, k, false);
    if (t.isString)
        return e ? Text(e.Str()) : Text();
    Value x;
    if (e)
        RefToValue(e, x);
    if (!hex)
        return NumberValueToText(x);
    // The unsigned cast makes a negative element print as its two's complement: -1 gives sixteen F
    // digits.
    uint64_t u = uint64_t(x.IsInteger() ? x.integer : RoundToInt64(x.number));
    // The loop below produces no digit at all for zero.
    if (u == 0)
        return u"0";
    Text digits;
    // Digits come out lowest first and go in at the front: 26 yields A, then 1, giving 1A. The
    // shift must be unsigned, since a negative signed value would keep its sign bits and never
    // reach zero.
    while (u) {
        digits.insert(digits.begin(), char16_t(u"0123456789ABCDEF"[u & 15]));
        u >>= 4;
    }
    return digits;
}

// RANDOMIZE [seed]
void MathRandomize() {
    if (AtEndOfStatement()) {
        SeedMathRandom(uint64_t(NowMs()));
        return;
    }
    const double seed = EvaluateNumber();
    // A seed that fails to evaluate leaves the running sequence as it was. Fractions are rounded
    // away, so 2.2 and 2 start the same sequence.
    if (!ErrorPending)
        SeedMathRandom(uint64_t(RoundToInt64(seed)));
}

// SET value, array()
void MathSet() {
    Value value;
    EvaluateExpression(value);
    value.refName.clear();
    if (ErrorPending || !ExpectComma("Use MATH SET value, array()"))
        return;
    ArrayTarget t;
    if (!ParseArrayTarget(t))
        return;
    // The value was evaluated once, before the target was parsed, and each element takes it
    // through an ordinary variable assignment. An element that no longer exists is skipped without
    // an error.
    for (int64_t k = 0; k < t.count && !ErrorPending; ++k)
        if (const VarRef e = FlatElement(t, k, true))
            AssignVariable(e, value);
}

// A number expression into v, an integer kept exact; false after an error.
bool EvaluateNumberValue(Value& v) {
    EvaluateExpression(v);
    return !ErrorPending && ExpectNumber(v);
}

// a < b: exactly for two integers, else as floats.
bool NumberBelow(const Value& a, const Value& b) {
    // Neighbouring integers above 2^53 can share one double: 9007199254740992 and 9007199254740993
    // would compare as equal in floats. A mixed pair is compared through number, which must
    // therefore be filled in for integers too.
    return a.IsInteger() && b.IsInteger() ? a.integer < b.integer : a.number < b.number;
}

// SCALE in(), factor, out() | ADD in(), number, out() | CLAMP in(), lo, hi, out()
// An integer array keeps its elements exact: CLAMP leaves an element within the bounds
// as it is, and SCALE and ADD by an integer into an integer array work in integers,
// wrapping as * and + do.
void MathScaleAddClamp(const Text& sub) {
    std::vector<double> in;
    std::vector<int64_t> integers; // an integer array's elements, exactly
    const int64_t n = NumericArrayArgument(in, integers);
    if (n < 0)
        return;
    if (!ExpectComma(u"MATH " + sub + u": expected , after the input array"))
        return;
    Value number, hi;
    if (!EvaluateNumberValue(number))
        return;
    const bool clamp = sub == u"CLAMP";
    if (clamp) {
        if (!ExpectComma("Use MATH CLAMP in(), lo, hi, out()") || !EvaluateNumberValue(hi))
            return;
        // Equal bounds are allowed and set every element to that one value.
        if (NumberBelow(hi, number)) {
            RaiseError(u"MATH CLAMP: lo is greater than hi");
            return;
        }
    }
    if (!ExpectComma(u"MATH " + sub + u": expected , and the output array"))
        return;
    ArrayTarget out;
    if (!ParseArrayTarget(out))
        return;
    if (out.isString) {
        RaiseError(u"MATH " + sub + u" needs numeric arrays");
        return;
    }
    // Only the element count has to agree, not the shape: a 3 x 4 matrix can go into a 12-element
    // list.
    if (out.count != n) {
        RaiseError(u"The two arrays must have the same number of elements");
        return;
    }
    // CLAMP can stay exact whatever the type of its bounds, because an element within them is
    // passed on untouched. SCALE and ADD also need an integer operand and an integer output:
    // scaling by 1.5 takes the float path below.
    const bool exact = !integers.empty() && (clamp || (out.isInteger && number.IsInteger()));
    for (int64_t k = 0; k < n && !ErrorPending; ++k) {
        if (exact) {
            // The arithmetic is unsigned because signed overflow is undefined in C++. This way
            // 9223372036854775807 plus 1 wraps to -9223372036854775808.
            const uint64_t x = uint64_t(integers[size_t(k)]);
            const uint64_t by = uint64_t(number.integer);
            Value element;
            IntegerValue(element, int64_t(x));
            // The chosen value keeps its own type. With bounds 2.5 and 7, element 1 becomes the
            // float 2.5, 5 stays 5 and 9 becomes the integer 7; the type then decides which setter
            // stores it.
            const Value& y = !clamp                          ? element
                             : NumberBelow(element, number) ? number
                             : NumberBelow(hi, element)     ? hi
                                                            : element;
            if (sub == u"SCALE")
                SetFlatInteger(out, k, int64_t(x * by));
            else if (sub == u"ADD")
                SetFlatInteger(out, k, int64_t(x + by));
            else if (y.IsInteger())
                SetFlatInteger(out, k, y.integer);
            else
                SetFlatNumber(out, k, y.number);
            continue;
        }
        // For CLAMP a NaN element fails both comparisons and so passes through unchanged.
        const double x = in[size_t(k)];
        double y = x;
        if (sub == u"SCALE")
            y = x * number.number;
        else if (sub == u"ADD")
            y = x + number.number;
        else if (x < number.number)
            y = number.number;
        else if (x > hi.number)
            y = hi.number;
        SetFlatNumber(out, k, y);
    }
}

// V_PRINT array() [, HEX] | M_PRINT array()
void MathPrint(const Text& sub) {
    ArrayTarget t;
    if (!ParseArrayTarget(t))
        return;
    bool hex = false;
    // After M_PRINT a comma is left unread here, for the end-of-statement check in CmdMath to
    // meet.
    if (sub == u"V_PRINT" && AcceptToken(",")) {
        if (!MatchKeyword("HEX")) {
            RaiseError(u"Use MATH V_PRINT array() [, HEX]");
            return;
        }
        hex = true;
    }
    FlushPendingOutput();
    // M_PRINT of a matrix: one line per row (second index), its columns across.
    const int64_t perLine = sub == u"M_PRINT" && t.ndims == 2 ? t.ub1 - OptionBase + 1 : t.count;
    Text line;
    // A matrix whose first index has 3 values prints after elements 2, 5, 8 and so on. A list has
    // perLine equal to its count and prints once, after its last element. With no elements perLine
    // is 0, but the loop body, and so the remainder by zero, is never reached.
    for (int64_t k = 0; k < t.count; ++k) {
        if (k % perLine != 0)
            line += u", ";
        line += ElementText(t, k, hex);
        if ((k + 1) % perLine == 0) {
            PrintTextLines(0, line);
            line.clear();
        }
    }
}

// INTERPOLATE in1(), in2(), ratio, out()
void MathInterpolate() {
    const char* usage = "Use MATH INTERPOLATE in1(), in2(), ratio, out()";
    std::vector<double> a, b;
    const int64_t n = ReadNumericArray(a);
    if (n < 0 || !ExpectComma(usage) || ReadNumericArray(b) < 0)
        return;
    if (int64_t(b.size()) != n) {
        RaiseError(u"The arrays must have the same number of elements");
        return;
    }
    if (!ExpectComma(usage))
        return;
    const double ratio = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    std::vector<double> out(size_t(n), 0.0);
    // Ratio 0 gives the first array and 0.25 between 10 and 20 gives 12.5. The ratio is not
    // limited to 0 to 1, so 2 extrapolates to 30.
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = a[k] + (b[k] - a[k]) * ratio;
    // Zero rows asks for a check of the element count only, so the output may have another shape
    // than the inputs.
    StoreArrayResults(out, n, 0, 0);
}

// WINDOW in(), minout, maxout, out() [, minin, maxin]
void MathWindow() {
    const char* usage = "Use MATH WINDOW in(), minout, maxout, out() [, minin, maxin]";
    std::vector<double> in;
    const int64_t n = ReadNumericArray(in);
    if (n < 0 || !ExpectComma(usage))
        return;
    const double minOut = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const double maxOut = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    double mn = n > 0 ? in[0] : 0, mx = mn;
    for (double x : in) {
        if (x < mn)
            mn = x;
        if (x > mx)
            mx = x;
    }
    // Filling with minOut up front settles the case where all inputs are equal: the scaling is
    // skipped, as it would divide by zero.
    std::vector<double> out(size_t(n), minOut);
    // With inputs from 2 to 10 and an output range of 0 to 100, an input of 4 becomes 0 + 2 / 8 *
    // 100 = 25. A minout above maxout simply reverses the direction.
    if (mx != mn)
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = minOut + (in[k] - mn) / (mx - mn) * (maxOut - minOut);
    // The results are stored before the optional arguments are parsed, so an error in those leaves
    // the output array already written. Once the first of the two is given, the second is
    // required.
    StoreArrayResults(out, n, 0, 0);
    if (ErrorPending || !AcceptToken(","))
        return;
    // The two optional arguments receive the input's smallest and largest values.
    if (const VarRef v = ParseVariableRef(); v && !ErrorPending)
        AssignNumber(v, mn);
    if (ErrorPending || !ExpectComma(usage))
        return;
    if (const VarRef v = ParseVariableRef(); v && !ErrorPending)
        AssignNumber(v, mx);
}

// POWER in(), power, out()
void MathPower() {
    const char* usage = "Use MATH POWER in(), power, out()";
    std::vector<double> in;
    const int64_t n = ReadNumericArray(in);
    if (n < 0 || !ExpectComma(usage))
        return;
    const double power = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    // std::pow gives NaN for a negative element with a fractional power, and infinity for zero
    // with a negative one.
    for (double& x : in)
        x = std::pow(x, power);
    StoreArrayResults(in, n, 0, 0);
}

// SHIFT in%(), nbr, out%() [, U]
void MathShift() {
    const char* usage = "Use MATH SHIFT in%(), nbr, out%() [, U]";
    std::vector<int64_t> in;
    const int64_t n = ReadIntegerArray(in);
    if (n < 0 || !ExpectComma(usage))
        return;
    const int64_t bits = EvaluateInteger();
    if (ErrorPending || !ExpectComma(usage))
        return;
    // Shifting a 64-bit value by 64 or more is undefined in C++, so the count has to be limited
    // before the loop.
    if (bits < -63 || bits > 63) {
        RaiseError(u"MATH SHIFT: nbr must be -63 to 63");
        return;
    }
    // The optional U stands after the output array but must be known before the results exist. The
    // array is therefore parsed once just to get past it, and the cursor comes back to this
    // position for the store.
    const int64_t outStart = ParsePosition;
    int64_t level = 0;
    if (!ParseArrayArgument(level))
        return;
    bool isUnsigned = false;
    if (AcceptToken(",")) {
        if (!MatchKeyword("U")) {
            RaiseError(usage);
            return;
        }
        isUnsigned = true;
    }
    const int64_t end = ParsePosition;
    // A positive nbr shifts left, a negative one right, and 0 copies. Without U a right shift
    // keeps the sign: -8 shifted by -1 gives -4. With U zeros come in at the top, giving
    // 9223372036854775804.
    for (int64_t& v : in) {
        if (bits > 0)
            v = int64_t(uint64_t(v) << bits);
        else if (bits < 0)
            v = isUnsigned ? int64_t(uint64_t(v) >> -bits) : v >> -bits;
    }
    ParsePosition = outStart;
    StoreIntegerResults(in, n, 0, 0);
    // The store leaves the cursor before the optional U, so it has to jump past it or the
    // end-of-statement check would find unread text.
    if (!ErrorPending)
        ParsePosition = end;
}

// SLICE array(), [index1], [index2], vector() | INSERT (the same arguments)
void MathSliceInsert(const Text& sub) {
    const Text usage = u"Use MATH " + sub +
                       u" array(), [index1], [index2], vector()  (leave out the index that runs "
                       u"along the vector)";
    ArrayTarget a;
    if (!ParseArrayTarget(a))
        return;
    if (a.ndims != 2) {
        RaiseError(u"MATH " + sub + u": Tavrino does this for 2D arrays");
        return;
    }
    int64_t index[2] = {0, 0};
    bool given[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (!ExpectComma(usage))
            return;
        // The comma is only looked at, not taken: it is the one the next ExpectComma consumes. For
        // "a(), 2, , v()" the first index is 2 and the second counts as left out.
        if (PeekNextCode() == u',')
            continue;
        index[i] = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return;
        given[i] = true;
    }
    if (!ExpectComma(usage))
        return;
    // Equal flags mean both indexes or neither were given. Exactly one must be fixed, since the
    // other runs along the vector.
    if (given[0] == given[1]) {
        RaiseError(usage);
        return;
    }
    ArrayTarget v;
    if (!ParseArrayTarget(v))
        return;
    // Fixing the first index makes the vector run along the second, and the other way round. With
    // OptionBase 0, upper bounds of 3 and 5 need 6 elements when the first is fixed and 4 when the
    // second is.
    const int64_t length = given[0] ? a.ub2 - OptionBase + 1 : a.ub1 - OptionBase + 1;
    if (v.ndims != 1 || v.count != length || v.isString != a.isString) {
        RaiseError(v.name + u"() must be a 1D array of " + CountText(length) +
                   u" elements of the same type");
        return;
    }
    const int64_t upper[2] = {a.ub1, a.ub2};
    for (int i = 0; i < 2; ++i) {
        if (given[i] && (index[i] < OptionBase || index[i] > upper[i])) {
            RaiseError(u"Index out of bounds");
            return;
        }
    }
    const bool slice = sub == u"SLICE";
    Value value;
    // The fixed index stays put while the other counts up from OptionBase in step with the vector.
    // No buffer is needed: one array has two dimensions and the other one, so they cannot be the
    // same array.
    for (int64_t k = 0; k < length && !ErrorPending; ++k) {
        const int64_t i = given[0] ? index[0] : OptionBase + k;
        const int64_t j = given[1] ? index[1] : OptionBase + k;
        const Text cell = ElementKey(a.name, 2, i, j);
        const Text item = ElementKey(v.name, 1, OptionBase + k, 0);
        const int64_t type = a.isString ? ValueString : ValueNumber;
        if (slice) {
            GetElementValue(a.level, cell, type, value);
            SetElementValue(v.level, item, v.isString, v.isInteger, value);
        } else {
            GetElementValue(v.level, item, type, value);
            SetElementValue(a.level, cell, a.isString, a.isInteger, value);
        }
    }
}

// C_ADD | C_SUB | C_MUL | C_MULT | C_DIV a(), b(), out(): element by element
void MathElementwise(const Text& sub) {
    const Text usage = u"Use MATH " + sub + u" a(), b(), out()";
    std::vector<double> a, b;
    const int64_t n = ReadNumericArray(a);
    if (n < 0 || !ExpectComma(usage) || ReadNumericArray(b) < 0 || !ExpectComma(usage))
        return;
    if (int64_t(b.size()) != n) {
        RaiseError(u"The arrays must be the same size");
        return;
    }
    for (size_t k = 0; k < a.size(); ++k) {
        if (sub == u"C_ADD") {
            a[k] += b[k];
        } else if (sub == u"C_SUB") {
            a[k] -= b[k];
        } else if (sub == u"C_DIV") {
            // The work is done on the local copy, so stopping at a zero divisor leaves the output
            // array untouched.
            if (b[k] == 0) {
                RaiseError(u"Divide by zero");
                return;
            }
            a[k] /= b[k];
        } else {
            // C_MUL and C_MULT both end here; CmdMathMore lets no other word through.
            a[k] *= b[k];
        }
    }
    StoreArrayResults(a, n, 0, 0);
}

} // namespace

// The same seed restarts the same sequence. Until the first call the generator runs from the
// library's fixed default seed.
void SeedMathRandom(uint64_t seed) {
    MathRandom.seed(seed);
}

// Keeps the top 31 bits of each draw and draws again on 2147483647, so the values 0 to 2147483646
// stay equally likely. Folding the extra value back in with a remainder would favour 0.
int64_t NextMathRandom() {
    for (;;) {
        const int64_t r = int64_t(MathRandom() >> 33); // 0 .. 2^31 - 1
        if (r < 2147483647)
            return r;
    }
}

// MATH sub-command arguments
void CmdMath(std::u16string_view text) {
    SetStatementText(text);
    const Text sub = ParseIdentifier();
    if (sub == u"RANDOMIZE")
        MathRandomize();
    else if (sub == u"SET")
        MathSet();
    else if (sub == u"SCALE" || sub == u"ADD" || sub == u"CLAMP")
        MathScaleAddClamp(sub);
    else if (sub == u"V_PRINT" || sub == u"M_PRINT")
        MathPrint(sub);
    else
        CmdMathMore(sub);
    // Handlers stop right after their last argument, so surplus text is dealt with once here. This
    // also runs after a handler has returned early on an error.
    ExpectEndOfStatement();
}

// Takes the words CmdMath does not handle itself. The matrix and quaternion handlers do the work
// and report whether the word was theirs, so the second is tried only if the first declines, and
// the later words only if both do. A word nobody claims raises an error.
void CmdMathMore(const Text& sub) {
    if (sub == u"INTERPOLATE")
        MathInterpolate();
    else if (sub == u"WINDOW")
        MathWindow();
    else if (sub == u"SLICE" || sub == u"INSERT")
        MathSliceInsert(sub);
    else if (sub == u"POWER")
        MathPower();
    else if (sub == u"SHIFT")
        MathShift();
    else if (CmdMathMatrix(sub) || CmdMathQuaternion(sub))
        return;
    else if (sub == u"C_ADD" || sub == u"C_SUB" || sub == u"C_MUL" || sub == u"C_MULT" ||
             sub == u"C_DIV")
        MathElementwise(sub);
    else if (sub == u"FFT")
        CmdMathFft();
    else if (sub == u"AES128")
        CmdMathAes128();
    else if (sub == u"PID")
        CmdMathPid();
    else if (sub == u"SENSORFUSION")
        CmdMathSensorFusion();
    else
        RaiseError(u"MATH " + sub + u" is not a MATH command Tavrino knows");
}

} // namespace tav
