/*
 * Keeps chosen variables in a text file and puts them back into the globals. Each line is a
 * variable key, a TAB and the fields made by SerialiseVariable; in memory the file is a map from
 * key to those fields. VarSave reads the whole map, replaces the entries named in the statement
 * and writes everything back through SavedVariablesFile. VarRestore passes every entry through
 * DecodeEntry, which refuses lines that don't describe a sound variable, and skips those while
 * restoring the others.
 */
#include "language/var_save.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/parse_state.h"
#include "core/text.h"
#include "core/text_file.h"
#include "interpreter/program_table.h"
#include "interpreter/arrays.h"
#include "interpreter/variables.h"
#include "language/drives.h"

namespace tav {

namespace {

constexpr int64_t kSavedVariablesLimit = 16384; // bytes of flash they may take
// The file that holds them (a line of text per value) is never larger than this.
constexpr int64_t kMaxSavedVariablesFileBytes = int64_t(1) << 20;

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A field of hexadecimal digits; anything else (or nothing) reads as 0.
uint64_t HexField(std::u16string_view field) {
    uint64_t value = 0;
    // Sixteen digits fill the 64 bits; a longer field would push its first digits out, so it reads
    // as 0.
    if (field.empty() || field.size() > 16)
        return 0;
    for (char16_t c : field) {
        if (!IsHexDigit(c))
            return 0;
        // The character is known to be a hex digit, and the digits come before the letters in the
        // character set, so one comparison separates them; "b" gives 1 + 10 = 11.
        const int digit = c <= u'9' ? c - u'0' : (UpperAscii(c) - u'A' + 10);
        value = value << 4 | uint64_t(digit);
    }
    return value;
}

// A decimal field; anything that is not an integer reads as 0.
int64_t DecimalField(std::u16string_view field) {
    const std::string text = TextToUtf8(field);
    if (text.empty() || text.size() > 19)
        return 0;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone minus sign has no digits and reads as 0.
    if (i == text.size())
        return 0;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return 0;
    return std::stoll(text);
}

Text HexText(uint64_t value, int minDigits) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    Text out;
    // The body runs at least once, so 0 still gives one digit. Digits are taken from the low end
    // and put in front: 65 with minDigits 4 gives "1", then "41", then "0041".
    do {
        out.insert(out.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    while (int(out.size()) < minDigits)
        out.insert(out.begin(), u'0');
    return out;
}


// Fields 2 to 8 of a saved line, each followed by TAB but the last. The integer field
// is 2 for an integer, whose 64 bits are the number field (1, read back from older
// files, says the number field holds a float).
Text SerialiseVariable(const Variable& v) {
    Text text;
    // Four hex digits for each character keep a TAB or line end inside a string from being taken
    // for a separator when the file is read back.
    for (char16_t c : v.text)
        text += HexText(c, 4);
    // The number is stored as its bit pattern and not as decimal text, so a float comes back
    // exactly.
    const uint64_t bits = v.isInteger ? uint64_t(v.integer) : std::bit_cast<uint64_t>(v.number);
    return Text(v.isString ? u"1" : u"0") + u"\t" + (v.isInteger ? u"2" : u"0") + u"\t" +
           DecimalText(v.ndims) + u"\t" + DecimalText(v.ub1) + u"\t" + DecimalText(v.ub2) + u"\t" +
           HexText(bits, 1) + u"\t" + text;
}

// A text shorter than the prefix is safe to pass, since substr stops at its end and the comparison
// then fails.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The parts of a saved variable key: NAME, NAME() or NAME(i) / NAME(i,j).
struct SavedKey {
    Text name;               // with its type suffix
    bool descriptor = false; // NAME()
    int indexCount = 0;      // 1 or 2 for an element
    int64_t i = 0, j = 0;
};

// Splits a key by its shape alone, without looking up any variable. "A$(2,3)" gives the name A$,
// indexCount 2, i 2 and j 3; any other shape gives no value.
std::optional<SavedKey> ParseSavedKey(std::u16string_view key) {
    SavedKey k;
    size_t p = 0;
    if (key.empty() || !IsNameStartChar(key[0]))
        return std::nullopt;
    while (p < key.size() && IsNameChar(key[p]))
        ++p;
    if (p < key.size() && IsTypeSuffixChar(key[p]))
        ++p;
    k.name = Text(key.substr(0, p));
    const std::u16string_view rest = key.substr(p);
    if (rest.empty())
        return k;
    if (rest == u"()") {
        k.descriptor = true;
        return k;
    }
    if (rest.front() != u'(' || rest.back() != u')')
        return std::nullopt;
    // One character can't be both ( and ), so rest has at least two here and the subtraction can't
    // wrap below zero.
    const std::u16string_view inside = rest.substr(1, rest.size() - 2);
    const size_t comma = inside.find(u',');
    auto index = [](std::u16string_view digits, int64_t& out) {
        // Nine digits keep an index below 1000000000, well within int64_t.
        if (digits.empty() || digits.size() > 9)
            return false;
        for (char16_t c : digits)
            if (!IsDigitChar(c))
                return false;
        out = DecimalField(digits);
        return true;
    };
    if (comma == std::u16string_view::npos) {
        k.indexCount = 1;
        return index(inside, k.i) ? std::optional<SavedKey>(k) : std::nullopt;
    }
    // The split is at the first comma, so a second one ends up in the digits of j and makes the
    // key invalid.
    k.indexCount = 2;
    if (!index(inside.substr(0, comma), k.i) || !index(inside.substr(comma + 1), k.j))
        return std::nullopt;
    return k;
}

// One saved entry read back into a variable record; false when the line is no sound
// saved variable (savedvars.txt is a file anyone may have edited).
bool DecodeEntry(const Text& key, const Text& rest, const SavedVariableMap& saved,
                 Variable& out) {
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = rest.find(u'\t', start);
        fields.push_back(std::u16string_view(rest).substr(
            start, tab == Text::npos ? Text::npos : tab - start));
        if (tab == Text::npos)
            break;
        start = tab + 1;
    }
    // SerialiseVariable writes seven fields; a line with more is accepted and the extra ones are
    // ignored.
    if (fields.size() < 7)
        return false;
    const std::optional<SavedKey> k = ParseSavedKey(key);
    if (!k)
        return false;
    out.isString = DecimalField(fields[0]) != 0;
    const int64_t integerField = DecimalField(fields[1]);
    out.isInteger = integerField != 0;
    out.ndims = DecimalField(fields[2]);
    out.ub1 = DecimalField(fields[3]);
    out.ub2 = DecimalField(fields[4]);
    const uint64_t bits = HexField(fields[5]);
    out.number = std::bit_cast<double>(bits);
    if (out.isInteger) {
        out.integer = integerField == 2 ? int64_t(bits) : RoundToInt64(out.number);
        // For an integer, number is set to the same value, replacing the meaningless float that
        // its bits would make.
        out.number = double(out.integer);
    }
    out.text = HexToText(fields[6]);
    if (out.ndims < 0 || out.ndims > 2 || out.ub1 < 0 || out.ub2 < 0)
        return false;
    if (k->descriptor) {
        // A descriptor must have at least one dimension, and with a single dimension its second
        // bound must be 0.
        if (out.ndims == 0 || (out.ndims == 1 && out.ub2 != 0))
            return false;
        // No bigger than a DIM may ask for.
        const bool hadError = ErrorPending;
        const bool fits = ArraySizeFits(k->name, out.ndims, out.ub1, out.ub2);
        // An error left by the size test is dropped unless one was pending before, so an unsound
        // line is skipped and doesn't stop VAR RESTORE.
        if (!fits && !hadError)
            ClearError();
        return fits;
    }
    // From here on the key is a plain variable or an element, and neither has dimensions of its
    // own.
    if (out.ndims != 0)
        return false;
    if (k->indexCount == 0)
        return true;
    // An element must lie inside its array, saved beside it or already declared.
    const Text descriptorKey = k->name + u"()";
    Variable descriptor;
    const auto it = saved.find(descriptorKey);
    if (it != saved.end()) {
        // An empty map is enough: the key ends in "()", so the nested call returns from the
        // descriptor branch without looking at the map, and the recursion goes one level deep.
        SavedVariableMap none;
        if (!DecodeEntry(descriptorKey, it->second, none, descriptor))
            return false;
    } else if (const Variable* existing = FindVariableAt(0, descriptorKey)) {
        descriptor = *existing;
    } else {
        return false;
    }
    // "DAT(3,4)" needs a two-dimensional DAT() with bounds of at least 3 and 4. With one index, j
    // is not compared.
    return k->indexCount == descriptor.ndims && k->i <= descriptor.ub1 &&
           (k->indexCount == 1 || k->j <= descriptor.ub2);
}

// VAR SAVE var [, var ...]
void VarSave() {
    SavedVariableMap saved;
    // Starting from what is already on file makes VAR SAVE add to or replace earlier saves instead
    // of discarding them.
    ReadSavedVariables(saved);
    do {
        const Text name = ParseIdentifier();
        if (name.empty()) {
            RaiseError(u"VAR SAVE: variable name expected");
            return;
        }
        bool array = false;
        if (AcceptToken("(")) {
            if (!AcceptToken(")")) {
                RaiseError(u"VAR SAVE takes whole arrays, e.g. dat()");
                return;
            }
            array = true;
        }
        if (FindVariableScope(name + u"{}") >= 0) {
            RaiseError(u"VAR SAVE: Tavrino can't save structures yet");
            return;
        }
        if (array) {
            const int64_t level = FindVariableScope(name + u"()");
            if (level < 0) {
                RaiseError(u"Array " + name + u" is not declared");
                return;
            }
            const Text prefix = name + u"(";
            // Old entries go first; otherwise an array saved again with smaller bounds would leave
            // elements that lie outside it. The bracket in the prefix keeps DAT from matching
            // DATA.
            std::erase_if(saved, [&](const auto& entry) { return StartsWith(entry.first, prefix); });
            // The prefix picks up both the descriptor DAT() and the elements that have entries of
            // their own, such as DAT(1).
            ForEachEntry(Scopes[level].variables, [&](const Text& key, const Variable& v) {
                if (StartsWith(key, prefix))
                    saved[key] = SerialiseVariable(v);
            });
        } else {
            const int64_t level = FindVariableScope(name);
            if (level < 0) {
                RaiseError(name + u" is not declared");
                return;
            }
            saved[name] = SerialiseVariable(*FindVariableAt(level, name));
        }
    } while (AcceptToken(","));
    ExpectEndOfStatement();
    // The file is written once the whole list has parsed, so an error in a later variable leaves
    // the earlier save untouched.
    if (ErrorPending)
        return;
    SavedVariablesFile(saved);
}

// VAR RESTORE: every saved entry back into the globals.
void VarRestore() {
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    SavedVariableMap saved;
    ReadSavedVariables(saved);
    for (const auto& [key, rest] : saved) {
        Variable restored;
        if (!DecodeEntry(key, rest, saved, restored))
            continue;
        if (IsElementKey(key)) {
            // Its array was restored or declared before it (keys sort NAME() first).
            if (const VarRef element = FindRefAt(0, key, true)) {
                // An array declared with the other kind of value keeps its contents; strings and
                // numbers are not converted into each other.
                if (element.IsString() != restored.isString)
                    continue;
                if (restored.isInteger)
                    element.SetInteger(restored.integer);
                else
                    element.SetNumber(restored.number);
                element.SetStr(restored.text);
            }
            continue;
        }
        bool inserted = false;
        Variable& v = Scopes[0].variables.Insert(key, &inserted);
        // A constant that already exists under this name keeps its value, and the saved one is
        // passed over.
        if (!inserted && v.isConstant)
            continue;
        if (v.isString != restored.isString || v.ndims != restored.ndims)
            v.elements.reset();
        v.isString = restored.isString;
        v.isInteger = restored.isInteger;
        v.ndims = restored.ndims;
        v.ub1 = restored.ub1;
        v.ub2 = restored.ub2;
        ++ArrayShapeChanges;
        v.number = restored.number;
        v.integer = restored.integer;
        v.text = std::move(restored.text);
        PrescannedGlobals.erase(UpperText(key));
    }
}

} // namespace

void ReadSavedVariables(SavedVariableMap& map) {
    // Cleared before the read, so a file that is absent or can't be read gives an empty map and
    // not the caller's old entries.
    map.clear();
    Text text;
    if (!ReadTextFile(SavedVariablesPath(), text, kMaxSavedVariablesFileBytes))
        return;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        // A last line without a line end still counts; start then moves past the end of the text
        // and stops the loop.
        if (end == Text::npos)
            end = text.size();
        const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find(u'\t');
        // A line without a TAB, or with nothing before it, has no key and is skipped. If a key
        // occurs twice, the later line wins.
        if (tab == std::u16string_view::npos || tab == 0)
            continue;
        map[Text(line.substr(0, tab))] = Text(line.substr(tab + 1));
    }
}

int SavedVariablesFile(const SavedVariableMap& map) {
    int64_t total = 0;
    for (const auto& [key, rest] : map) {
        const size_t lastTab = rest.rfind(u'\t');
        // The text is the last field and takes four hex digits a character, hence the division by
        // 4 below. A$ holding HELLO counts 2 for the key, 20 / 4 = 5 for the text and 8 for the
        // value, 15 in all.
        const int64_t textHex = lastTab == Text::npos ? 0 : int64_t(rest.size() - lastTab - 1);
        total += int64_t(key.size()) + textHex / 4 + 8;
    }
    // Refused before anything is written, so the previous file stays as it was.
    if (total > kSavedVariablesLimit) {
        RaiseError(u"VAR SAVE: the saved variables would need more than 16KB");
        return 0;
    }
    Text out;
    for (const auto& [key, rest] : map)
        out += key + u"\t" + rest + u"\r\n";
    const Text path = SavedVariablesPath();
    if (!WriteFileAtomically(TextToUtf8(path), TextToUtf8(out))) {
        RaiseError(u"VAR SAVE: can't write " + path);
        return 0;
    }
    return 1;
}

Text HexToText(std::u16string_view hex) {
    Text text;
    // Reverses the four-digit groups of SerialiseVariable: "00410042" gives "AB". A shorter last
    // group is read as it stands, and a group with a character that is not a hex digit becomes
    // character 0.
    for (size_t p = 0; p < hex.size(); p += 4)
        text.push_back(char16_t(HexField(hex.substr(p, 4))));
    return text;
}

void DeleteSavedVariables() {
    std::error_code ec;
    // With an error code passed in, a failed removal raises nothing, so VAR CLEAR with no saved
    // file is simply done.
    std::filesystem::remove(TextToUtf8(SavedVariablesPath()), ec);
}

void CmdVar(std::u16string_view rest) {
    SetStatementText(rest);
    if (MatchKeyword("SAVE")) {
        VarSave();
    } else if (MatchKeyword("RESTORE")) {
        VarRestore();
    } else if (MatchKeyword("CLEAR")) {
        // Checked before the deletion, so VAR CLEAR followed by stray text raises an error and
        // keeps the saved variables.
        ExpectEndOfStatement();
        if (!ErrorPending)
            DeleteSavedVariables();
    } else {
        RaiseError(u"Use VAR SAVE var [, var ...], VAR RESTORE or VAR CLEAR");
    }
}

} // namespace tav
