/*
 * Turns preferences text into groups of keys, looks up and changes values in memory, and formats
 * the whole back into the bytes of the file. ParseIniText and the writing procedures both go
 * through EnsureIniGroup and FindKey before they add anything, so a known name is used again
 * rather than doubled. The look-ups end in FindIndexed, which updates the name index beside the
 * list even for a const IniFile. Pointers and references handed out point into the vectors and
 * last only until entries are added or removed.
 */
#include "core/ini_file.h"

#include "core/text_file.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tav {

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimBlanksAndTabs(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The position of the first entry named name in list (keys or groups), or -1.
template <typename Entry>
int64_t FindIndexed(const std::vector<Entry> &list, IniNameIndex &index, std::u16string_view name) {
    // The first pass uses the index as it stands; the second runs only after a position proved
    // wrong and the index was emptied.
    for (int pass = 0; pass < 2; ++pass) {
        if (index.Indexed > list.size()) {
            index.Positions.Clear();
            index.Indexed = 0;
        }
        // Takes in only the entries added since the last look-up, which keeps reading a long list
        // linear.
        for (; index.Indexed < list.size(); ++index.Indexed) {
            bool inserted = false;
            size_t &position = index.Positions.Insert(list[index.Indexed].Name, &inserted);
            // A repeated name gets its existing entry back and is left alone, so the position of
            // the first one stands.
            if (inserted)
                position = index.Indexed;
        }
        const size_t *position = index.Positions.Find(name);
        if (!position)
            return -1;
        // The position is only a hint: the name is compared again, as other code can replace an
        // entry without the index noticing.
        if (*position < list.size() && EqualsNoCase(list[*position].Name, name))
            return int64_t(*position);
        // The list was changed in place behind the index: build it again.
        index.Positions.Clear();
        index.Indexed = 0;
    }
    return -1;
}

IniKey *FindKey(IniGroup &group, std::u16string_view key) {
    const int64_t at = FindIndexed(group.Keys, group.KeyIndex, key);
    return at < 0 ? nullptr : &group.Keys[size_t(at)];
}

const IniKey *FindKey(const IniGroup &group, std::u16string_view key) {
    const int64_t at = FindIndexed(group.Keys, group.KeyIndex, key);
    return at < 0 ? nullptr : &group.Keys[size_t(at)];
}

// ASCII digits and signs only: a value with anything else is no number.
bool ToAscii(std::u16string_view value, std::string &out) {
    out.clear();
    for (char16_t c : value) {
        if (c > 0x7F)
            return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

} // namespace

// Walks the text line by line; current is the group that takes the next key. A group line without
// a closing bracket leaves current as it was, so the keys after it join the group before.
IniFile ParseIniText(std::u16string_view text) {
    IniFile ini;
    IniGroup *current = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        std::u16string_view line = TrimBlanksAndTabs(text.substr(start, end - start));
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() &&
            text[end + 1] == u'\n')
            ++end;
        start = end + 1;
        if (line.empty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            size_t close = line.find(u']');
            if (close == std::u16string_view::npos)
                continue; // malformed group line
            // Adding a group can move the others in memory, so current is taken afresh from each
            // call. Text after the closing bracket is dropped.
            current = &EnsureIniGroup(ini, TrimBlanksAndTabs(line.substr(1, close - 1)));
            continue;
        }
        // The first equals sign splits the line, so a = b=c gives the key a with the value b=c.
        size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos)
            continue; // neither group nor key
        std::u16string_view name = TrimBlanksAndTabs(line.substr(0, eq));
        if (name.empty())
            continue;
        // No group was made yet, so the group "" becomes the first in the list, where
        // FormatIniFile writes it without a header.
        if (!current)
            current = &EnsureIniGroup(ini, u"");
        if (!FindKey(*current, name))
            current->Keys.push_back({Text(name), Text(TrimBlanksAndTabs(line.substr(eq + 1)))});
    }
    return ini;
}

std::string FormatIniFile(const IniFile &ini) {
    Text out;
    out += u"\r\n";
    for (const auto &group : ini.Groups) {
        if (group.Name.empty() && group.Keys.empty())
            continue;
        // Further down the list the group "" does get a header, [], or its keys would be read back
        // into the group before it.
        if (!group.Name.empty() || &group != &ini.Groups.front()) {
            out += u'[';
            out += group.Name;
            out += u"]\r\n";
        }
        for (const auto &key : group.Keys) {
            // A value cannot hold a line end: it would make a second line.
            Text value = key.Value;
            for (auto &c : value)
                if (c == u'\r' || c == u'\n')
                    c = u' ';
            out += key.Name;
            out += u" = ";
            out += value;
            out += u"\r\n";
        }
    }
    return "\xEF\xBB\xBF" + TextToUtf8(out);
}

bool ReadIniFile(const std::string &path, IniFile &ini, bool *tooLarge) {
    ini = IniFile{};
    Text text;
    if (!ReadTextFile(path, text, kMaxIniFileBytes, tooLarge))
        return false;
    ini = ParseIniText(text);
    return true;
}

bool WriteIniFile(const std::string &path, const IniFile &ini, unsigned mode, bool forceMode) {
    return WriteFileAtomically(path, FormatIniFile(ini), mode, forceMode);
}

const IniGroup *FindIniGroup(const IniFile &ini, std::u16string_view group) {
    const int64_t at = FindIndexed(ini.Groups, ini.GroupIndex, group);
    return at < 0 ? nullptr : &ini.Groups[size_t(at)];
}

IniGroup *FindIniGroup(IniFile &ini, std::u16string_view group) {
    const int64_t at = FindIndexed(ini.Groups, ini.GroupIndex, group);
    return at < 0 ? nullptr : &ini.Groups[size_t(at)];
}

bool HasIniGroup(const IniFile &ini, std::u16string_view group) {
    return FindIniGroup(ini, group) != nullptr;
}

// A key with an empty value gives a pointer to an empty Text, not nullptr, so the typed reads use
// their default only for an absent key.
const Text *FindIniValue(const IniFile &ini, std::u16string_view group, std::u16string_view key) {
    const IniGroup *g = FindIniGroup(ini, group);
    const IniKey *k = g ? FindKey(*g, key) : nullptr;
    return k ? &k->Value : nullptr;
}

// Reads the sign by hand and the digits as an unsigned magnitude. The digits must reach the end of
// the value, so 1.5 and 12abc give 0.
int64_t IniTextToInteger(std::u16string_view value) {
    std::string s;
    if (!ToAscii(TrimBlanksAndTabs(value), s) || s.empty())
        return 0;
    const char *first = s.data();
    const char *last = s.data() + s.size();
    bool negative = false;
    if (*first == '+' || *first == '-') {
        negative = *first == '-';
        ++first;
    }
    if (first == last)
        return 0;
    uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(first, last, magnitude);
    // Tested before the range: on overflow from_chars still moves past all the digits, so
    // 99999999999999999999 goes on to be clamped, while the same digits followed by a letter give
    // 0.
    if (ptr != last)
        return 0;
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The negative side reaches one further: 9223372036854775808 is clamped without a sign but in
    // range after a minus. As that magnitude does not fit in int64_t, the minimum is returned
    // below without negating.
    if (ec == std::errc::result_out_of_range || magnitude > maxPositive + (negative ? 1 : 0))
        return negative ? std::numeric_limits<int64_t>::min()
                        : std::numeric_limits<int64_t>::max();
    if (negative)
        return magnitude == maxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                            : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

// Takes exponents, so 1e3 gives 1000. Unlike the integer reading it does not clamp: 1e400 is out
// of range and gives 0.
double IniTextToDouble(std::u16string_view value) {
    std::string s;
    if (!ToAscii(TrimBlanksAndTabs(value), s) || s.empty())
        return 0;
    const char *first = s.data();
    if (*first == '+')
        ++first;
    double result = 0;
    auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), result);
    // from_chars also accepts inf and nan, which the last test turns into 0.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(result))
        return 0;
    return result;
}

// Infinities and NaN are written as 0, the value IniTextToDouble would give for them.
Text IniDoubleToText(double value) {
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return u"0";
    return Latin1ToText(std::string_view(buffer, static_cast<size_t>(ptr - buffer)));
}

Text ReadIniString(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                   std::u16string_view defaultValue) {
    const Text *v = FindIniValue(ini, group, key);
    return v ? *v : Text(defaultValue);
}

int64_t ReadIniInteger(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                       int64_t defaultValue) {
    const Text *v = FindIniValue(ini, group, key);
    return v ? IniTextToInteger(*v) : defaultValue;
}

double ReadIniDouble(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                     double defaultValue) {
    const Text *v = FindIniValue(ini, group, key);
    return v ? IniTextToDouble(*v) : defaultValue;
}

IniGroup &EnsureIniGroup(IniFile &ini, std::u16string_view group) {
    if (IniGroup *g = FindIniGroup(ini, group))
        return *g;
    ini.Groups.emplace_back();
    ini.Groups.back().Name = Text(group);
    return ini.Groups.back();
}

void WriteIniString(IniFile &ini, std::u16string_view group, std::u16string_view key,
                    std::u16string_view value) {
    IniGroup &g = EnsureIniGroup(ini, group);
    // Keeps the rule for IniKey that ParseIniText follows: no blanks or TABs at either end of a
    // value.
    Text trimmed(TrimBlanksAndTabs(value));
    if (IniKey *k = FindKey(g, key))
        k->Value = trimmed;
    else
        g.Keys.push_back({Text(key), trimmed});
}

void WriteIniInteger(IniFile &ini, std::u16string_view group, std::u16string_view key,
                     int64_t value) {
    WriteIniString(ini, group, key, Latin1ToText(std::to_string(value)));
}

void WriteIniDouble(IniFile &ini, std::u16string_view group, std::u16string_view key,
                    double value) {
    WriteIniString(ini, group, key, IniDoubleToText(value));
}

void RemoveIniKey(IniFile &ini, std::u16string_view group, std::u16string_view key) {
    IniGroup *g = FindIniGroup(ini, group);
    if (!g)
        return;
    const int64_t at = FindIndexed(g->Keys, g->KeyIndex, key);
    if (at < 0)
        return;
    g->Keys.erase(g->Keys.begin() + at);
    // Without this, removing B from A, B, C and then appending D would leave Indexed at 3 for a
    // list of 3, and D would be reported absent.
    g->KeyIndex = IniNameIndex{}; // the positions after it moved
}

} // namespace tav
