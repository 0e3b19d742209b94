/*
 * Converts between UTF-8 bytes and 16-bit text, and supplies the ASCII case folding, blank
 * trimming and number formatting that go with it. Utf8ToText and IsValidUtf8 share one decoder, so
 * they agree on what is malformed: the first replaces it with U+FFFD, the second stops there.
 * TextToUtf8 goes the other way, joining surrogate pairs. The number formatters build plain ASCII
 * and widen it through Latin1ToText. No state is kept between calls.
 */
#include "core/text.h"

#include <cstdio>

namespace tav {

namespace {

// Decodes one UTF-8 sequence at bytes[i]; returns the code point or -1 when invalid,
// and advances i past what was consumed (at least one byte).
long DecodeUtf8(std::string_view bytes, size_t &i) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra;
    long cp;
    // The smallest code point that needs this length. A smaller result is an overlong form and is
    // refused: C0 80 decodes to 0, below 0x80.
    long min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return -1;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= bytes.size() || (static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) {
            // The byte that broke the sequence is not consumed, so it is decoded afresh: E2 82 41
            // gives one -1, then "A".
            i = j > i + 1 ? j : i + 1;
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (static_cast<unsigned char>(bytes[j]) & 0x3F);
    }
    // Moved before the range check, so a complete but forbidden sequence, such as ED A0 80 for a
    // surrogate, counts as one error and not three.
    i = j;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

} // namespace

Text Utf8ToText(std::string_view utf8) {
    // Every sequence gives at most one unit per byte it uses (a four-byte one gives two),
    // so the text never outgrows the bytes: written in place, cut to length at the end.
    Text out(utf8.size(), u'\0');
    char16_t *o = out.data();
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        long cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            *o++ = 0xFFFD;
        } else if (cp >= 0x10000) {
            // The 20 bits left are split ten and ten: 0x1F600 becomes 0xF600, giving D83D and
            // DE00.
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = static_cast<char16_t>(cp);
        }
    }
    out.resize(size_t(o - out.data()));
    return out;
}

// Overlong forms, encoded surrogates and a sequence cut off at the end all count as invalid; empty
// input is valid.
bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size())
        if (DecodeUtf8(bytes, i) < 0)
            return false;
    return true;
}

std::string TextToUtf8(std::u16string_view text) {
    // Plain ASCII (nearly every text) is copied unit for unit; from the first other unit
    // on, each is encoded in turn.
    size_t ascii = 0;
    while (ascii < text.size() && text[ascii] < 0x80)
        ++ascii;
    std::string out(ascii, '\0');
    for (size_t i = 0; i < ascii; ++i)
        out[i] = static_cast<char>(text[i]);
    if (ascii == text.size())
        return out;
    // Upper bound: one byte for each leading ASCII unit and three for each later one. A surrogate
    // pair takes four bytes for its two units, so it fits too.
    out.reserve(text.size() + (text.size() - ascii) * 2);
    for (size_t i = ascii; i < text.size(); ++i) {
        unsigned long cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Reverses the split in Utf8ToText: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i skips the low half, which would otherwise be written
            // again as U+FFFD.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

Text Latin1ToText(std::string_view bytes) {
    Text out(bytes.size(), u'\0');
    // The cast to unsigned char keeps byte E9 as 0x00E9; a signed char would widen to 0xFFE9.
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

Text UpperText(std::u16string_view text) {
    Text out(text);
    for (auto &c : out)
        c = UpperAscii(c);
    return out;
}

Text LowerText(std::u16string_view text) {
    Text out(text);
    for (auto &c : out)
        c = LowerAscii(c);
    return out;
}

std::string UpperString(std::string_view text) {
    std::string out(text);
    for (auto &c : out)
        c = UpperAscii(c);
    return out;
}

std::string LowerString(std::string_view text) {
    std::string out(text);
    for (auto &c : out)
        c = LowerAscii(c);
    return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    // ASCII folding never changes a length, so unequal sizes cannot match; this also keeps b[i] in
    // range.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

// The result is a view into the caller's characters, valid only as long as they are. Text of
// blanks alone gives an empty view.
std::u16string_view TrimSpaces(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.substr(b, e - b);
}

std::string_view TrimSpaces(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ')
        ++b;
    while (e > b && text[e - 1] == ' ')
        --e;
    return text.substr(b, e - b);
}

Text DecimalText(int64_t n) { return Latin1ToText(std::to_string(n)); }

int HexDigitValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

Text PlainDecimalText(double x) {
    // Room for the longest double: a sign, 309 digits, the point and ten decimals.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.10f", x);
    std::string s = buffer;
    // Only zeros after a point may go: "100.0000000000" is stripped back to "100." and then "100",
    // while "inf" is left alone.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // Tested after stripping, since a tiny negative such as -1e-11 prints as "-0.0000000000" and
    // only then shrinks to "-0".
    if (s == "-0")
        s = "0";
    return Latin1ToText(s);
}

} // namespace tav
