/*
 * Moves numbers between BASIC statements and the simulated memory: an address is parsed at the
 * shared cursor, adjusted by an offset where the form has one, and read or written as
 * little-endian bytes. FuncPeek and CmdPoke take their widths from one word table and their
 * variable addresses from FuncVarAddr, so the two sides agree on both. Failures travel through
 * ErrorPending, not through the returned value: the address helpers answer 0 after an error, so a
 * caller tests the flag before using the address. FuncPeek starts with the cursor already placed,
 * while CmdPoke sets the statement text itself.
 */
#include "language/peek_poke.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "interpreter/variable_memory.h"
#include "interpreter/variables.h"
#include "core/host.h"
#include "hardware/stepper.h"

#include <cstring>

namespace tav {

namespace {

// The width also tells the callers whether the word is a typed form at all: 0 sends them on to VAR
// and the other words. INTEGER and FLOAT share 8, so a caller has to look at the word again to
// tell them apart.
int BytesOfWord(const Text &word) {
    if (word == u"BYTE")
        return 1;
    if (word == u"SHORT")
        return 2;
    if (word == u"WORD")
        return 4;
    if (word == u"INTEGER" || word == u"FLOAT")
        return 8;
    return 0;
}

// Copies the bit pattern, where a cast would convert the number: 1.0 gives 0x3FF0000000000000, not
// 1.
uint64_t FloatBits(double x) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double BitsToFloat(uint64_t bits) {
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace

int64_t EvaluateAddress() {
    Value v;
    EvaluateExpression(v);
    if (ErrorPending || !ExpectNumber(v))
        return 0;
    // An integer skips the double, which could not hold every address above 2^53 exactly.
    return v.IsInteger() ? v.integer : RoundToInt64(v.number);
}

int64_t ReadSimulatedBytes(int64_t address, int n) {
    uint64_t value = 0;
    // The byte is widened to 64 bits before the shift, because k = 7 shifts by 56. The bytes 0x34,
    // 0x12 give 0x1234.
    for (int k = 0; k < n; ++k)
        value |= uint64_t(PeekSimulatedByte(OffsetAddress(address, k))) << (8 * k);
    return int64_t(value);
}

void WriteSimulatedBytes(int64_t address, int64_t value, int n) {
    // When the whole-number store accepts the write, nothing is left to do. Otherwise the bytes go
    // out singly: 0x1234 with n = 2 puts 0x34 at address and 0x12 at the next one.
    if (PokeSimulatedNumberBytes(address, uint64_t(value), n))
        return;
    for (int k = 0; k < n; ++k)
        PokeSimulatedByte(OffsetAddress(address, k), int64_t((uint64_t(value) >> (8 * k)) & 255));
}

// A name without "(" is looked up as it stands, one with "(" under name + "()", so a scalar and an
// array of the same name are separate entries. Empty brackets give the start of the array.
int64_t FuncVarAddr() {
    const Text name = ParseIdentifier();
    if (name.empty()) {
        RaiseError(u"Variable name expected");
        return 0;
    }
    if (PeekNextCode() != u'(') {
        const int64_t scope = FindVariableScope(name);
        if (scope < 0) {
            RaiseError(name + u" is not declared");
            return 0;
        }
        return VariableAddress(name, scope);
    }
    ++ParsePosition;
    const Text key = name + u"()";
    const int64_t scope = FindVariableScope(key);
    if (scope < 0) {
        RaiseError(u"Array " + name + u" is not declared");
        return 0;
    }
    // The fields are copied out before the index expressions are evaluated; the descriptor is not
    // used after that.
    const Variable *descriptor = FindVariableAt(scope, key);
    const bool isString = descriptor->isString;
    const int64_t ub1 = descriptor->ub1;
    const int64_t base = VariableAddress(key, scope);
    if (AcceptToken(")"))
        return base;
    const int64_t i = RoundToInt64(EvaluateNumber());
    if (ErrorPending)
        return 0;
    int64_t j = 0;
    bool hasJ = false;
    if (AcceptToken(",")) {
        j = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return 0;
        hasJ = true;
    }
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return 0;
    }
    // Indexes are not checked against the bounds: the address is arithmetic only.
    uint64_t element = uint64_t(i - OptionBase);
    // The first index runs fastest, so each step of j skips a full run of i. With base 0 and ub1 =
    // 3, element (1, 2) is 1 + 2 * 4 = 9, which is 72 bytes on for numbers. The unsigned
    // arithmetic makes an extreme index wrap instead of overflowing a signed type.
    if (hasJ)
        element += uint64_t(j - OptionBase) * uint64_t(ub1 - OptionBase + 1);
    return int64_t(uint64_t(base) + element * uint64_t(isString ? 256 : 8));
}

// PEEK(BYTE | SHORT | WORD | INTEGER | FLOAT addr) | PEEK(VARADDR | VARHEADER var)
// | PEEK(VAR var, offset) | PEEK(VARTBL | PROGMEM, offset)
void FuncPeek(Value &result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    const Text word = ParseIdentifier();
    double value = 0;
    // Integers travel in bits and not in value, so that all 64 bits reach the result without
    // rounding.
    bool integer = false; // the result is the integer in bits
    int64_t bits = 0;
    if (const int n = BytesOfWord(word)) {
        const int64_t address = EvaluateAddress();
        if (ErrorPending)
            return;
        // The remainder of a negative odd address is -1, hence the comparison with 0 and not with
        // 1.
        if (n == 2 && address % 2 != 0) {
            RaiseError(u"Address not divisible by 2");
            return;
        }
        if (n == 4 && address % 4 != 0) {
            RaiseError(u"Address not divisible by 4");
            return;
        }
        bits = ReadSimulatedBytes(address, n);
        integer = word != u"FLOAT";
        value = integer ? 0 : BitsToFloat(uint64_t(bits));
    } else if (word == u"VARADDR" || word == u"VARHEADER") {
        const int64_t address = FuncVarAddr();
        if (ErrorPending)
            return;
        integer = true;
        bits = word == u"VARADDR" ? address : OffsetAddress(address, -64);
    } else if (word == u"VAR") {
        const int64_t address = FuncVarAddr();
        if (ErrorPending)
            return;
        if (!ExpectComma(u"Use PEEK(VAR var, offset)"))
            return;
        const int64_t offset = EvaluateAddress();
        if (ErrorPending)
            return;
        value = PeekSimulatedByte(OffsetAddress(address, offset));
    } else if (word == u"VARTBL" || word == u"PROGMEM") {
        if (!ExpectComma(u"Use PEEK(" + word + u", offset)"))
            return;
        EvaluateNumber();
        if (ErrorPending)
            return;
    } else if (word == u"STEPPER") {
        PeekStepper(value);
        if (ErrorPending)
            return;
    } else if (word == u"CFUNADDR") {
        RaiseError(u"CSUBs and CFUNCTIONs are not simulated");
        return;
    } else {
        RaiseError(u"Use PEEK(BYTE | SHORT | WORD | INTEGER | FLOAT addr) or PEEK(VARADDR | VAR | "
                   u"VARHEADER var ...)");
        return;
    }
    // The bracket is checked once for all the forms, and result is written only after it, so a
    // failed PEEK leaves result as it was.
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return;
    }
    if (integer)
        IntegerValue(result, bits);
    else
        InitValue(result, value);
}

void CmdPoke(std::u16string_view text) {
    SetStatementText(text);
    const Text word = ParseIdentifier();
    if (const int n = BytesOfWord(word)) {
        const int64_t address = EvaluateAddress();
        if (ErrorPending)
            return;
        if (!ExpectComma(u"Use POKE " + word + u" address, value"))
            return;
        Value value;
        EvaluateExpression(value);
        if (ErrorPending || !ExpectNumber(value))
            return;
        // FLOAT stores the pattern of the double; the other widths store a whole number, so 2.5 is
        // written as 3.
        const int64_t bits = word == u"FLOAT"  ? int64_t(FloatBits(value.number))
                             : value.IsInteger() ? value.integer
                                                 : RoundToInt64(value.number);
        // Only the low byte is kept: 300 is stored as 44.
        if (n == 1)
            PokeSimulatedByte(address, bits & 255);
        else
            WriteSimulatedBytes(address, bits, n);
        ExpectEndOfStatement();
        return;
    }
    if (word == u"VAR") {
        const int64_t address = FuncVarAddr();
        if (ErrorPending)
            return;
        if (!ExpectComma(u"Use POKE VAR var, offset, value"))
            return;
        const int64_t offset = EvaluateAddress();
        if (ErrorPending)
            return;
        if (!ExpectComma(u"Use POKE VAR var, offset, value"))
            return;
        const int64_t value = RoundToInt64(EvaluateNumber());
        if (ErrorPending)
            return;
        PokeSimulatedByte(OffsetAddress(address, offset), value & 255);
        ExpectEndOfStatement();
        return;
    }
    if (word == u"DISPLAY") {
        Host.LogActivity(u"POKE DISPLAY" + StatementText.substr(size_t(ParsePosition - 1)) +
                    u" (not simulated)");
        // Puts the cursor past the last character, so the unread arguments count as consumed.
        ParsePosition = StatementLength + 1;
        return;
    }
    if (word == u"VARTBL" || word == u"PROGMEM") {
        RaiseError(u"POKE " + word + u" is not simulated");
        return;
    }
    RaiseError(u"Use POKE BYTE | SHORT | WORD | INTEGER | FLOAT address, value or POKE VAR var, "
               u"offset, value");
}

} // namespace tav
