/*
 * Trims, splits and searches UTF-16 text, keeping no state between calls. Trimming and field
 * splitting scan the text directly and report no errors, while a search rewrites its pattern,
 * compiles it with PCRE2 on each call and passes a refused pattern to RaiseError.
 */
#include "language/string_routines.h"

#include "core/parse_state.h"

#include <pcre2.h>

namespace tav {

namespace {

bool Contains(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

Text TrimmedField(std::u16string_view field) {
    size_t b = 0, e = field.size();
    while (b < e && field[b] == u' ')
        ++b;
    while (e > b && field[e - 1] == u' ')
        --e;
    return Text(field.substr(b, e - b));
}

// The board's engine lets "{,n}" mean "{0,n}"; PCRE would read it as literal text.
// Only an unescaped "{," is a repeat count (a backslash before the brace quotes it).
Text RewriteOmittedLowerBound(std::u16string_view pattern) {
    Text out;
    out.reserve(pattern.size() + 4);
    // A backslash covers exactly the next character, so after two backslashes a brace counts as
    // unescaped. For example a{,3} becomes a{0,3}.
    bool escaped = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        out += c;
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == u'\\')
            escaped = true;
        else if (c == u'{' && i + 1 < pattern.size() && pattern[i + 1] == u',')
            out += u'0';
    }
    return out;
}

} // namespace

Text TrimCharacters(std::u16string_view text, std::u16string_view chars, std::u16string_view where) {
    const bool left = where == u"L" || where == u"B";
    const bool right = where == u"R" || where == u"B";
    if (chars.empty())
        return Text(text);
    // The kept text is the half-open range b to e. The right-hand scan stops at b, so text made
    // only of listed characters gives "".
    size_t b = 0, e = text.size();
    if (left)
        while (b < e && Contains(chars, text[b]))
            ++b;
    if (right)
        while (e > b && Contains(chars, text[e - 1]))
            --e;
    return Text(text.substr(b, e - b));
}

Text ExtractField(std::u16string_view text, int64_t n, std::u16string_view delimiters,
                  std::u16string_view quotes) {
    int64_t field = 1;
    // Any quote character toggles this flag, so one kind of quote can close another. With ' as
    // quote and comma as delimiter, field 2 of a,'b,c',d is b,c.
    bool inside = false;
    Text current;
    for (char16_t c : text) {
        if (!quotes.empty() && Contains(quotes, c)) {
            inside = !inside;
        } else if (!inside && !delimiters.empty() && Contains(delimiters, c)) {
            if (field == n)
                return TrimmedField(current);
            ++field;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no delimiter after it and is settled here. An n below 1 equals no field
    // number and gives "".
    return field == n ? TrimmedField(current) : Text();
}

int64_t RegexFind(std::u16string_view text, std::u16string_view pattern, int64_t start,
                  int64_t& matchLength, std::u16string_view errorPrefix) {
    matchLength = 0;
    const Text rewritten = RewriteOmittedLowerBound(pattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rewritten.data()),
                                     rewritten.size(), 0, &errorCode, &errorOffset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        const int n = pcre2_get_error_message(errorCode, buffer, sizeof buffer / sizeof buffer[0]);
        Text message(errorPrefix);
        if (n > 0)
            message.append(reinterpret_cast<const char16_t*>(buffer), size_t(n));
        RaiseError(message);
        return 0;
    }
    int64_t result = 0;
    // The pattern is compiled before this test, so a bad one raises an error even when start lies
    // outside the text. Empty text never matches.
    if (start >= 1 && start <= int64_t(text.size())) {
        // The library sees only the text from start on, so ^ matches there and a lookbehind cannot
        // see earlier characters. With start 4 and a match at offset 2, the result is 6.
        const std::u16string_view part = text.substr(size_t(start - 1));
        pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
        if (match) {
            const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(part.data()), part.size(),
                                       0, 0, match, nullptr);
            // A negative code covers both no match and a failed search; either way the result
            // stays 0.
            if (rc >= 0) {
                const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(match);
                result = int64_t(ov[0]) + start;
                matchLength = ov[1] >= ov[0] ? int64_t(ov[1] - ov[0]) : 0;
            }
            pcre2_match_data_free(match);
        }
    }
    pcre2_code_free(code);
    return result;
}

} // namespace tav
