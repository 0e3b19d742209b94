/*
 * Runs the statements that overwrite part of a variable, and reads and writes the flag bits kept
 * in FlagBits. A statement handler makes its text the parse text, then consumes it left to right:
 * target, position or flag number, = and value. A step that fails leaves an error pending, and the
 * handler returns there. CmdSubstringAssign writes its variable last, after the end of the
 * statement is checked, so a refused statement stores nothing in it.
 */
#include "language/assignment.h"

#include "core/parse_state.h"
#include "core/text.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/longstring.h"

#include <string>

namespace tav {

int64_t FlagBits = 0;

namespace {


bool Expect(std::string_view token, std::u16string_view message) {
    if (AcceptToken(token))
        return true;
    RaiseError(message);
    return false;
}

// Keeps the shift counts used on FlagBits within 0 to 63; C++ leaves a shift of a 64-bit value by
// any other count undefined.
bool ValidFlagNumber(int64_t n) {
    if (n >= 0 && n <= 63)
        return true;
    RaiseError(u"FLAG number must be 0 to 63");
    return false;
}

} // namespace

bool SpliceSubstring(std::u16string_view keyword, const Text& current, int64_t p, int64_t n,
                     const Text& text, Text& result) {
    if (n < 0)
        n = int64_t(text.size());
    if (p < 1 || p > int64_t(current.size()) + 1) {
        RaiseError(Text(keyword) + u": start " + DecimalText(p) + u" is outside the string");
        return false;
    }
    // With current HELLO, p = 2, n = 3 and text XY this gives H, then XY, then the O at resume =
    // 4: HXYO. With p one past the end, all of current stays and text is appended.
    result = current.substr(0, size_t(p - 1));
    result += text;
    const int64_t resume = p - 1 + n; // 0-based index of the first old character kept
    // A count that reaches past the end keeps no tail; append would throw for a start beyond the
    // string's length.
    if (resume < int64_t(current.size()))
        result.append(current, size_t(resume), Text::npos);
    return true;
}

// MID$(var$, p [, n]) = text$  |  BYTE(var$, p) = code  |  BIT(var, p) = value
void CmdSubstringAssign(std::u16string_view keyword, std::u16string_view text) {
    const Text word = UpperText(keyword);
    if (word == u"LMID") {
        CmdLongMidAssign(text);
        return;
    }
    SetStatementText(text);
    if (!Expect("(", u"Expected ("))
        return;
    // Noted before the target is parsed: evaluating the position, count or value may run a
    // FUNCTION that deletes variables, and RefreshVariableRef takes this place and the deletion
    // count to renew the reference before it is used.
    const int64_t targetStart = ParsePosition;
    const uint64_t deletions = EntryDeletionCount;
    VarRef target = ParseVariableRef();
    if (ErrorPending || !target)
        return;
    if (word == u"BIT" && target.IsString()) {
        RaiseError(u"BIT( ) = needs an integer variable");
        return;
    }
    if (word != u"BIT" && !target.IsString()) {
        RaiseError(word + u"( ) = needs a string variable");
        return;
    }
    if (!Expect(",", u"Expected ,"))
        return;
    const int64_t p = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return;
    // -1 stands for no count given, which SpliceSubstring replaces by the new text's length; a
    // negative count written in the program acts the same.
    int64_t n = -1;
    if (word == u"MID$" && AcceptToken(",")) {
        n = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return;
    }
    if (!Expect(")", u"Expected )") || !Expect("=", u"Expected ="))
        return;
    Value value;
    EvaluateExpression(value);
    if (ErrorPending)
        return;
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    target = RefreshVariableRef(target, targetStart, deletions);
    if (!target)
        return;

    if (word == u"MID$") {
        if (!ExpectString(value))
            return;
        Text result;
        if (!SpliceSubstring(word, Text(target.Str()), p, n, value.text, result))
            return;
        Value v;
        MoveStringValue(v, std::move(result));
        AssignVariable(target, v);
        return;
    }
    if (word == u"BYTE") {
        if (!ExpectNumber(value))
            return;
        if (p < 1 || p > int64_t(target.Str().size())) {
            RaiseError(u"BYTE: byte " + DecimalText(p) + u" is outside the string");
            return;
        }
        // The range is tested before rounding: 255.3 is refused although it would round to 255,
        // while 254.5 passes and is stored as 254.
        if (value.number < 0 || value.number > 255) {
            RaiseError(u"BYTE: the value must be 0 to 255");
            return;
        }
        Value v;
        StringValue(v, target.Str());
        v.text[size_t(p - 1)] = char16_t(RoundHalfEvenToInt64(value.number));
        AssignVariable(target, v);
        return;
    }
    // BIT
    if (!ExpectNumber(value))
        return;
    if (p < 0 || p > 63) {
        RaiseError(u"BIT: the bit must be 0 to 63");
        return;
    }
    // An integer variable's bits exactly; a float's number rounded to an integer first.
    uint64_t bits = uint64_t(target.IsInteger() ? target.Integer()
                                                : RoundHalfEvenToInt64(target.Number()));
    // Any nonzero value sets the bit: with 5 in the variable, BIT(v, 1) = 9 gives 7 and BIT(v, 2)
    // = 0 gives 1. The shifted one is unsigned so that bit 63 works like the others.
    if (value.number == 0)
        bits &= ~(uint64_t(1) << p);
    else
        bits |= uint64_t(1) << p;
    Value v;
    IntegerValue(v, int64_t(bits));
    AssignVariable(target, v);
}

// FLAG(n) = value  |  FLAGS = value
void CmdFlag(std::u16string_view keyword, std::u16string_view text) {
    SetStatementText(text);
    const bool single = EqualsNoCase(keyword, u"FLAG");
    int64_t n = 0;
    if (single) {
        if (!Expect("(", u"Use FLAG(n) = value"))
            return;
        n = RoundToInt64(EvaluateNumber());
        if (ErrorPending || !Expect(")", u"Expected )") || !ValidFlagNumber(n))
            return;
    }
    if (!Expect("=", u"Use FLAG(n) = value or FLAGS = value"))
        return;
    Value value;
    EvaluateExpression(value);
    if (ErrorPending || !ExpectNumber(value))
        return;
    if (single) {
        if (value.number == 0)
            FlagBits = int64_t(uint64_t(FlagBits) & ~(uint64_t(1) << n));
        else
            FlagBits = int64_t(uint64_t(FlagBits) | (uint64_t(1) << n));
    } else {
        FlagBits = IntegerOf(value); // an integer exactly
    }
    // The flags are already stored: trailing text is reported, but changes nothing.
    ExpectEndOfStatement();
}

// FLAG( n )
void FlagFunction(Value& result) {
    if (!Expect("(", u"Expected ("))
        return;
    const int64_t n = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !Expect(")", u"Expected )") || !ValidFlagNumber(n))
        return;
    // The unsigned shift brings bit n to the lowest place and the mask drops the rest: with
    // FlagBits at 10, FLAG(3) gives 1 and FLAG(2) gives 0.
    InitValue(result, double((uint64_t(FlagBits) >> n) & 1));
}

} // namespace tav
