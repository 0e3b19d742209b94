/*
 * Converts a number to the bytes of a chosen binary type, held one per character in a string, and
 * back. One function parses the shared argument list for both directions; the name BIN2STR$
 * selects packing, and any other name unpacks. Both directions pass through a 64-bit pattern whose
 * lowest byte is byte 0, so BIG changes only which character a byte is paired with, not the
 * arithmetic.
 */
#include "language/binary_strings.h"

#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/expression.h"
#include "language/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace tav {

namespace {

bool FitsType(std::u16string_view type, int64_t n) {
    if (type == u"INT32")
        return n >= INT32_MIN && n <= INT32_MAX;
    if (type == u"UINT32")
        return n >= 0 && n <= int64_t(UINT32_MAX);
    if (type == u"INT16")
        return n >= -32768 && n <= 32767;
    if (type == u"UINT16")
        return n >= 0 && n <= 65535;
    if (type == u"INT8")
        return n >= -128 && n <= 127;
    if (type == u"UINT8")
        return n >= 0 && n <= 255;
    return true; // INT64, UINT64
}

} // namespace

int BinaryTypeSize(std::u16string_view type) {
    if (type == u"INT64" || type == u"UINT64" || type == u"DOUBLE")
        return 8;
    if (type == u"INT32" || type == u"UINT32" || type == u"SINGLE")
        return 4;
    if (type == u"INT16" || type == u"UINT16")
        return 2;
    if (type == u"INT8" || type == u"UINT8")
        return 1;
    // 0 marks an unknown type, which FuncBin2Str reports before it reads the value.
    return 0;
}

void FuncBin2Str(std::u16string_view name, Value& result) {
    if (!AcceptToken("(")) {
        RaiseError(u"Expected (");
        return;
    }
    const Text type = ParseIdentifier();
    const int size = BinaryTypeSize(type);
    if (size == 0) {
        RaiseError(Text(name) + u": the type must be INT64, UINT64, INT32, UINT32, INT16, UINT16, "
                                u"INT8, UINT8, SINGLE or DOUBLE");
        return;
    }
    if (!AcceptToken(",")) {
        RaiseError(u"Expected , after the type");
        return;
    }
    Value arg;
    EvaluateExpression(arg);
    if (ErrorPending)
        return;
    bool big = false;
    if (AcceptToken(",")) {
        if (!MatchKeyword("BIG")) {
            RaiseError(u"Expected BIG");
            return;
        }
        big = true;
    }
    if (!AcceptToken(")")) {
        RaiseError(u"Expected )");
        return;
    }
    uint64_t bits = 0;
    if (name == u"BIN2STR$") {
        if (!ExpectNumber(arg))
            return;
        if (type == u"SINGLE") {
            // Narrowed to float first, so precision beyond a float's is lost; memcpy then takes
            // its bit pattern, not its value: 1 becomes hex 3F800000.
            const float f = float(arg.number);
            uint32_t b = 0;
            std::memcpy(&b, &f, 4);
            bits = b;
        } else if (type == u"DOUBLE") {
            std::memcpy(&bits, &arg.number, 8);
        } else {
            // An integer argument is used directly, as a double cannot hold every integer beyond
            // 2^53. Others are rounded before the range test: for UINT8, 255.4 fits as 255 but
            // 255.5 becomes 256 and is refused. NaN has no integer value, so it is refused on its
            // own.
            const int64_t n = arg.IsInteger() ? arg.integer : RoundHalfEvenToInt64(arg.number);
            if ((!arg.IsInteger() && std::isnan(arg.number)) || !FitsType(type, n)) {
                RaiseError((arg.IsInteger() ? FormatInteger(n) : PlainDecimalText(arg.number)) +
                           u" does not fit in " + type);
                return;
            }
            bits = uint64_t(n);
        }
        Text out(size_t(size), u'\0');
        // 258 as INT16 has the bytes 2 and 1 from the lowest up: the string holds 2, 1, or 1, 2
        // with BIG.
        for (int k = 0; k < size; ++k) {
            const char16_t byte = char16_t((bits >> (8 * k)) & 255);
            out[size_t(big ? size - 1 - k : k)] = byte;
        }
        StringValue(result, out);
        return;
    }
    if (!ExpectString(arg))
        return;
    if (int64_t(arg.text.size()) != size) {
        RaiseError(u"STR2BIN: " + type + u" needs a string of " + Utf8ToText(std::to_string(size)) +
                   u" bytes");
        return;
    }
    for (int k = 0; k < size; ++k) {
        // Only the low 8 bits of a character count, so a wider one cannot spill into its
        // neighbour's byte.
        const uint64_t byte = arg.text[size_t(big ? size - 1 - k : k)] & 255;
        bits |= byte << (8 * k);
    }
    if (type != u"SINGLE" && type != u"DOUBLE") {
        // Integers: sign-extended from the type's width, UINT64 as its 64 bits.
        const int shift = 64 - 8 * size;
        // For INT8, shift is 56: byte 255 moves to the top, and the signed shift back copies its
        // sign bit down, giving -1. UINT8 skips this and gives 255. For 8-byte types shift is 0
        // and the bits pass unchanged.
        if (type.front() == u'U' && size < 8)
            IntegerValue(result, int64_t(bits));
        else
            IntegerValue(result, int64_t(bits << shift) >> shift);
        return;
    }
    double value = 0;
    if (type == u"SINGLE") {
        float f = 0;
        const uint32_t b = uint32_t(bits);
        std::memcpy(&f, &b, 4);
        value = f;
    } else {
        std::memcpy(&value, &bits, 8);
    }
    InitValue(result, value);
}

} // namespace tav
