// MATH(CRC8 | CRC12 | CRC16 | CRC32 data [, length, polynomial, initial, xorout, refin,
// refout]): a CRC in the Williams (Rocksoft) parameter model, one bit at a time.
#include "core/parse_state.h"
#include "core/rounding.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

namespace tav {

// Runs a shift register over bytes taken from a numeric array or a string. EvalMathCrc reads the
// data first and then the optional parameters, fills a CrcParameters and passes both to
// CrcChecksum, which uses ReflectBits to reverse input bytes or the finished register when asked.
uint64_t ReflectBits(uint64_t value, int n) {
    uint64_t r = 0;
    for (int i = 0; i < n; ++i)
        if (value & (uint64_t(1) << i))
            r |= uint64_t(1) << (n - 1 - i);
    return r;
}

uint64_t CrcChecksum(const std::vector<uint8_t>& bytes, int64_t count, const CrcParameters& p) {
    const int w = p.width;
    // For width 12 the mask is 0xFFF and top is 0x800. The width must be at least 8, since bytes
    // are shifted up by w - 8 below.
    const uint64_t mask = (uint64_t(1) << w) - 1, top = uint64_t(1) << (w - 1);
    uint64_t crc = p.initial & mask;
    for (int64_t k = 0; k < count && k < int64_t(bytes.size()); ++k) {
        uint64_t b = bytes[size_t(k)];
        if (p.reflectIn)
            b = ReflectBits(b, 8);
        crc ^= b << (w - 8);
        // The bit about to leave the register decides whether the polynomial is applied. In CRC8
        // with polynomial 0x07 and a zero start, the byte 0x01 shifts to 0x80 in seven steps, and
        // the eighth gives 0x07.
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & top ? ((crc << 1) ^ p.polynomial) & mask : (crc << 1) & mask;
    }
    // Reflection comes before the final XOR, so finalXor applies to the reflected value.
    if (p.reflectOut)
        crc = ReflectBits(crc, w);
    return (crc ^ p.finalXor) & mask;
}

void EvalMathCrc(const Text& word, Value& result) {
    CrcParameters p;
    p.width = word == u"CRC8" ? 8 : word == u"CRC12" ? 12 : word == u"CRC16" ? 16 : 32;
    p.polynomial = p.width == 8    ? 0x07
                   : p.width == 12 ? 0x80D
                   : p.width == 16 ? 0x1021
                                   : 0x04C11DB7;
    std::vector<uint8_t> bytes;
    if (IsWholeArrayArgument()) {
        // Each element's low byte straight from where it lies.
        NumericArrayView view;
        if (!ViewNumericArray(view, false))
            return;
        if (view.count > kMaxArraySlots || !StorageAvailable(view.count)) {
            RaiseError(u"Not enough memory to read " + LastArrayArgument + u"() whole");
            return;
        }
        // Runs without storage arrive as a null pointer and keep these zeros, so they still count
        // as data.
        bytes.assign(size_t(view.count), 0);
        view.ForEachRun([&](int64_t k, const double* raw, int64_t n) {
            if (raw)
                for (int64_t q = 0; q < n; ++q)
                    bytes[size_t(k + q)] = uint8_t(SlotInteger(raw[q], view.isInteger) & 255);
        });
    } else {
        const Text text = EvaluateString();
        if (ErrorPending)
            return;
        bytes.reserve(text.size());
        // Only the low byte of a UTF-16 unit counts: U+0141 contributes 0x41.
        for (char16_t c : text)
            bytes.push_back(uint8_t(c & 255));
    }
    // Up to six parameters in their order; an empty place keeps the default.
    double given[6] = {};
    bool present[6] = {};
    // After ",,5" place 0 stays absent and 5 lands in place 1.
    for (int i = 0; i < 6 && AcceptToken(","); ++i) {
        const char16_t next = PeekNextCode();
        if (next == u',' || next == u')')
            continue;
        given[i] = EvaluateNumber();
        if (ErrorPending)
            return;
        present[i] = true;
    }
    int64_t count = int64_t(bytes.size());
    // A length can only shorten the data; a negative one leaves no bytes to process.
    if (present[0] && given[0] < double(count))
        count = RoundToInt64(given[0]);
    if (present[1])
        p.polynomial = uint64_t(RoundToInt64(given[1]));
    if (present[2])
        p.initial = uint64_t(RoundToInt64(given[2]));
    if (present[3])
        p.finalXor = uint64_t(RoundToInt64(given[3]));
    p.reflectIn = present[4] && given[4] != 0;
    p.reflectOut = present[5] && given[5] != 0;
    InitValue(result, double(CrcChecksum(bytes, count, p)));
}

} // namespace tav
