/*
 * Checks the arguments of the language's built-in functions and computes their results, from
 * string slicing and number formatting to dates, angles and random numbers. A normal call goes
 * through EvaluateBuiltinFunction, which tests the id, then the argument count, then the kinds,
 * and hands over to Compute; failures are raised with RaiseError and passed up as false. A second
 * group of entry points works on ArgumentView or bare numbers and ends in the same helpers, so
 * both routes give the same answers. ReadInstrArguments parses INSTR's arguments itself, because
 * one form of INSTR writes the match length back into a variable. The text-to-number routines
 * behind VAL and the random generator behind RND come last.
 */
#include "language/builtin_library.h"

#include "core/clock.h"
#include "core/text.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "language/operands.h"
#include "language/simulated_clock.h"
#include "language/string_routines.h"
#include "core/console_state.h"
#include "core/host.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <random>
#include <string>

namespace tav {

namespace {

constexpr double kPi = 3.141592653589793;

// One generator serves every draw and SeedRandomGenerator. It is built on first use from a
// constant seed, so a run that sets no seed of its own draws the same sequence each time.
std::mt19937_64& RandomEngine() {
    static std::mt19937_64 engine(0x5DEECE66DULL);
    return engine;
}


// Whole-number arguments of the generic functions: halves go to the even neighbour.
// An integer is taken as it is.
int64_t Whole(const Value& v) {
    // For example 2.5 gives 2 and 3.5 gives 4. An integer skips the float, which could not hold
    // every 64-bit value exactly.
    return v.type == ValueInteger ? v.integer : RoundHalfEvenToInt64(v.number);
}

// The walk ends at the last argument or the last letter, whichever comes first, so optional
// arguments need no case of their own: "snn" serves MID$ with two arguments as well as three.
bool CheckKinds(const Value* args, int64_t count, const char* kinds) {
    // kinds: one letter per argument, 'n' number, 's' string, anything else any kind.
    for (int64_t i = 0; i < count && kinds[i]; ++i) {
        if (kinds[i] == 'n' && !ExpectNumber(args[i]))
            return false;
        if (kinds[i] == 's' && !ExpectString(args[i]))
            return false;
    }
    return true;
}

// The message (prefix + rest) is only put together when the count is wrong: the
// check runs for every call of a built-in function.
bool CountIn(int64_t count, int64_t lo, int64_t hi, std::u16string_view prefix,
             std::u16string_view rest) {
    if (count >= lo && count <= hi)
        return true;
    Text message(prefix);
    message += rest;
    RaiseError(message);
    return false;
}

// For messages that need no function name in front; the empty rest adds nothing to the text.
bool CountIn(int64_t count, int64_t lo, int64_t hi, std::u16string_view message) {
    return CountIn(count, lo, hi, message, std::u16string_view());
}

// The number of arguments, checked before their kinds.
bool CheckCount(BuiltinId id, std::u16string_view name, int64_t count) {
    switch (id) {
    case BuiltinId::Pi:
    case BuiltinId::Date:
    case BuiltinId::Time:
    case BuiltinId::Timer:
    case BuiltinId::Inkey:
    case BuiltinId::Pos:
        return CountIn(count, 0, 0, name, u" takes no arguments");
    case BuiltinId::Rnd:
        return CountIn(count, 0, 1, u"RND takes at most one argument");
    case BuiltinId::Max:
    case BuiltinId::Min:
        // In effect no upper limit; what matters is that at least one argument exists, since
        // Compute starts from args[0].
        return CountIn(count, 1, 1 << 30, name, u" needs arguments");
    case BuiltinId::Len:
    case BuiltinId::Ucase:
    case BuiltinId::Lcase:
    case BuiltinId::Val:
    case BuiltinId::Asc:
        return CountIn(count, 1, 1, name, u" needs one argument");
    case BuiltinId::Left:
    case BuiltinId::Right:
        return CountIn(count, 2, 2, name, u" needs two arguments");
    case BuiltinId::Mid:
        return CountIn(count, 2, 3, u"MID$ needs two or three arguments");
    case BuiltinId::Instr:
        return CountIn(count, 2, 4, u"INSTR needs two to four arguments");
    case BuiltinId::StringFn:
        return CountIn(count, 2, 2, u"STRING$ needs two arguments");
    case BuiltinId::Byte:
        return CountIn(count, 2, 2, u"BYTE needs two arguments");
    case BuiltinId::Bit:
    case BuiltinId::Atan2:
        return CountIn(count, 2, 2, name, u" needs two arguments");
    case BuiltinId::Choice:
        return CountIn(count, 3, 3, u"CHOICE needs three arguments");
    case BuiltinId::Field:
        return CountIn(count, 3, 4, u"FIELD$ needs three or four arguments");
    case BuiltinId::Base:
        return CountIn(count, 2, 3, u"BASE$ needs two or three arguments");
    case BuiltinId::Trim:
        return CountIn(count, 1, 3, u"TRIM$ needs one to three arguments");
    case BuiltinId::Datetime:
        // A count of 0 is let through because it stands for NOW: MomentOf reads the simulated
        // clock when there are no arguments.
        return CountIn(count, 0, 1, u"DATETIME$ needs one argument (a number or NOW)");
    case BuiltinId::Epoch:
    case BuiltinId::Day:
        return CountIn(count, 0, 1, name, u" needs one argument (a date string or NOW)");
    case BuiltinId::Tab:
        RaiseError(u"TAB() can only be used in PRINT");
        return false;
    case BuiltinId::Str:
        return CountIn(count, 1, 4, u"STR$ needs one to four arguments");
    case BuiltinId::Hex:
    case BuiltinId::Bin:
    case BuiltinId::Oct:
        return CountIn(count, 1, 2, name, u" needs one or two arguments");
    case BuiltinId::Format:
        return CountIn(count, 1, 2, u"FORMAT$ needs one or two arguments");
    default:
        // Catches the functions of one number, such as ABS, CHR$ and SPACE$. Compute reads args[0]
        // for them without looking at the count again.
        return CountIn(count, 1, 1, name, u" needs one argument");
    }
}

// ExpectNumber and ExpectString with the test in line (they only raise the error).
inline bool IsNumberArg(const Value& v) { return v.type != ValueString || ExpectNumber(v); }
inline bool IsStringArg(const Value& v) { return v.type == ValueString || ExpectString(v); }

// The kinds of arguments whose number is right, in order.
bool CheckArgumentKinds(BuiltinId id, const Value* args, int64_t count) {
    switch (id) {
    case BuiltinId::Pi: case BuiltinId::Date: case BuiltinId::Time: case BuiltinId::Timer:
    case BuiltinId::Inkey: case BuiltinId::Pos: case BuiltinId::Rnd: case BuiltinId::Instr:
    case BuiltinId::Tab:
        // Nothing to test for most of these. INSTR is here because the kinds it wants depend on
        // which of its forms is called, so Instr and NumberFromViews test them.
        return true;
    case BuiltinId::Max:
    case BuiltinId::Min:
        for (int64_t i = 0; i < count; ++i)
            if (!IsNumberArg(args[i]))
                return false;
        return true;
    case BuiltinId::Len: case BuiltinId::Ucase: case BuiltinId::Lcase: case BuiltinId::Val:
    case BuiltinId::Asc:
        return IsStringArg(args[0]);
    case BuiltinId::Left: case BuiltinId::Right: case BuiltinId::Byte:
        return IsStringArg(args[0]) && IsNumberArg(args[1]);
    case BuiltinId::Mid: return CheckKinds(args, count, "snn");
    // The second argument may be a number (a character code) or a string (its first character is
    // used), so Compute tells them apart.
    case BuiltinId::StringFn: return IsNumberArg(args[0]);
    case BuiltinId::Bit: case BuiltinId::Atan2:
        return IsNumberArg(args[0]) && IsNumberArg(args[1]);
    case BuiltinId::Choice: return IsNumberArg(args[0]);
    case BuiltinId::Field: return CheckKinds(args, count, "snss");
    case BuiltinId::Base: return CheckKinds(args, count, "nnn");
    case BuiltinId::Trim: return CheckKinds(args, count, "ss*");
    case BuiltinId::Datetime: return CheckKinds(args, count, "n");
    case BuiltinId::Epoch: case BuiltinId::Day: return CheckKinds(args, count, "s");
    case BuiltinId::Str: return CheckKinds(args, count, "nnns");
    // The optional width is checked later, by PadToWidth.
    case BuiltinId::Hex: case BuiltinId::Bin: case BuiltinId::Oct: return IsNumberArg(args[0]);
    case BuiltinId::Format: return CheckKinds(args, count, "ns");
    default: return IsNumberArg(args[0]);
    }
}

// The names this library serves; the others have handlers of their own.
bool ServedHere(BuiltinId id) {
    // TAB is listed although it has no result here: that way CheckCount can answer with the
    // message about PRINT instead of the general one.
    switch (id) {
    case BuiltinId::Byte: case BuiltinId::Bit: case BuiltinId::Choice: case BuiltinId::Field:
    case BuiltinId::Acos: case BuiltinId::Asin: case BuiltinId::Atan2: case BuiltinId::Oct:
    case BuiltinId::Base: case BuiltinId::Trim: case BuiltinId::Datetime: case BuiltinId::Epoch:
    case BuiltinId::Day: case BuiltinId::Pos: case BuiltinId::Tab: case BuiltinId::Format:
    case BuiltinId::Abs: case BuiltinId::Int: case BuiltinId::Fix: case BuiltinId::Cint:
    case BuiltinId::Sgn: case BuiltinId::Sqr: case BuiltinId::Sin: case BuiltinId::Cos:
    case BuiltinId::Tan: case BuiltinId::Atn: case BuiltinId::Exp: case BuiltinId::Log:
    case BuiltinId::Rnd: case BuiltinId::Pi: case BuiltinId::Max: case BuiltinId::Min:
    case BuiltinId::Rad: case BuiltinId::Deg: case BuiltinId::Len: case BuiltinId::Left:
    case BuiltinId::Right: case BuiltinId::Mid: case BuiltinId::Ucase: case BuiltinId::Lcase:
    case BuiltinId::Str: case BuiltinId::Val: case BuiltinId::Chr: case BuiltinId::Asc:
    case BuiltinId::Instr: case BuiltinId::Space: case BuiltinId::StringFn: case BuiltinId::Hex:
    case BuiltinId::Bin: case BuiltinId::Date: case BuiltinId::Time: case BuiltinId::Timer:
    case BuiltinId::Inkey:
        return true;
    default:
        return false;
    }
}

bool OutOfBounds() {
    RaiseError(u"Number out of bounds");
    return false;
}

// HEX$ and BIN$: the digits of the 64-bit pattern, no leading zeros.
Text UnsignedDigits(uint64_t n, unsigned shift) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    // One digit covers shift bits: 4 for HEX$ (mask 15), 1 for BIN$ (mask 1).
    const uint64_t mask = (uint64_t(1) << shift) - 1;
    Text out;
    // The lowest digit comes first, so each one is put in front. 26 with shift 4 gives A, then 1,
    // hence "1A". Testing n at the end of the loop makes zero come out as "0" rather than as an
    // empty text.
    do {
        out.insert(out.begin(), digits[n & mask]);
        n >>= shift;
    } while (n);
    return out;
}

// Fills digits with zeros on the left up to the optional second argument: "1A" with width 4
// becomes "001A". A width below the present length, negative ones included, changes nothing, so
// digits are never cut off. False means an error was raised.
bool PadToWidth(std::u16string_view name, const Value* args, int64_t count, Text& digits) {
    if (count < 2)
        return true;
    if (!ExpectNumber(args[1]))
        return false;
    const int64_t w = Whole(args[1]);
    // Tested before the insert, so that a huge width ends in an error message and not in a huge
    // allocation.
    if (!BuiltSizeAllowed(name, w))
        return false;
    if (w > int64_t(digits.size()))
        digits.insert(0, size_t(w - int64_t(digits.size())), u'0');
    return true;
}

// The size argument of INSTR's regular-expression form gets the match length.
void StoreMatchLength(const Value& size, int64_t length) {
    VarRef v = FindRefAt(size.refScope, size.refName, true);
    if (!v) {
        // An element that can't be found is left alone, since inserting its key as a plain
        // variable would not create an array.
        if (IsElementKey(size.refName))
            return;
        bool isString = false, isInteger = false;
        TypeFromName(size.refName, isString, isInteger);
        // A plain variable not met before is created in Scopes[0], with the kind its name asks
        // for, before the length is assigned to it.
        Variable& created = Scopes[0].variables.Insert(size.refName);
        created.isString = isString;
        created.isInteger = isInteger;
        v = &created;
    }
    Value x;
    InitValue(x, double(length));
    AssignVariable(v, x);
}

// Takes the number field whatever the kind, so an integer argument is seen through its float form.
// A view has no reference to a variable, which is why INSTR's pattern form can't work on views.
ArgumentView ViewOf(const Value& v) {
    return ArgumentView{v.type == ValueString, v.number, v.text};
}

// The functions of TakesArgumentViews, from arguments as views.
bool ComputeOnViews(BuiltinId id, const ArgumentView* args, int64_t count, Value& out);

bool Instr(const Value* args, int64_t count, Value& out) {
    // Three arguments are ambiguous and the first one decides: INSTR(2, "abc", "b") has a start
    // and searches plainly, INSTR("abc", "b+", n) is the pattern form. Four arguments are the
    // pattern form with a start.
    const bool regex = count == 4 || (count == 3 && args[0].IsString());
    if (!regex) {
        ArgumentView views[3];
        for (int64_t i = 0; i < count; ++i)
            views[i] = ViewOf(args[i]);
        return ComputeOnViews(BuiltinId::Instr, views, count, out);
    }
    // Steps over the start when there is one, so that text[0], text[1] and text[2] are the
    // searched text, the pattern and the size variable in both layouts.
    const Value* text = count == 4 ? &args[1] : &args[0];
    int64_t start = 1;
    if (count == 4 && !ExpectNumber(args[0]))
        return false;
    if (!ExpectString(text[0]) || !ExpectString(text[1]))
        return false;
    const Value& size = text[2];
    // ReadInstrArguments fills refName only for a plain variable or array element. An empty name
    // means an expression or a whole array, which has no place to store the length.
    if (size.refName.empty()) {
        RaiseError(u"INSTR: the size must be a variable (it gets the length of the match)");
        return false;
    }
    if (count == 4)
        start = Whole(args[0]);
    if (start < 1)
        start = 1;
    int64_t length = 0;
    const int64_t pos = RegexFind(text[0].text, text[1].text, start, length);
    // RegexFind's errors show in ErrorPending, not in its return value. Leaving here keeps a
    // failed search from overwriting the caller's size variable.
    if (ErrorPending)
        return false;
    StoreMatchLength(size, length);
    if (ErrorPending)
        return false;
    InitValue(out, double(pos));
    return true;
}

bool Trim(const Value* args, int64_t count, Value& out) {
    // Without further arguments, spaces are trimmed from the left side.
    Text chars = count >= 2 ? args[1].text : Text(u" ");
    char16_t where = u'L';
    if (count >= 3) {
        if (!args[2].IsString()) {
            RaiseError(u"TRIM$: where must be \"L\", \"R\" or \"B\"");
            return false;
        }
        // Just the first letter after the spaces counts, in either case, so " right" means R. An
        // empty or blank text becomes a zero character and is refused below.
        const std::u16string_view w = TrimSpaces(args[2].text);
        where = w.empty() ? u'\0' : UpperAscii(w[0]);
        if (where != u'L' && where != u'R' && where != u'B') {
            RaiseError(u"TRIM$: where must be L, R or B");
            return false;
        }
    }
    const char16_t whereText[2] = {where, 0};
    StringValue(out, TrimCharacters(args[0].text, chars, whereText));
    return true;
}

// The moment of DATETIME$, EPOCH and DAY$: NOW, a number of seconds or a date text.
bool MomentOf(const Value* args, int64_t count, int64_t& t) {
    if (count == 0) {
        t = SimulatedNow();
        return true;
    }
    // CheckArgumentKinds lets only a number through for DATETIME$ and only a string for EPOCH and
    // DAY$, so the kind is enough to choose the branch.
    if (args[0].IsNumber()) {
        t = Whole(args[0]);
        if (!IsDateTimeInRange(t)) {
            RaiseError(u"Number out of bounds");
            return false;
        }
        return true;
    }
    t = ParseDateTime(args[0].text);
    // A negative result is how ParseDateTime reports a text it can't read.
    if (t < 0) {
        RaiseError(u"Invalid date");
        return false;
    }
    return true;
}

// With OPTION ANGLE DEGREES, 90 becomes 90 * pi / 180, about 1.5708; otherwise the value is
// already in radians and passes unchanged. AngleOut is the reverse, for the inverse functions.
double AngleIn(double x) { return OptionAngleDegrees ? x * kPi / 180 : x; }
double AngleOut(double radians) { return OptionAngleDegrees ? radians * 180 / kPi : radians; }

// The functions that make a number from one number.
bool OfOneNumber(BuiltinId id) {
    switch (id) {
    case BuiltinId::Abs: case BuiltinId::Int: case BuiltinId::Fix: case BuiltinId::Cint:
    case BuiltinId::Sgn: case BuiltinId::Sqr: case BuiltinId::Sin: case BuiltinId::Cos:
    case BuiltinId::Tan: case BuiltinId::Atn: case BuiltinId::Acos: case BuiltinId::Asin:
    case BuiltinId::Exp: case BuiltinId::Log: case BuiltinId::Rad: case BuiltinId::Deg:
        return true;
    default:
        return false;
    }
}

// The functions of OfOneNumber: false after an error.
bool NumberOfNumber(BuiltinId id, double x, double& out) {
    switch (id) {
    case BuiltinId::Abs: out = std::fabs(x); return true;
    // "+ 0.0" turns a negative zero (FIX(-0.5)) into a plain one.
    case BuiltinId::Int: out = std::floor(x) + 0.0; return true;
    case BuiltinId::Fix: out = std::trunc(x) + 0.0; return true;
    // Halves go away from zero here, unlike in Whole: CINT(2.5) is 3 and CINT(-2.5) is -3, while a
    // size argument of 2.5 counts as 2.
    case BuiltinId::Cint: out = std::round(x) + 0.0; return true;
    case BuiltinId::Sgn: out = x > 0 ? 1 : x < 0 ? -1 : 0; return true;
    case BuiltinId::Sqr:
        // A NaN is not less than zero, so it passes this test and comes out as NaN without an
        // error.
        if (x < 0)
            return OutOfBounds();
        out = std::sqrt(x);
        return true;
    // OPTION ANGLE DEGREES: SIN, COS and TAN take degrees, the inverses give degrees.
    case BuiltinId::Sin: out = std::sin(AngleIn(x)); return true;
    case BuiltinId::Cos: out = std::cos(AngleIn(x)); return true;
    case BuiltinId::Tan: out = std::tan(AngleIn(x)); return true;
    case BuiltinId::Atn: out = AngleOut(std::atan(x)); return true;
    case BuiltinId::Acos:
    case BuiltinId::Asin:
        if (x < -1 || x > 1)
            return OutOfBounds();
        out = AngleOut(id == BuiltinId::Acos ? std::acos(x) : std::asin(x));
        return true;
    case BuiltinId::Exp: out = std::exp(x); return true;
    case BuiltinId::Log:
        // Zero is refused along with the negatives, so LOG gives an error and not minus infinity.
        if (x <= 0)
            return OutOfBounds();
        out = std::log(x);
        return true;
    case BuiltinId::Rad: out = x * kPi / 180; return true;
    case BuiltinId::Deg: out = x * 180 / kPi; return true;
    default:
        return false;
    }
}

// The exact path for integer arguments. False is no error and raises nothing: it tells the caller
// to use NumberOfNumber on the float, as for SQR or SIN, which have no integer form.
bool IntegerOfInteger(BuiltinId id, int64_t x, int64_t& out) {
    switch (id) {
    case BuiltinId::Abs:
        // The most negative integer has no positive counterpart in 64 bits, so negating it would
        // overflow. The float path takes over and gives 9223372036854775808.
        if (x == std::numeric_limits<int64_t>::min())
            return false;
        out = x < 0 ? -x : x;
        return true;
    case BuiltinId::Int: case BuiltinId::Fix: case BuiltinId::Cint: out = x; return true;
    case BuiltinId::Sgn: out = x > 0 ? 1 : x < 0 ? -1 : 0; return true;
    default:
        return false;
    }
}

// The functions that make a number from at most two numbers, or none, whatever their
// kinds (RND reads no argument at all).
bool OfFewNumbers(BuiltinId id) {
    return id == BuiltinId::Atan2 || id == BuiltinId::Pi || id == BuiltinId::Rnd;
}

// The functions of OfFewNumbers, with their arguments' numbers in x.
double NumberOfFewNumbers(BuiltinId id, const double* x) {
    switch (id) {
    case BuiltinId::Atan2: return AngleOut(std::atan2(x[0], x[1]));
    case BuiltinId::Pi: return kPi;
    // The draw runs from 0 to 2147483646, so dividing by 2147483647 gives 0 or more and stays
    // below 1.
    default: return double(NextRandomInteger()) / 2147483647.0; // RND
    }
}

// Expects the count and the kinds to be checked already, since it indexes args freely. The
// functions of one number come first, then those of at most two, and the switch handles the rest.
// False means that an error was raised and out holds no result.
bool Compute(BuiltinId id, std::u16string_view name, const Value* args, int64_t count, Value& out) {
    const double x = count > 0 ? args[0].number : 0;
    if (OfOneNumber(id)) {
        int64_t n;
        // An integer stays an integer where the function allows it, so ABS of a value above 2^53
        // loses no digits.
        if (args[0].type == ValueInteger && IntegerOfInteger(id, args[0].integer, n)) {
            IntegerValue(out, n);
            return true;
        }
        double y;
        if (!NumberOfNumber(id, x, y))
            return false;
        InitValue(out, y);
        return true;
    }
    if (OfFewNumbers(id)) {
        const double numbers[2] = {x, count > 1 ? args[1].number : 0};
        InitValue(out, NumberOfFewNumbers(id, numbers));
        return true;
    }
    switch (id) {
    case BuiltinId::Max:
    case BuiltinId::Min: {
        // The best argument: the first, replaced by each later one strictly larger
        // (smaller); two integers compare exactly, any other pair as floats. It is given
        // back as an integer, exact however large, when every argument is an integer.
        const bool max = id == BuiltinId::Max;
        bool integers = args[0].type == ValueInteger;
        int64_t best = 0;
        for (int64_t i = 1; i < count; ++i) {
            const Value& y = args[i];
            const Value& b = args[best];
            // The flag stays false from the first float on, and from there the number fields are
            // compared. MAX(3, 2.5, 7) picks 7 and returns it as a float.
            integers = integers && y.type == ValueInteger;
            const bool better = integers ? (max ? y.integer > b.integer : y.integer < b.integer)
                                         : (max ? y.number > b.number : y.number < b.number);
            if (better)
                best = i;
        }
        if (integers)
            IntegerValue(out, args[best].integer);
        else
            InitValue(out, args[best].number);
        return true;
    }
    case BuiltinId::Bit: {
        const int64_t p = Whole(args[1]);
        if (p < 0 || p > 63)
            return OutOfBounds();
        // The shift works on the unsigned pattern, so negative values have well-defined bits:
        // BIT(-1, 63) is 1. For BIT(5, 2), 5 is 101 in binary, and shifting by 2 leaves 1.
        InitValue(out, double((uint64_t(Whole(args[0])) >> p) & 1));
        return true;
    }
    case BuiltinId::Choice: {
        // Both alternatives were evaluated before this point; the choice merely selects a value.
        // Kind, number, integer and text are copied but no variable reference, so the result is a
        // plain value.
        const Value& chosen = x != 0 ? args[1] : args[2];
        out.type = chosen.type;
        out.number = chosen.number;
        out.integer = chosen.integer;
        out.text = chosen.text;
        return true;
    }
    case BuiltinId::Len:
    case BuiltinId::Val:
    case BuiltinId::Asc:
    case BuiltinId::Left:
    case BuiltinId::Right:
    case BuiltinId::Mid: {
        // Three slots are enough, as MID$ takes at most three arguments and the others fewer. The
        // loop's second bound keeps the writes inside the array.
        ArgumentView views[3];
        for (int64_t i = 0; i < count && i < 3; ++i)
            views[i] = ViewOf(args[i]);
        return ComputeOnViews(id, views, count, out);
    }
    case BuiltinId::Ucase: StringValue(out, UpperText(args[0].text)); return true;
    case BuiltinId::Lcase: StringValue(out, LowerText(args[0].text)); return true;
    case BuiltinId::Instr: return Instr(args, count, out);
    case BuiltinId::Chr: {
        // The range is tested before rounding: 254.6 is accepted and becomes 255, while 255.4 and
        // -0.3 are refused.
        if (x < 0 || x > 255)
            return OutOfBounds();
        const char16_t c = char16_t(RoundHalfEvenToInt64(x));
        StringValue(out, std::u16string_view(&c, 1));
        return true;
    }
    case BuiltinId::Space: {
        // A negative count gives an empty string, not an error. It has to be raised to 0 before
        // the cast to size_t, which would turn it into an enormous length.
        int64_t n = Whole(args[0]);
        if (n < 0)
            n = 0;
        if (!BuiltSizeAllowed(name, n))
            return false;
        MoveStringValue(out, Text(size_t(n), u' '));
        return true;
    }
    case BuiltinId::StringFn: {
        const int64_t n = Whole(args[0]);
        char16_t c = 0;
        if (args[1].IsNumber()) {
            // A code keeps its low 16 bits: 65601 is 65536 + 65 and gives the character 65, "A".
            c = char16_t(uint64_t(Whole(args[1])) & 0xFFFF);
        } else if (!args[1].text.empty()) {
            c = args[1].text[0];
        } else {
            StringValue(out, u"");
            return true;
        }
        // Zero and negative counts give an empty string, and later lines can convert n to an
        // unsigned size.
        if (n < 1) {
            StringValue(out, u"");
            return true;
        }
        if (!BuiltSizeAllowed(name, n))
            return false;
        MoveStringValue(out, Text(size_t(n), c));
        return true;
    }
    case BuiltinId::Byte: {
        const int64_t p = Whole(args[1]);
        // Positions count from 1, so BYTE("AB", 2) reads index 1 and gives 66. Position 0 and
        // anything past the end are errors, and so is every position in an empty string.
        if (p < 1 || p > int64_t(args[0].text.size())) {
            RaiseError(u"BYTE: byte " + DecimalText(p) + u" is outside the string");
            return false;
        }
        InitValue(out, double(args[0].text[size_t(p - 1)]));
        return true;
    }
    case BuiltinId::Hex:
    case BuiltinId::Bin:
    case BuiltinId::Oct: {
        // HEX$ and BIN$ show the 64-bit pattern, so HEX$(-1) is sixteen F digits. OCT$ passes the
        // signed value to IntegerToBase with width 0 and leaves the padding to PadToWidth, as the
        // other two do.
        const int64_t n = Whole(args[0]);
        Text digits = id == BuiltinId::Hex   ? UnsignedDigits(uint64_t(n), 4)
                      : id == BuiltinId::Bin ? UnsignedDigits(uint64_t(n), 1)
                                             : IntegerToBase(n, 8, 0);
        if (!PadToWidth(name, args, count, digits))
            return false;
        MoveStringValue(out, std::move(digits));
        return true;
    }
    case BuiltinId::Str: {
        if (count == 1) {
            // The whole Value is handed over, not just x, so an integer can be written from its
            // exact form.
            StringValue(out, FormatNumberValue(args[0]));
            return true;
        }
        const int64_t m = Whole(args[1]);
        const int64_t n = count >= 3 ? Whole(args[2]) : 0;
        // Either sign asks for that many characters; a count is held to just past the
        // limit before its sign goes (the most negative count has no positive twin).
        const auto size = [](int64_t v) { return std::abs(std::max(v, -kMaxBuiltStringLength - 1)); };
        // With the limit of 1000000 that the message names, a field of -20 counts as 20, and the
        // most negative integer is first raised to -1000001, which becomes 1000001 and is refused.
        if (!BuiltSizeAllowed(name, size(m)) || !BuiltSizeAllowed(name, size(n)))
            return false;
        const std::u16string_view pad = count == 4 ? std::u16string_view(args[3].text) : u" ";
        // A missing third argument also leaves n at 0. The flag passed to FormatNumberField tells
        // STR$(2.5, 6) from STR$(2.5, 6, 0).
        if (args[0].IsInteger() && n >= 0) // the exponent form (n < 0) goes by the float
            MoveStringValue(out, FormatIntegerField(args[0].integer, m, pad, n));
        else
            MoveStringValue(out, FormatNumberField(x, m, n, count >= 3 ? 1 : 0, pad));
        return true;
    }
    case BuiltinId::Format: {
        const std::u16string_view pattern = count == 2 ? std::u16string_view(args[1].text) : u"%g";
        // The pattern can ask for a wide field by itself, so its width is measured before anything
        // is formatted.
        if (!BuiltSizeAllowed(name, PatternFieldWidth(pattern)))
            return false;
        // Points to the exact integer when there is one, and is null for a float; x alone could
        // have lost the low digits of a large integer.
        const int64_t* integer = args[0].IsInteger() ? &args[0].integer : nullptr;
        MoveStringValue(out, FormatWithPattern(x, pattern, integer));
        return true;
    }
    case BuiltinId::Base: {
        const int64_t base = Whole(args[0]);
        if (base < 2 || base > 36) {
            RaiseError(u"BASE$: the base must be 2 to 36");
            return false;
        }
        const int64_t width = count == 3 ? Whole(args[2]) : 0;
        if (!BuiltSizeAllowed(name, width))
            return false;
        MoveStringValue(out, IntegerToBase(Whole(args[1]), base, width));
        return true;
    }
    case BuiltinId::Field:
        // Without a fourth argument, an empty text is passed in its place.
        MoveStringValue(out, ExtractField(args[0].text, Whole(args[1]), args[2].text,
                                          count == 4 ? std::u16string_view(args[3].text) : u""));
        return true;
    case BuiltinId::Trim: return Trim(args, count, out);
    // The position counts from 1: with five characters waiting in the output, the next one goes to
    // 6.
    case BuiltinId::Pos: InitValue(out, double(PendingConsoleOutput.size() + 1)); return true;
    // Milliseconds since TimerBase, so moving TimerBase restarts the count.
    case BuiltinId::Timer: InitValue(out, double(NowMs()) - double(TimerBase)); return true;
    case BuiltinId::Inkey:
        // Takes one waiting character per call and doesn't wait: an empty buffer gives an empty
        // string at once.
        if (KeyBuffer.empty()) {
            StringValue(out, u"");
        } else {
            // The view points into KeyBuffer, so the result must be made before the character is
            // erased.
            StringValue(out, std::u16string_view(KeyBuffer).substr(0, 1));
            KeyBuffer.erase(0, 1);
        }
        return true;
    case BuiltinId::Date: StringValue(out, FormatClockDate(SimulatedNow())); return true;
    case BuiltinId::Time: StringValue(out, FormatClockTime(SimulatedNow())); return true;
    case BuiltinId::Datetime:
    case BuiltinId::Epoch:
    case BuiltinId::Day: {
        int64_t t = 0;
        if (!MomentOf(args, count, t))
            return false;
        if (id == BuiltinId::Datetime)
            StringValue(out, FormatClockDateTime(t));
        else if (id == BuiltinId::Epoch)
            InitValue(out, double(t));
        else {
            // Indexed directly by WeekdayOf, so the order must stay as it is, with Sunday at 0.
            static const char16_t* const days[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                   u"Thursday", u"Friday", u"Saturday"};
            StringValue(out, days[WeekdayOf(t)]);
        }
        return true;
    }
    default:
        RaiseError(u"That " + Text(name) + u" function is not simulated yet");
        return false;
    }
}

// Made once and kept for the life of the program. LeadingDecimalNumber needs it so that the point
// stays the decimal separator whatever locale the process has set.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

// Tests the upper limit alone. Zero and negative sizes pass, so each caller has to give those a
// meaning before building a text. Call it before allocating; false means the error is already
// raised.
bool BuiltSizeAllowed(std::u16string_view name, int64_t size) {
    if (size <= kMaxBuiltStringLength)
        return true;
    RaiseError(Text(name) + u": the size must not exceed 1000000 characters");
    return false;
}

// Looks the name up and goes on to the overload below. A caller that already holds the
// BuiltinFunction can use that one directly and save the search.
void EvaluateBuiltinFunction(std::u16string_view name, const Value* args, int64_t count,
                             Value& result) {
    const BuiltinFunction* f = FindBuiltinFunction(name);
    if (!f) {
        RaiseError(u"That " + Text(name) + u" function is not simulated yet");
        return;
    }
    EvaluateBuiltinFunction(*f, name, args, count, result);
}

void EvaluateBuiltinFunction(const BuiltinFunction& f, std::u16string_view name, const Value* args,
                             int64_t count, Value& result) {
    if (!ServedHere(f.id)) {
        RaiseError(u"That " + Text(name) + u" function is not simulated yet");
        return;
    }
    // The count must come first: CheckArgumentKinds reads args[0] and args[1] without testing that
    // they exist.
    if (!CheckCount(f.id, name, count) || !CheckArgumentKinds(f.id, args, count))
        return;
    // Every failure is raised before the result is touched.
    Compute(f.id, name, args, count, result);
}

namespace {

// LEN, VAL, ASC and INSTR of two or three arguments; false after an error (INSTR checks
// its own kinds, the others' are checked before). VAL gives a float here (see ValInteger).
bool NumberFromViews(BuiltinId id, const ArgumentView* args, int64_t count, double& out) {
    switch (id) {
    case BuiltinId::Len: out = double(args[0].text.size()); return true;
    case BuiltinId::Val: out = ValOfText(args[0].text); return true;
    // An empty string gives 0 instead of an error.
    case BuiltinId::Asc: out = args[0].text.empty() ? 0 : double(args[0].text[0]); return true;
    case BuiltinId::Instr: {
        // INSTR( [start,] text$, find$ ): the kinds here, the pattern form has its own.
        const ArgumentView* text = count == 3 ? &args[1] : &args[0];
        if (count == 3 && args[0].isString) {
            RaiseError(u"Expected a number");
            return false;
        }
        if (!text[0].isString || !text[1].isString) {
            RaiseError(u"Expected a string");
            return false;
        }
        int64_t start = count == 3 ? RoundHalfEvenToInt64(args[0].number) : 1;
        if (start < 1)
            start = 1;
        const std::u16string_view s = text[0].text, find = text[1].text;
        int64_t pos = 0;
        // The start counts from 1 and find from 0. INSTR(3, "banana", "an") searches from index 2,
        // finds index 3 and returns 4. An empty text, an empty search text or a start past the end
        // gives 0.
        if (!s.empty() && !find.empty() && start <= int64_t(s.size())) {
            const size_t at = s.find(find, size_t(start - 1));
            pos = at == std::u16string_view::npos ? 0 : int64_t(at) + 1;
        }
        out = double(pos);
        return true;
    }
    default:
        return false;
    }
}

// VAL of a text in the &H, &B or &O form: true with its integer.
inline bool ValInteger(BuiltinId id, const ArgumentView* args, int64_t count, int64_t& n) {
    // IntegerOnViews calls this without checking kinds, hence the tests of count and isString.
    // False is no error: the caller goes on to the float result.
    return id == BuiltinId::Val && count == 1 && args[0].isString && ValIntegerOfText(args[0].text, n);
}

// LEFT$, RIGHT$ and MID$ (their kinds checked before): a part of the first argument's
// text; false after an error.
bool TextFromViews(BuiltinId id, const ArgumentView* args, int64_t count, std::u16string_view& out) {
    // The result is a view of these characters and not a copy, so it is valid no longer than the
    // first argument's text.
    const std::u16string_view s = args[0].text;
    if (id == BuiltinId::Mid) {
        const int64_t p = RoundHalfEvenToInt64(args[1].number);
        // A position below 1 is an error, while one past the end gives an empty string.
        if (p < 1)
            return OutOfBounds();
        const int64_t n = count == 3 ? RoundHalfEvenToInt64(args[2].number) : int64_t(s.size());
        // MID$("HELLO", 2, 3) takes three characters from index 1, "ELL". A length reaching past
        // the end is clipped by substr, but a start beyond the end would make substr throw, so
        // that case is taken out first. A negative length gives an empty string.
        out = p > int64_t(s.size()) || n < 0 ? std::u16string_view() : s.substr(size_t(p - 1), size_t(n));
        return true;
    }
    int64_t n = RoundHalfEvenToInt64(args[1].number);
    if (n < 0)
        n = 0;
    // The count must not exceed the size, or the subtraction for RIGHT$ would wrap around.
    // RIGHT$("HELLO", 2) starts at 5 - 2 = 3 and gives "LO".
    if (n > int64_t(s.size()))
        n = int64_t(s.size());
    out = id == BuiltinId::Left ? s.substr(0, size_t(n)) : s.substr(s.size() - size_t(n));
    return true;
}

bool TextResult(BuiltinId id) {
    return id == BuiltinId::Left || id == BuiltinId::Right || id == BuiltinId::Mid;
}

// Tries the three result kinds in turn: a text part, an exact integer from VAL, then a float. The
// out value is set after the helper has succeeded, so an error leaves it untouched.
bool ComputeOnViews(BuiltinId id, const ArgumentView* args, int64_t count, Value& out) {
    if (TextResult(id)) {
        std::u16string_view text;
        if (!TextFromViews(id, args, count, text))
            return false;
        StringValue(out, text);
        return true;
    }
    int64_t n;
    // Has to come before the float path, which would also accept &H7FFFFFFFFFFFFFFF but round it.
    if (ValInteger(id, args, count, n)) {
        IntegerValue(out, n);
        return true;
    }
    double x;
    if (!NumberFromViews(id, args, count, x))
        return false;
    InitValue(out, x);
    return true;
}

// The kinds of LEN, VAL, ASC, LEFT$, RIGHT$ and MID$, a text and then numbers (INSTR
// checks its own).
bool CheckViewKinds(BuiltinId id, const ArgumentView* args, int64_t count) {
    // INSTR is let through because its arguments may start with either a number or a text;
    // NumberFromViews sorts that out.
    if (id == BuiltinId::Instr || count < 1)
        return true;
    if (!args[0].isString) {
        RaiseError(u"Expected a string");
        return false;
    }
    for (int64_t i = 1; i < count; ++i) {
        if (args[i].isString) {
            RaiseError(u"Expected a number");
            return false;
        }
    }
    return true;
}

} // namespace

// INSTR qualifies with two arguments alone. With three, the first may turn out to be a string,
// which makes it the pattern form and calls for a variable reference.
bool TakesArgumentViews(const BuiltinFunction& f, int64_t count) {
    switch (f.id) {
    case BuiltinId::Len: case BuiltinId::Val: case BuiltinId::Asc: case BuiltinId::Left:
    case BuiltinId::Right: case BuiltinId::Mid:
        return true;
    case BuiltinId::Instr:
        return count == 2; // never the pattern form
    default:
        return false;
    }
}

// After an error the result keeps its former value, so callers must look at the error state and
// not at the result.
void EvaluateBuiltinOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                            Value& result) {
    if (CheckViewKinds(f.id, args, count))
        ComputeOnViews(f.id, args, count, result);
}

bool GivesTextOnViews(const BuiltinFunction& f) { return TextResult(f.id); }

// Tells which arguments to supply as text: both for INSTR in its two-argument form, the first for
// the others.
bool TextArgumentOnViews(const BuiltinFunction& f, int64_t i) {
    return i == 0 || (i == 1 && f.id == BuiltinId::Instr);
}

// Gives the float result alone. For VAL, ask IntegerOnViews first, or a large &H value loses its
// low digits. False means an error was raised.
bool NumberOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count, double& result) {
    return CheckViewKinds(f.id, args, count) && NumberFromViews(f.id, args, count, result);
}

// Says that an integer is possible, not certain: VAL("&HFF") gives one, VAL("12") gives a float.
// IntegerOnViews decides from the text.
bool MayGiveIntegerOnViews(const BuiltinFunction& f) { return f.id == BuiltinId::Val; }

// False raises no error and just means there is no integer form; NumberOnViews then gives the
// result and reports wrong kinds.
bool IntegerOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                    int64_t& result) {
    return ValInteger(f.id, args, count, result);
}

// The result points into the first argument's text, so it must be used or copied before that text
// changes or goes away.
bool TextOnViews(const BuiltinFunction& f, const ArgumentView* args, int64_t count,
                 std::u16string_view& result) {
    return CheckViewKinds(f.id, args, count) && TextFromViews(f.id, args, count, result);
}

bool IsNumberOfNumber(const BuiltinFunction& f) { return OfOneNumber(f.id); }

// False comes with an error already raised, as for SQR(-1).
bool EvaluateNumberOfNumber(const BuiltinFunction& f, double x, double& result) {
    return NumberOfNumber(f.id, x, result);
}

// False here raises no error, unlike in EvaluateNumberOfNumber: it asks the caller to repeat the
// call with the float, for instance for ABS of the most negative integer.
bool EvaluateIntegerOfInteger(const BuiltinFunction& f, int64_t x, int64_t& result) {
    return IntegerOfInteger(f.id, x, result);
}

bool IsNumberOfNumbers(const BuiltinFunction& f, int64_t count) {
    return OfFewNumbers(f.id) && count <= 2;
}

// For ATAN2, x must hold two numbers, the first being the y coordinate as in std::atan2. PI and
// RND don't read x, but each RND call advances the generator.
double EvaluateNumberOfNumbers(const BuiltinFunction& f, const double* x) {
    return NumberOfFewNumbers(f.id, x);
}

// Leaves out the tests of the id and of the argument count, so the caller must have made them for
// this call before; the kinds can differ from run to run and are checked each time.
void EvaluateRecordedBuiltin(const BuiltinFunction& f, std::u16string_view name, const Value* args,
                             int64_t count, Value& result) {
    if (CheckArgumentKinds(f.id, args, count))
        Compute(f.id, name, args, count, result);
}

namespace {

// 1 when the text between positions from and to (1-based, to exclusive) is blank.
bool BlankBetween(int64_t from, int64_t to) {
    // An empty range counts as blank, which is the usual case when nothing stands between the name
    // and the end of the argument.
    for (int64_t p = from; p < to; ++p)
        if (!IsBlankChar(StatementCharAt(p)))
            return false;
    return true;
}

} // namespace

// Starts after the opening bracket and moves the cursor past the closing one. Each argument is
// evaluated, and a plain variable or array element also gets its name and scope noted, which Instr
// needs for storing the match length. The return value is the number of arguments read; after an
// error it can be short, so ErrorPending must be tested.
int64_t ReadInstrArguments(std::vector<Value>& args) {
    if (AcceptToken(")"))
        return 0;
    int64_t count = 0;
    for (;;) {
        // The vector grows but is not shrunk, so its values can be reused between calls. Entries
        // from the returned count on may be left over from an earlier call.
        if (int64_t(args.size()) <= count)
            args.resize(size_t(count + 1));
        Value& arg = args[size_t(count)];
        SkipBlanks();
        // The name scan is a look ahead; the cursor returns here before the expression is
        // evaluated.
        const int64_t start = ParsePosition;
        int64_t nameStart = 0;
        const int64_t n = ScanIdentifier(nameStart);
        int64_t nameEnd = ParsePosition; // just after the name
        int64_t close = 0;               // the bracket closing NAME( ... ), 0 when none
        bool wholeArray = false;
        if (n > 0 && PeekNextCode() == u'(') {
            CountArguments(StatementText, ParsePosition, close);
            ++ParsePosition;
            // NAME( ) is a whole array only where that array exists, NAME is no FUNCTION
            // and the argument ends there; anything else is an expression (F$( ) + "x").
            if (close > 0 && PeekNextCode() == u')') {
                // Statement positions count from 1 and the character data from 0, hence the - 1.
                const std::u16string_view name(StatementText.data() + (nameStart - 1), size_t(n));
                int64_t level = 0;
                // Looks at what follows the closing bracket. Both branches below set the cursor
                // again, so this move needs no undoing.
                ParsePosition = close + 1;
                const char16_t after = PeekNextCode();
                wholeArray = (after == u',' || after == u')' || after == 0) &&
                             !FunctionNames.Find(name) && FindArrayDescriptor(name, level);
            }
        }
        if (wholeArray) {
            // NAME( ): a whole array, which can't take the match length (refused when used).
            StopExpressionRecording();
            ParsePosition = close + 1;
            InitValue(arg, 0);
            arg.refName.clear();
            arg.refScope = 0;
        } else {
            ParsePosition = start;
            EvaluateExpression(arg);
            // The entry may still hold the reference of an earlier call, which would let an
            // expression pass as a variable.
            arg.refName.clear();
            arg.refScope = 0;
            if (ErrorPending)
                return count;
            const int64_t end = ParsePosition;
            const char16_t next = PeekNextCode();
            if (n > 0 && (next == u',' || next == u')')) {
                const Text name = UpperText(
                    std::u16string_view(StatementText).substr(size_t(nameStart - 1), size_t(n)));
                // The argument is plain when nothing but blanks lies between the name, or its
                // closing bracket, and the end of the expression. "n" passes, while "n + 1" fails
                // because of the "+ 1" after the name.
                const bool plain = close > 0 ? BlankBetween(close + 1, end) : BlankBetween(nameEnd, end);
                // A function called without arguments looks just like a variable, so both kinds of
                // function names are excluded.
                if (plain && !FindBuiltinFunction(name) && !FunctionNames.Find(name)) {
                    // The LastElement values belong to the element just evaluated, so they are
                    // read before the next argument can change them.
                    arg.refName = close > 0 ? ElementKey(name, LastElementIndexCount,
                                                         LastElementIndex1, LastElementIndex2)
                                            : name;
                    // Arrays are looked up under their name followed by "()". A variable found in
                    // no scope gets scope 0, matching StoreMatchLength, which creates it in
                    // Scopes[0].
                    const int64_t level = FindVariableScope(close > 0 ? name + u"()" : name);
                    arg.refScope = level < 0 ? 0 : level;
                }
            }
            // A plain variable is recorded with its name. Array elements and expressions pass
            // null, since an element's key holds the indexes of this one run.
            RecordCallArgument(close == 0 && !arg.refName.empty() ? &arg.refName : nullptr);
        }
        ++count;
        if (AcceptToken(","))
            continue;
        if (!AcceptToken(")"))
            RaiseError(u"Expected )");
        return count;
    }
}

// Copies the longest decimal number at the start of the text into a plain buffer and converts
// that. Whatever follows is ignored, so "12.5E3xyz" gives 12500. Copying piece by piece also keeps
// strtod from accepting forms of its own, such as hexadecimal or "inf".
double LeadingDecimalNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    std::string buffer;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        buffer += char(text[i++]);
    size_t digits = 0;
    while (i < text.size() && IsDigitChar(text[i])) {
        buffer += char(text[i++]);
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        buffer += '.';
        ++i;
        while (i < text.size() && IsDigitChar(text[i])) {
            buffer += char(text[i++]);
            ++digits;
        }
    }
    // Covers an empty text, a text without a number, and a lone sign or point. Digits on either
    // side of the point are enough, so ".5" and "5." both count.
    if (digits == 0)
        return 0;
    // The exponent is copied only if a digit follows the letter and its optional sign; j looks
    // ahead for that. So "2E" and "2E+" both give 2.
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < text.size() && IsDigitChar(text[j])) {
            buffer += 'E';
            for (size_t k = i + 1; k < j; ++k)
                buffer += char(text[k]);
            while (j < text.size() && IsDigitChar(text[j]))
                buffer += char(text[j++]);
        }
    }
    return strtod_l(buffer.c_str(), nullptr, CLocale());
}

// Reads digits until a character that is no digit of this base and reports in used how many it
// took. "12" in base 2 stops at the 2, giving 1 with used 1.
uint64_t LeadingBasedDigits(std::u16string_view text, unsigned base, size_t& used) {
    uint64_t n = 0; // wrapping, as the 64-bit pattern the digits spell
    for (used = 0; used < text.size(); ++used) {
        const char16_t c = UpperAscii(text[used]);
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = unsigned(c - u'0');
        else if (c >= u'A' && c <= u'F')
            d = unsigned(c - u'A' + 10);
        else
            break;
        if (d >= base)
            break;
        // Unsigned arithmetic wraps without harm, so of too many hexadecimal digits the last
        // sixteen remain.
        n = n * base + d;
    }
    return n;
}

// Recognises &H, &B and &O in either case, after spaces are trimmed. &HFF gives 255, and sixteen F
// digits give -1, because the pattern is read as a signed integer. False means the text has
// another form, not that an error occurred.
bool ValIntegerOfText(std::u16string_view text, int64_t& n) {
    const std::u16string_view trimmed = TrimSpaces(text);
    if (trimmed.size() < 2 || trimmed[0] != u'&')
        return false;
    const char16_t kind = UpperAscii(trimmed[1]);
    const unsigned base = kind == u'H' ? 16 : kind == u'B' ? 2 : kind == u'O' ? 8 : 0;
    if (!base)
        return false;
    size_t used;
    // The digit count is not used: "&H1G" gives 1, and "&H" without digits gives 0 and still
    // counts as an integer.
    n = int64_t(LeadingBasedDigits(trimmed.substr(2), base, used));
    return true;
}

double ValOfText(std::u16string_view text) {
    int64_t n;
    if (ValIntegerOfText(text, n))
        return double(n);
    const std::u16string_view trimmed = TrimSpaces(text);
    // Nine characters are enough for the longest word tested, "+INFINITY", so a long text is not
    // converted as a whole. Without its sign, INFINITY is not recognised and ends up as 0 in
    // LeadingDecimalNumber.
    const Text upper = UpperText(trimmed.substr(0, 9));
    if (upper.rfind(u"+INFINITY", 0) == 0)
        return HUGE_VAL;
    if (upper.rfind(u"-INFINITY", 0) == 0)
        return -HUGE_VAL;
    if (upper.rfind(u"NAN", 0) == 0)
        return std::nan("");
    return LeadingDecimalNumber(trimmed);
}

int64_t NextRandomInteger() {
    // Both ends are included. The upper one must stay below the 2147483647 that RND divides by, or
    // RND could return 1.
    std::uniform_int_distribution<int64_t> range(0, 2147483646);
    return range(RandomEngine());
}

// The same seed repeats the same sequence of RND values, since all draws come from this one
// engine.
void SeedRandomGenerator(uint64_t seed) { RandomEngine().seed(seed); }

} // namespace tav
