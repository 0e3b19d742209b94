/*
 * Finds one value in JSON text by moving two 1-based positions side by side, p through the path
 * and q through the JSON. JsonQuery enters objects and arrays step by step and uses JsonSkipValue
 * to get past the members and elements it does not want. JsonUnescape decodes key names for the
 * comparison as well as a final string. A position past the end is normal: At answers 0 there, so
 * the test for an expected character fails and the query ends empty.
 */
#include "language/json.h"

#include "core/parse_state.h"

namespace tav {

namespace {

constexpr size_t kMaxAnswer = 255;

// The character at 1-based position p, 0 outside the text.
char16_t At(std::u16string_view s, int64_t p) {
    return (p < 1 || p > int64_t(s.size())) ? char16_t(0) : s[size_t(p - 1)];
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A decimal integer after optional blanks and sign; text that is no number gives 0.
int64_t IndexNumber(std::u16string_view s) {
    size_t k = 0;
    while (k < s.size() && (s[k] == u' ' || s[k] == u'\t'))
        ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
        negative = s[k++] == u'-';
    int64_t n = 0;
    // The bound is tested before another digit is taken, so n stays below 1000000000000 and a very
    // long index cannot overflow.
    while (k < s.size() && s[k] >= u'0' && s[k] <= u'9' && n < 100000000000LL)
        n = n * 10 + (s[k++] - u'0');
    return negative ? -n : n;
}

Text Cut(Text t) {
    if (t.size() > kMaxAnswer)
        t.resize(kMaxAnswer);
    return t;
}

} // namespace

Text JsonUnescape(std::u16string_view json, int64_t q) {
    Text out;
    const int64_t n = int64_t(json.size());
    int64_t p = q + 1;
    while (p <= n) {
        const char16_t c = json[size_t(p - 1)];
        if (c == u'"')
            break;
        if (c != u'\\') {
            out += c;
            ++p;
            continue;
        }
        const char16_t e = At(json, p + 1);
        // The backslash and the character after it go together, so an escaped quote is not taken
        // for the closing one on the next pass.
        p += 2;
        switch (e) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'b': out += char16_t(8); break;
        case u'f': out += char16_t(12); break;
        case u'u': {
            // The hex digits are read from the start of the four; all four are consumed.
            unsigned code = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = HexDigit(At(json, p + k));
                if (d < 0)
                    break;
                code = code * 16 + unsigned(d);
            }
            out += char16_t(code);
            p += 4;
            break;
        }
        case 0: break; // a backslash at the very end
        default: out += e; break;
        }
    }
    return out;
}

int64_t JsonSkipValue(std::u16string_view json, int64_t q) {
    const int64_t n = int64_t(json.size());
    q = SkipWhiteSpaceAt(json, q);
    const char16_t c = At(json, q);
    if (c == u'"') {
        ++q;
        while (q <= n) {
            const char16_t d = json[size_t(q - 1)];
            if (d == u'\\') {
                // Steps over the escaped character too; otherwise \" would end the string early.
                q += 2;
                continue;
            }
            ++q;
            if (d == u'"')
                return q;
        }
        return n + 1;
    }
    if (c == u'{' || c == u'[') {
        // Brackets inside strings are not counted, and the two kinds are not told apart. For
        // [1,[2]] depth goes 1, 2, back to 1 at the first ], and the second ] returns the position
        // after it.
        int64_t depth = 0;
        bool inString = false;
        for (; q <= n; ++q) {
            const char16_t d = json[size_t(q - 1)];
            if (inString) {
                if (d == u'\\')
                    ++q;
                else if (d == u'"')
                    inString = false;
            } else if (d == u'"') {
                inString = true;
            } else if (d == u'{' || d == u'[') {
                ++depth;
            } else if (d == u'}' || d == u']') {
                if (depth == 1)
                    return q + 1;
                --depth;
            }
        }
        return n + 1;
    }
    // Numbers, true, false and null end at a delimiter, which is left for the caller to check. If
    // q already stands on one, q comes back unchanged and the value is empty.
    while (q <= n) {
        const char16_t d = json[size_t(q - 1)];
        if (d == u',' || d == u'}' || d == u']' || d == u' ' || d == u'\t' || d == u'\r' ||
            d == u'\n')
            break;
        ++q;
    }
    return q;
}

// For {"a":[10,20]} and the path a[1], the key step leaves q at 6, the index step enters at 7,
// skips 10 and its comma to reach 10, and the raw text 20 is returned. An empty path selects the
// outermost value.
Text JsonQuery(std::u16string_view json, std::u16string_view path) {
    const int64_t pathLength = int64_t(path.size());
    int64_t p = 1;
    int64_t q = 1;
    for (;;) {
        if (p > pathLength) {
            q = SkipWhiteSpaceAt(json, q);
            if (At(json, q) == u'"')
                return Cut(JsonUnescape(json, q));
            const int64_t end = JsonSkipValue(json, q);
            std::u16string_view raw;
            if (q <= int64_t(json.size()) && end > q)
                raw = json.substr(size_t(q - 1), size_t(end - q));
            return Cut(Text(TrimSpaces(raw)));
        }
        q = SkipWhiteSpaceAt(json, q);
        const char16_t step = path[size_t(p - 1)];
        if (step == u'.') {
            ++p;
            continue;
        }
        if (step == u'[') {
            const size_t close = path.find(u']', size_t(p));
            if (close == std::u16string_view::npos)
                return Text();
            int64_t index = IndexNumber(path.substr(size_t(p), close - size_t(p)));
            // close counts from 0: one is added to make it 1-based and one more to pass the
            // bracket.
            p = int64_t(close) + 2;
            if (At(json, q) != u'[')
                return Text();
            ++q;
            // Each element before the wanted one must be followed by a comma; without it the array
            // is too short.
            for (int64_t k = 0; k < index; ++k) {
                q = SkipWhiteSpaceAt(json, JsonSkipValue(json, q));
                if (At(json, q) != u',')
                    return Text();
                ++q;
            }
            q = SkipWhiteSpaceAt(json, q);
            // Needed for an empty array with index 0, where the loop above makes no step.
            if (At(json, q) == u']')
                return Text();
            continue;
        }
        int64_t keyEnd = p;
        // A key ends at a dot or an opening bracket, so names containing those characters cannot
        // be selected.
        while (keyEnd <= pathLength && path[size_t(keyEnd - 1)] != u'.' &&
               path[size_t(keyEnd - 1)] != u'[')
            ++keyEnd;
        const std::u16string_view key = path.substr(size_t(p - 1), size_t(keyEnd - p));
        p = keyEnd;
        if (At(json, q) != u'{')
            return Text();
        ++q;
        for (;;) {
            q = SkipWhiteSpaceAt(json, q);
            if (At(json, q) != u'"')
                return Text();
            const Text name = JsonUnescape(json, q);
            q = SkipWhiteSpaceAt(json, JsonSkipValue(json, q));
            if (At(json, q) != u':')
                return Text();
            ++q;
            // The decoded name is compared, and the first of several equal keys wins. q is already
            // past the colon, at the value the next path step works on.
            if (name == key)
                break;
            q = SkipWhiteSpaceAt(json, JsonSkipValue(json, q));
            if (At(json, q) != u',')
                return Text();
            ++q;
        }
    }
}

} // namespace tav
