/*
 * Holds the current statement and the place reached in it as global state, and gives the parser
 * its small steps: match a token or keyword, scan a name, demand a comma or the end.
 * SetStatementText loads a statement first; the matching steps then read from ParsePosition and,
 * blanks aside, move it only past what they accepted. Failures go through RaiseError into
 * ErrorPending, which callers have to test and which nothing here clears. The text helpers at the
 * end work on their arguments alone.
 */
#include "core/parse_state.h"
#include "core/run_state.h"

#include <utility>

namespace tav {

Text StatementText;
// Counts from 1, so the current character is StatementText[ParsePosition - 1]; StatementLength + 1
// means the end is reached.
int64_t ParsePosition = 1;
int64_t StatementLength = 0;
const char16_t* StatementSource = nullptr;

int ErrorPending = 0;
Text ErrorMessage;
int64_t ErrorLineIndex = 0;

int64_t CurrentLine = 0;
int InlineMode = 0;

void SaveParseState(SavedParseState& saved) {
    saved.text = StatementText;
    saved.position = ParsePosition;
    saved.length = StatementLength;
    saved.source = StatementSource;
}

// Moves the text out of saved, so one save can be restored only once.
void RestoreParseState(SavedParseState& saved) {
    StatementText = std::move(saved.text);
    ParsePosition = saved.position;
    StatementLength = saved.length;
    StatementSource = saved.source;
}

void SetStatementText(std::u16string_view text) {
    // assign() keeps the buffer's capacity, so running statement after statement
    // does not allocate once the buffer has grown to the longest text.
    StatementText.assign(text.data(), text.size());
    ParsePosition = 1;
    StatementLength = int64_t(text.size());
    // Points at the caller's characters, not at the copy above, so it is good only while that text
    // lives.
    StatementSource = text.data();
}

Text PeekNextChar() {
    SkipBlanks();
    if (ParsePosition > StatementLength)
        return Text();
    return Text(1, StatementText[size_t(ParsePosition - 1)]);
}

namespace {

// Goes through unsigned char first, or a byte such as E9 would become FFE9 where char is signed.
inline char16_t Unit(char c) { return char16_t(static_cast<unsigned char>(c)); }
inline char16_t Unit(char16_t c) { return c; }

// Compares exactly, case included, and ignores what follows: < is accepted at the start of <=, so
// a caller has to try the longer token first. An empty token is accepted, while MatchKeywordImpl
// refuses an empty word.
template <typename Str> int AcceptTokenImpl(const Str& token) {
    SkipBlanks();
    const int64_t n = int64_t(token.size());
    if (n == 0)
        return 1;
    if (ParsePosition + n - 1 > StatementLength)
        return 0;
    const char16_t* at = StatementText.data() + (ParsePosition - 1);
    if (at[0] != Unit(token[0]))
        return 0;
    for (int64_t i = 1; i < n; ++i)
        if (at[i] != Unit(token[size_t(i)]))
            return 0;
    ParsePosition += n;
    return 1;
}

template <typename Str> int MatchKeywordImpl(const Str& word) {
    SkipBlanks();
    const int64_t n = int64_t(word.size());
    if (n == 0)
        return 0;
    char16_t c = CurrentChar();
    if (UpperAscii(c) != UpperAscii(Unit(word[0])))
        return 0;
    if (ParsePosition + n - 1 > StatementLength)
        return 0;
    const char16_t* at = StatementText.data() + (ParsePosition - 1);
    for (int64_t i = 1; i < n; ++i)
        if (UpperAscii(at[i]) != UpperAscii(Unit(word[size_t(i)])))
            return 0;
    // The word must end here: TO does not match at the start of TOTAL, as the next character still
    // belongs to the name.
    if (IsNameChar(StatementCharAt(ParsePosition + n)))
        return 0;
    ParsePosition += n;
    return 1;
}

} // namespace

int AcceptToken(std::u16string_view token) { return AcceptTokenImpl(token); }
int AcceptToken(std::string_view asciiToken) { return AcceptTokenImpl(asciiToken); }
int MatchKeyword(std::u16string_view word) { return MatchKeywordImpl(word); }
int MatchKeyword(std::string_view asciiWord) { return MatchKeywordImpl(asciiWord); }

// Returns the length of the name, or 0 without raising an error when none begins here. One type
// suffix character is included: two letters and a suffix from position 4 leave ParsePosition at 7
// and give 3.
int64_t ScanIdentifier(int64_t& start) {
    SkipBlanks();
    start = ParsePosition;
    if (!IsNameStartChar(CurrentChar()))
        return 0;
    int64_t p = ParsePosition + 1;
    while (p <= StatementLength && IsNameChar(StatementText[size_t(p - 1)]))
        ++p;
    if (p <= StatementLength && IsTypeSuffixChar(StatementText[size_t(p - 1)]))
        ++p;
    ParsePosition = p;
    return p - start;
}

Text ParseIdentifier() {
    int64_t start = 0;
    const int64_t n = ScanIdentifier(start);
    Text name;
    name.resize(size_t(n));
    for (int64_t i = 0; i < n; ++i)
        name[size_t(i)] = UpperAscii(StatementText[size_t(start - 1 + i)]);
    return name;
}

int AtEndOfStatement() {
    SkipBlanks();
    return ParsePosition > StatementLength ? 1 : 0;
}

int ExpectComma(std::u16string_view message) {
    if (AcceptToken(u","))
        return 1;
    RaiseError(message);
    return 0;
}

int ExpectComma(std::string_view message) {
    if (AcceptToken(u","))
        return 1;
    RaiseError(message);
    return 0;
}

void ExpectEndOfStatement() {
    if (ErrorPending || AtEndOfStatement())
        return;
    // AtEndOfStatement has skipped the blanks, so the quoted text begins at the first character
    // that was not used.
    Text message = u"Syntax error near '";
    message.append(StatementText, size_t(ParsePosition - 1));
    message += u"'";
    RaiseError(message);
}

Text RestOfStatement() {
    if (ParsePosition > StatementLength)
        return Text();
    std::u16string_view rest(StatementText);
    rest.remove_prefix(size_t(ParsePosition - 1));
    return Text(TrimSpaces(rest));
}

// The first error wins: while ErrorPending is set, later ones change neither the message nor the
// line.
void RaiseError(std::u16string_view message) {
    if (ErrorPending)
        return;
    ErrorPending = 1;
    ErrorMessage.assign(message.data(), message.size());
    ErrorLineIndex = CurrentLine;
}

void RaiseError(std::string_view utf8Message) {
    if (ErrorPending)
        return;
    RaiseError(Utf8ToText(utf8Message));
}


void RefuseInSingleLineIf(std::u16string_view keyword) {
    if (InlineMode)
        RaiseError(Text(keyword) +
                   (ExecuteActive ? u" cannot be used in EXECUTE" : u" cannot be used in a single-line IF"));
}

void RefuseInSingleLineIf(std::string_view keyword) {
    if (InlineMode)
        RefuseInSingleLineIf(Utf8ToText(keyword));
}

int IsIdentifierStart(std::u16string_view text) {
    if (text.empty())
        return 0;
    char16_t c = UpperAscii(text[0]);
    return ((c >= u'A' && c <= u'Z') || c == u'_') ? 1 : 0;
}

int StartsWithDigit(std::u16string_view text) {
    return (!text.empty() && IsDigitChar(text[0])) ? 1 : 0;
}

// Returns a position from 1 to len + 1, the latter when only white space is left; a start below 1
// counts as 1.
int64_t SkipWhiteSpaceAt(std::u16string_view text, int64_t p) {
    const int64_t len = int64_t(text.size());
    if (p < 1)
        p = 1;
    while (p <= len) {
        char16_t c = text[size_t(p - 1)];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return p;
        ++p;
    }
    return len + 1;
}

// A final LF ends its line and opens no new one, so two lines count as 2 with or without it.
int64_t CountTextLines(std::u16string_view text) {
    if (text.empty())
        return 0;
    int64_t lf = 0;
    for (char16_t c : text)
        if (c == u'\n')
            ++lf;
    return text.back() == u'\n' ? lf : lf + 1;
}

// P.X(3) gives P here but P.X in StripIndexSuffix, which cuts only at the parenthesis.
Text BaseNameOf(std::u16string_view key) {
    size_t p = key.find_first_of(u".{(");
    return Text(p == std::u16string_view::npos ? key : key.substr(0, p));
}

Text StripIndexSuffix(std::u16string_view key) {
    size_t p = key.find(u'(');
    return Text(p == std::u16string_view::npos ? key : key.substr(0, p));
}

// Keeps the low eight bits: 300 gives &H2C and -1 gives &HFF.
Text FormatHexByte(int64_t n) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    unsigned b = unsigned(uint64_t(n) & 255u);
    Text t = u"&H";
    t += digits[b >> 4];
    t += digits[b & 15];
    return t;
}

// 65535 gives -1 and 32768 gives -32768; higher bits are dropped, so 65537 gives 1.
int64_t SignExtend16(int64_t n) { return int64_t(int16_t(uint16_t(uint64_t(n) & 0xFFFFu))); }

// start is the position of the opening parenthesis, counted from 1. For F(A,B(1,2)) with start 2
// the inner comma lies at depth 1, so the result is 2 and closePos is 11. closePos stays 0 when no
// matching parenthesis is found.
int64_t CountArguments(std::u16string_view text, int64_t start, int64_t& closePos) {
    closePos = 0;
    bool inQuotes = false;
    bool content = false;
    int64_t separators = 0;
    int64_t depth = 0;
    const int64_t len = int64_t(text.size());
    for (int64_t p = start + 1; p <= len; ++p) {
        if (p < 1)
            continue;
        char16_t c = text[size_t(p - 1)];
        if (c == u'"') {
            inQuotes = !inQuotes;
            content = true;
            continue;
        }
        if (inQuotes)
            continue;
        if (c == u'(') {
            ++depth;
            content = true;
        } else if (c == u')') {
            if (depth == 0) {
                closePos = p;
                break;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            ++separators;
        } else if (c != u' ') {
            content = true;
        }
    }
    // content tells F( ) with 0 arguments from F(A) with 1; a lone comma makes two, both empty.
    return (content || separators > 0) ? separators + 1 : 0;
}

// text must not point into list, which is cleared first. Commas in quotes or parentheses do not
// split, so A, F(1,2) gives two pieces. Empty text gives one empty piece, where CountArguments
// would give 0.
void SplitArguments(std::u16string_view text, std::vector<Text>& list) {
    list.clear();
    bool inQuotes = false;
    int64_t depth = 0;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0) {
                list.emplace_back(TrimSpaces(text.substr(pieceStart, i - pieceStart)));
                pieceStart = i + 1;
            }
        }
    }
    list.emplace_back(TrimSpaces(text.substr(pieceStart)));
}

int IsWholeParenGroup(std::u16string_view text) {
    if (text.empty() || text[0] != u'(')
        return 0;
    bool inQuotes = false;
    int64_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes) {
            if (c == u'(')
                ++depth;
            else if (c == u')') {
                --depth;
                // The first return to depth 0 closes the opening parenthesis, so it has to be the
                // last character: (A)+(B) gets there at index 2 of 7 characters and gives 0.
                if (depth == 0)
                    return i + 1 == text.size() ? 1 : 0;
            }
        }
    }
    return 0;
}

} // namespace tav
