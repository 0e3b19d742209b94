// Whole numeric arrays as arguments and results of statements, and byte results.
#include "maths/maths.h"

#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"
#include "maths/maths_internal.h"

#include <type_traits>


namespace tav {

namespace {

// Moves whole numeric arrays between BASIC variables and C++ vectors, and stores byte lists into
// an array or a string. Readers go through ArrayArgumentAs, which puts the global shape record
// back afterwards. Writers parse the target into an ArrayTarget, check its size, then set elements
// one by one through FlatElement. ArrayTarget holds a name and scope level instead of a pointer,
// so the variable is looked up again for each element.
template <typename T>
int64_t ArrayArgumentAs(std::vector<T>& values, std::vector<int64_t>* integers = nullptr) {
    // The shape record belongs to ReadNumericArray's callers; this reader keeps it.
    const int64_t dims = ArrayDimCount, size1 = ArrayDim1Size, size2 = ArrayDim2Size;
    int64_t count;
    // The choice is made at compile time, so neither element type needs a reader for the other.
    // The integers list is used only with double values.
    if constexpr (std::is_same_v<T, double>)
        count = integers ? ReadNumericArray(values, *integers) : ReadNumericArray(values);
    else
        count = ReadIntegerArray(values);
    ArrayDimCount = dims;
    ArrayDim1Size = size1;
    ArrayDim2Size = size2;
    return count;
}

// Checks the target NAME() at the cursor for count results; false after an error.
bool ResultTarget(ArrayTarget& t, int64_t count, int64_t available, int64_t rows, int64_t cols) {
    if (!ParseArrayTarget(t))
        return false;
    if (t.isString) {
        RaiseError(u"A numeric array is needed, not " + t.name + u"()");
        return false;
    }
    // Sizes depend on OPTION BASE: an upper bound of 3 is 4 elements from base 0 and 3 from base
    // 1. A one-dimensional array counts as a single column.
    const int64_t size1 = t.ub1 - OptionBase + 1;
    const int64_t size2 = t.ndims == 2 ? t.ub2 - OptionBase + 1 : 1;
    // The element count must match exactly. With rows above 0 the shape must match too, since a 2
    // by 3 and a 3 by 2 array both hold 6 elements; rows of 0 skips that test.
    if (t.count != count || available < count ||
        (rows > 0 && (size1 != rows || size2 != cols))) {
        RaiseError(t.name + u"() is the wrong size for the result");
        return false;
    }
    return true;
}

} // namespace

int64_t NumericArrayArgument(std::vector<double>& values) { return ArrayArgumentAs(values); }

int64_t NumericArrayArgument(std::vector<double>& values, std::vector<int64_t>& integers) {
    return ArrayArgumentAs(values, &integers);
}

int64_t IntegerArrayArgument(std::vector<int64_t>& values) { return ArrayArgumentAs(values); }

// Copies the array's description into t and returns false when no array could be parsed. The name
// and level stored here are what FlatElement searches by.
bool ParseArrayTarget(ArrayTarget& t) {
    const Variable* d = ParseArrayArgument(t.level);
    if (!d)
        return false;
    t.name = LastArrayArgument;
    t.ndims = d->ndims;
    t.ub1 = d->ub1;
    t.ub2 = d->ub2;
    t.isString = d->isString;
    t.isInteger = d->isInteger;
    t.count = ArrayElementCount(d->ndims, d->ub1, d->ub2);
    return true;
}

VarRef FlatElement(const ArrayTarget& t, int64_t k, bool made) {
    if (t.level < 0 || t.level >= kScopeLevels)
        return {};
    // A missing array, or one whose number of dimensions has changed since it was parsed, gives an
    // empty reference, and the two setters then write nothing.
    Variable* d = Scopes[t.level].variables.Find(t.name, u"()", NameHash(t.name, u"()"));
    return d && d->ndims == t.ndims ? ArrayElementFlat(*d, k, made) : VarRef();
}

void SetFlatNumber(const ArrayTarget& t, int64_t k, double x) {
    if (const VarRef e = FlatElement(t, k, true))
        AssignNumber(e, x);
}

// The integer is handed over without passing through a double, which could not hold every 64-bit
// value: 9007199254740993 would turn into 9007199254740992.
void SetFlatInteger(const ArrayTarget& t, int64_t k, int64_t n) {
    if (const VarRef e = FlatElement(t, k, true))
        e.SetInteger(n);
}

// NAME()
namespace {

template <typename T>
void StoreResults(const std::vector<T>& values, int64_t count, int64_t rows, int64_t cols) {
    ArrayTarget t;
    if (!ResultTarget(t, count, int64_t(values.size()), rows, cols))
        return;
    // An error stops the loop, but elements already written keep their new values. The vector may
    // be longer than count; the surplus is ignored.
    for (int64_t k = 0; k < count && !ErrorPending; ++k) {
        if constexpr (std::is_same_v<T, double>)
            SetFlatNumber(t, k, values[size_t(k)]);
        else
            SetFlatInteger(t, k, values[size_t(k)]);
    }
}

} // namespace

void StoreArrayResults(const std::vector<double>& values, int64_t count, int64_t rows,
                       int64_t cols) {
    StoreResults(values, count, rows, cols);
}

void StoreIntegerResults(const std::vector<int64_t>& values, int64_t count, int64_t rows,
                         int64_t cols) {
    StoreResults(values, count, rows, cols);
}

// NAME() or a string variable
void StoreByteResult(const std::vector<uint8_t>& bytes, std::u16string_view context) {
    const Text prefix = Text(context) + u": ";
    const int64_t n = int64_t(bytes.size());
    if (IsWholeArrayArgument()) {
        ArrayTarget t;
        if (!ParseArrayTarget(t))
            return;
        if (t.isString) {
            RaiseError(prefix + u"a numeric array is needed, not " + t.name + u"()");
            return;
        }
        // Unlike ResultTarget, a larger array is accepted, and its elements from index n onward
        // keep their old values.
        if (t.count < n) {
            RaiseError(prefix + t.name + u"() is too small for the result (" + CountText(n) +
                       u" bytes)");
            return;
        }
        for (int64_t k = 0; k < n && !ErrorPending; ++k)
            SetFlatNumber(t, k, bytes[size_t(k)]);
        return;
    }
    const VarRef target = ParseVariableRef();
    if (!target || ErrorPending)
        return;
    if (!target.IsString()) {
        RaiseError(prefix + u"the output must be a string variable or an array");
        return;
    }
    // Strings take at most 255 bytes here, so a result of 256 is refused before the variable is
    // touched.
    if (n >= 256) {
        RaiseError(prefix + u"the result is " + CountText(n) +
                   u" bytes, too long for a string (use arrays)");
        return;
    }
    Text text;
    text.reserve(bytes.size());
    // Each byte becomes the character with the same code, 0 to 255, with no UTF-8 decoding: the
    // byte C3 is stored as character 00C3.
    for (uint8_t b : bytes)
        text += char16_t(b);
    Value v;
    MoveStringValue(v, std::move(text));
    AssignVariable(target, v);
}

} // namespace tav
