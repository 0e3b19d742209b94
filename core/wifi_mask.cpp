#include "core/wifi_mask.h"

#include <algorithm>

namespace tav {

namespace {

template <class C> bool IsBlank(C c) {
    return c == C(' ') || c == C('\t');
}

// A character that continues a name or keyword (ASCII only, as MMBasic names are).
template <class C> bool IsNameChar(C c) {
    return (c >= C('A') && c <= C('Z')) || (c >= C('a') && c <= C('z')) ||
           (c >= C('0') && c <= C('9')) || c == C('_') || c == C('.');
}

template <class C> size_t SkipBlanks(std::basic_string_view<C> s, size_t p) {
    while (p < s.size() && IsBlank(s[p]))
        ++p;
    return p;
}

// The keyword word (upper case ASCII) stands at p as a whole word: the end of it, or npos.
template <class C> size_t MatchWord(std::basic_string_view<C> s, size_t p, std::string_view word) {
    if (p + word.size() > s.size())
        return std::string_view::npos;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(char16_t(s[p + i])) != char16_t(word[i]))
            return std::string_view::npos;
    const size_t end = p + word.size();
    if (end < s.size() && IsNameChar(s[end]))
        return std::string_view::npos;
    return end;
}

// OPTION WIFI or WEB CONNECT starts at p (a word start): the end of it, or npos.
template <class C> size_t MatchStatement(std::basic_string_view<C> s, size_t p) {
    const std::pair<std::string_view, std::string_view> forms[] = {{"OPTION", "WIFI"},
                                                                   {"WEB", "CONNECT"}};
    for (const auto &[first, second] : forms) {
        size_t q = MatchWord(s, p, first);
        if (q == std::string_view::npos)
            continue;
        const size_t blanks = SkipBlanks(s, q);
        if (blanks == q)
            continue;
        q = MatchWord(s, blanks, second);
        if (q != std::string_view::npos)
            return q;
    }
    return std::string_view::npos;
}

// An expression from p to the comma that ends its argument, a statement separator, a
// comment or the end of the line; quotes and brackets are stepped over.
template <class C> size_t ExpressionEnd(std::basic_string_view<C> s, size_t p) {
    int depth = 0;
    bool quoted = false;
    for (; p < s.size(); ++p) {
        const C c = s[p];
        if (quoted) {
            quoted = c != C('"');
        } else if (c == C('"')) {
            quoted = true;
        } else if (c == C('(')) {
            ++depth;
        } else if (c == C(')')) {
            if (depth > 0)
                --depth;
        } else if (depth == 0 && (c == C(',') || c == C(':') || c == C('\''))) {
            break;
        }
    }
    return p;
}

// The password argument starting at p. A quoted password ends at its closing quote
// unless a + joins more to it, so what a log puts right after it (<CR>) stays.
template <class C> size_t PasswordEnd(std::basic_string_view<C> s, size_t p) {
    if (p < s.size() && s[p] == C('"')) {
        const size_t close = s.find(C('"'), p + 1);
        if (close == std::string_view::npos)
            return s.size();
        const size_t next = SkipBlanks(s, close + 1);
        if (next >= s.size() || s[next] != C('+'))
            return close + 1;
    }
    return ExpressionEnd(s, p);
}

// codeOnly: the line is code (a command-box line), so a keyword inside quotes is text, and
// a comment ends the search; otherwise keywords count anywhere (a log line may be cut).
// openAtEnd (when given) tells whether the text ends inside a statement's network name
// or password, so that what comes next may still be part of it.
template <class C>
std::vector<WifiPasswordSpan> Find(std::basic_string_view<C> s, bool codeOnly = false,
                                   bool *openAtEnd = nullptr) {
    std::vector<WifiPasswordSpan> spans;
    if (openAtEnd)
        *openAtEnd = false;
    size_t i = 0;
    bool quoted = false;
    while (i < s.size()) {
        if (codeOnly) {
            if (s[i] == C('"')) {
                quoted = !quoted;
                ++i;
                continue;
            }
            if (quoted) {
                ++i;
                continue;
            }
            if (s[i] == C('\'') ||
                ((i == 0 || !IsNameChar(s[i - 1])) && MatchWord(s, i, "REM") != std::string_view::npos))
                break;
        }
        if (i > 0 && IsNameChar(s[i - 1])) {
            ++i;
            continue;
        }
        // What is skipped below is whole expressions (their quotes balanced), so the quote
        // state holds on at the place the search goes on from.
        size_t p = MatchStatement(s, i);
        if (p == std::string_view::npos) {
            ++i;
            continue;
        }
        p = SkipBlanks(s, ExpressionEnd(s, p)); // the network name
        if (p >= s.size() || s[p] != C(',')) {
            if (openAtEnd && p >= s.size())
                *openAtEnd = true;
            i = p;
            continue;
        }
        const size_t start = SkipBlanks(s, p + 1);
        size_t end = PasswordEnd(s, start);
        if (openAtEnd && end >= s.size()) {
            // A password that ends with the text goes on unless it is plainly whole: a
            // name, or a call, outside quotes.
            const auto quotes = std::count(s.begin() + std::ptrdiff_t(start), s.end(), C('"'));
            size_t last = s.size();
            while (last > start && IsBlank(s[last - 1]))
                --last;
            const C c = last > start ? s[last - 1] : C(' ');
            const bool whole = quotes % 2 == 0 && last > start &&
                               (IsNameChar(c) || c == C('$') || c == C('%') || c == C('!') ||
                                c == C(')'));
            *openAtEnd = !whole;
        }
        while (end > start && IsBlank(s[end - 1]))
            --end;
        if (end > start)
            spans.push_back({start, end});
        i = end > start ? end : start;
    }
    return spans;
}

template <class C>
std::basic_string<C> MaskSpans(std::basic_string_view<C> view,
                               const std::vector<WifiPasswordSpan> &spans) {
    std::basic_string<C> out;
    size_t from = 0;
    for (const WifiPasswordSpan &span : spans) {
        out.append(view.substr(from, span.Start - from));
        // A single quoted text keeps its quotes; anything else becomes the bare mask.
        const bool oneQuoted = span.End - span.Start >= 2 && view[span.Start] == C('"') &&
                               view.find(C('"'), span.Start + 1) == span.End - 1;
        if (oneQuoted)
            out.push_back(C('"'));
        for (const char16_t *m = kWifiPasswordMask; *m; ++m)
            out.push_back(C(*m));
        if (oneQuoted)
            out.push_back(C('"'));
        from = span.End;
    }
    out.append(view.substr(from));
    return out;
}

template <class C>
std::basic_string<C> Mask(const std::basic_string<C> &line, bool codeOnly = false) {
    const std::basic_string_view<C> view(line);
    return MaskSpans(view, Find(view, codeOnly));
}

} // namespace

std::vector<WifiPasswordSpan> FindWifiPasswords(std::u16string_view line) {
    return Find(line);
}

std::vector<WifiPasswordSpan> FindWifiPasswords(std::string_view line) {
    return Find(line);
}

std::string MaskWifiPassword(const std::string &line) {
    return Mask(line);
}

Text MaskWifiPassword(const Text &line) {
    return Mask(line);
}

std::string MaskWifiPasswordWrapped(std::string &carry, const std::string &line) {
    const size_t before = carry.size();
    std::string joined = carry + line;
    // The passwords of carry + line, as far as they lie in line, and the line's own: a
    // keyword at its start may read as part of a name when joined to the text before.
    std::vector<WifiPasswordSpan> spans;
    bool joinedOpen = false, lineOpen = false;
    for (const WifiPasswordSpan &span : Find(std::string_view(joined), false, &joinedOpen))
        if (span.End > before)
            spans.push_back({std::max(span.Start, before) - before, span.End - before});
    for (const WifiPasswordSpan &span : Find(std::string_view(line), false, &lineOpen))
        spans.push_back(span);
    // What the next piece is read after: all of it while a statement is open; else only a
    // tail too short to hold a whole keyword pair, for one cut inside a keyword.
    constexpr size_t kCarryMax = 4096, kKeywordTail = 10;
    if (joinedOpen)
        carry = std::move(joined);
    else if (lineOpen)
        carry = line;
    else
        carry = line.size() > kKeywordTail ? line.substr(line.size() - kKeywordTail) : line;
    if (carry.size() > kCarryMax)
        carry.erase(0, carry.size() - kCarryMax);
    if (spans.empty())
        return line;
    std::sort(spans.begin(), spans.end(),
              [](const WifiPasswordSpan &a, const WifiPasswordSpan &b) { return a.Start < b.Start; });
    std::vector<WifiPasswordSpan> merged;
    for (const WifiPasswordSpan &span : spans) {
        if (!merged.empty() && span.Start <= merged.back().End)
            merged.back().End = std::max(merged.back().End, span.End);
        else
            merged.push_back(span);
    }
    return MaskSpans(std::string_view(line), merged);
}

Text MaskWifiPasswordInCode(const Text &line) {
    return Mask(line, true);
}

std::vector<WifiPasswordSpan> FindMaskedWifiPasswords(std::u16string_view line) {
    const std::u16string_view mask = kWifiPasswordMask;
    std::vector<WifiPasswordSpan> masked;
    for (const WifiPasswordSpan &span : Find(line, true)) {
        std::u16string_view password = line.substr(span.Start, span.End - span.Start);
        if (password.size() >= 2 && password.front() == u'"' && password.back() == u'"')
            password = password.substr(1, password.size() - 2);
        if (password == mask)
            masked.push_back(span);
    }
    return masked;
}

} // namespace tav
