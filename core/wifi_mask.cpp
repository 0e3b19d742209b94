#include "core/wifi_mask.h"

#include <algorithm>

namespace tav {

namespace {

enum : uint8_t { LexCode = 0, LexQuoted = 1, LexComment = 2 };
enum : uint8_t { StageNone = 0, StageName = 1, StagePassword = 2 };
enum : uint8_t { PendingNone = 0, PendingOption = 1, PendingWeb = 2 };

// A line of the board is at most 255 characters (its echo a little more): a reading that
// would make one longer was not a continuation after all.
constexpr size_t kLongestBoardLine = 512;
// Readings carried at once; more only arise from pathological text.
constexpr size_t kMostReadings = 8;
constexpr size_t kLongestWord = 9;

template <class C> bool IsBlank(C c) {
    return c == C(' ') || c == C('\t');
}

// A character that continues a name, keyword or number (ASCII only, as MMBasic names are).
template <class C> bool IsNameChar(C c) {
    return (c >= C('A') && c <= C('Z')) || (c >= C('a') && c <= C('z')) ||
           (c >= C('0') && c <= C('9')) || c == C('_') || c == C('.');
}

template <class C> bool IsOperatorChar(C c) {
    return c == C('+') || c == C('-') || c == C('*') || c == C('/') || c == C('^') ||
           c == C('=') || c == C('<') || c == C('>') || c == C('\\');
}

bool IsOperatorWord(const std::string &w) {
    return w == "AND" || w == "OR" || w == "XOR" || w == "MOD" || w == "NOT" || w == "INV";
}

// A word that may still grow into one of the keywords that matter.
bool MayBecomeKeyword(const std::string &w) {
    for (std::string_view k : {"OPTION", "WIFI", "WEB", "CONNECT", "REM"})
        if (k.substr(0, std::min(k.size(), w.size())) == w && w.size() <= k.size())
            return true;
    return false;
}

struct ScanResult {
    bool Dropped = false;         // what followed could not continue the reading
    std::vector<size_t> PasswordStarts; // where a password's first character stands
};

// One reading over s from its state r: marks the characters of the passwords' literal
// texts in secret.
class Scanner {
  public:
    Scanner(WifiMaskReading &r, std::vector<bool> &secret) : R(r), Secret(secret) {}

    template <class C> ScanResult Run(std::basic_string_view<C> s) {
        ScanResult result;
        for (size_t i = 0; i < s.size() && !result.Dropped; ++i) {
            const C c = s[i];
            if (R.Lex == LexComment)
                break;
            if (R.Lex == LexQuoted) {
                if (c == C('"'))
                    R.Lex = LexCode;
                else if (R.Stage == StagePassword)
                    Secret[i] = true;
                continue;
            }
            if (IsNameChar(c)) {
                if (R.Word.size() < kLongestWord)
                    R.Word.push_back(char(UpperAscii(char16_t(c)) & 0x7F));
                else
                    R.Word = std::string(kLongestWord + 1, '#'); // too long to matter
                continue;
            }
            if (!R.Word.empty() && !EndWord()) {
                result.Dropped = true;
                break;
            }
            if (!Char(c, s, i, result)) {
                result.Dropped = true;
                break;
            }
        }
        return result;
    }

    // The word read so far ends (the line ends after it).
    bool EndWord() {
        std::string w;
        w.swap(R.Word);
        if (R.Stage == StageNone) {
            if (R.Pending != PendingNone && R.BlankSincePending &&
                w == (R.Pending == PendingOption ? "WIFI" : "CONNECT")) {
                R.Stage = StageName;
                R.ExpectOperand = true;
                R.Depth = 0;
                R.Pending = PendingNone;
            } else if (w == "OPTION" || w == "WEB") {
                R.Pending = w == "WEB" ? PendingWeb : PendingOption;
                R.BlankSincePending = false;
            } else {
                R.Pending = PendingNone;
                if (w == "REM")
                    R.Lex = LexComment;
            }
            return true;
        }
        if (R.Depth > 0)
            return true;
        if (w == "THEN" || w == "ELSE") {
            R.Stage = StageNone;
            return true;
        }
        if (IsOperatorWord(w)) {
            R.ExpectOperand = true;
            return true;
        }
        return Operand();
    }

  private:
    // An operand starts: two operands in a row are no expression, so a reading that got
    // here from an earlier piece was wrong.
    bool Operand() {
        if (R.ExpectOperand) {
            R.ExpectOperand = false;
            return true;
        }
        return !R.Started;
    }

    template <class C>
    bool Char(C c, std::basic_string_view<C> s, size_t i, ScanResult &result) {
        if (R.Stage == StageNone) {
            if (c == C('"'))
                R.Lex = LexQuoted;
            else if (c == C('\''))
                R.Lex = LexComment;
            if (IsBlank(c))
                R.BlankSincePending = R.Pending != PendingNone;
            else
                R.Pending = PendingNone;
            return true;
        }
        if (c == C('"')) {
            R.Lex = LexQuoted;
            return R.Depth > 0 || Operand();
        }
        if (c == C('\'') || c == C(':')) {
            R.Lex = c == C(':') ? LexCode : LexComment;
            R.Stage = StageNone;
            R.Depth = 0;
            return true;
        }
        if (c == C('(')) {
            if (R.Depth == 0 && R.ExpectOperand)
                R.ExpectOperand = false; // a bracketed operand
            ++R.Depth;
            return true;
        }
        if (c == C(')')) {
            if (R.Depth > 0)
                --R.Depth;
            return true;
        }
        if (R.Depth > 0)
            return true;
        if (c == C(',')) {
            if (R.Stage == StageName) {
                R.Stage = StagePassword;
                R.ExpectOperand = true;
                size_t p = i + 1;
                while (p < s.size() && IsBlank(s[p]))
                    ++p;
                result.PasswordStarts.push_back(p);
            } else {
                R.Stage = StageNone;
            }
            return true;
        }
        if (IsOperatorChar(c))
            R.ExpectOperand = true;
        return true;
    }

    WifiMaskReading &R;
    std::vector<bool> &Secret;
};

bool SameReading(const WifiMaskReading &a, const WifiMaskReading &b) {
    return a.Lex == b.Lex && a.Stage == b.Stage && a.Pending == b.Pending &&
           a.BlankSincePending == b.BlankSincePending && a.ExpectOperand == b.ExpectOperand &&
           a.Depth == b.Depth && a.Word == b.Word;
}

// A reading whose end can still matter to the next piece.
bool StillOpen(const WifiMaskReading &r) {
    if (r.Lex == LexComment)
        return false;
    return r.Lex == LexQuoted || r.Stage != StageNone || r.Pending != PendingNone ||
           (!r.Word.empty() && MayBecomeKeyword(r.Word));
}

template <class C> std::vector<WifiPasswordSpan> Runs(const std::vector<bool> &secret) {
    std::vector<WifiPasswordSpan> spans;
    for (size_t i = 0; i < secret.size(); ++i) {
        if (!secret[i])
            continue;
        size_t j = i;
        while (j < secret.size() && secret[j])
            ++j;
        spans.push_back({i, j});
        i = j;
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
        for (const char16_t *m = kWifiPasswordMask; *m; ++m)
            out.push_back(C(*m));
        from = span.End;
    }
    out.append(view.substr(from));
    return out;
}

// One whole line of code, read from its start.
template <class C>
std::vector<WifiPasswordSpan> FindInLine(std::basic_string_view<C> s,
                                         std::vector<size_t> *passwordStarts = nullptr) {
    std::vector<bool> secret(s.size(), false);
    WifiMaskReading r;
    Scanner scanner(r, secret);
    ScanResult result = scanner.template Run<C>(s);
    if (passwordStarts)
        *passwordStarts = std::move(result.PasswordStarts);
    return Runs<C>(secret);
}

template <class C> std::basic_string<C> MaskLine(const std::basic_string<C> &line) {
    const std::basic_string_view<C> view(line);
    return MaskSpans(view, FindInLine(view));
}

} // namespace

std::vector<WifiPasswordSpan> FindWifiPasswords(std::u16string_view line) {
    return FindInLine(line);
}

std::vector<WifiPasswordSpan> FindWifiPasswords(std::string_view line) {
    return FindInLine(line);
}

std::string MaskWifiPassword(const std::string &line) {
    return MaskLine(line);
}

Text MaskWifiPassword(const Text &line) {
    return MaskLine(line);
}

std::string MaskWifiPasswordWrapped(WifiMaskCarry &carry, const std::string &line) {
    const std::string_view view(line);
    // The piece as the start of a new line, and as the continuation of each open reading.
    std::vector<WifiMaskReading> readings = std::move(carry.Readings);
    for (WifiMaskReading &r : readings)
        r.Started = true;
    readings.push_back(WifiMaskReading{});
    std::vector<bool> secret(line.size(), false);
    std::vector<WifiMaskReading> next;
    for (WifiMaskReading &r : readings) {
        std::vector<bool> mine(line.size(), false);
        Scanner scanner(r, mine);
        if (scanner.Run(view).Dropped)
            continue;
        for (size_t i = 0; i < mine.size(); ++i)
            if (mine[i])
                secret[i] = true;
        r.LineLength += line.size();
        r.Started = true;
        if (!StillOpen(r) || r.LineLength > kLongestBoardLine)
            continue;
        auto same = std::find_if(next.begin(), next.end(), [&](const WifiMaskReading &o) {
            return SameReading(o, r);
        });
        if (same == next.end())
            next.push_back(std::move(r));
        else
            same->LineLength = std::min(same->LineLength, r.LineLength);
    }
    // The newest readings are the likeliest: a flood of odd text keeps only a few.
    if (next.size() > kMostReadings)
        next.erase(next.begin(), next.end() - std::ptrdiff_t(kMostReadings));
    carry.Readings = std::move(next);
    return MaskSpans(view, Runs<char>(secret));
}

Text MaskWifiPasswordInCode(const Text &line) {
    return MaskLine(line);
}

std::vector<WifiPasswordSpan> FindMaskedWifiPasswords(std::u16string_view line) {
    const std::u16string_view mask = kWifiPasswordMask;
    std::vector<size_t> starts;
    std::vector<WifiPasswordSpan> masked;
    for (const WifiPasswordSpan &span : FindInLine(line, &starts))
        if (line.substr(span.Start, span.End - span.Start) == mask)
            masked.push_back(span);
    // A password that an older Tavrino replaced whole by the mask, quotes and all.
    for (size_t start : starts)
        if (line.substr(start, mask.size()) == mask &&
            (start + mask.size() == line.size() || line[start + mask.size()] != u'*'))
            masked.push_back({start, start + mask.size()});
    std::sort(masked.begin(), masked.end(),
              [](const WifiPasswordSpan &a, const WifiPasswordSpan &b) { return a.Start < b.Start; });
    return masked;
}

} // namespace tav
