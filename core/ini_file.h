// Preferences files (the settings file, project files): groups of key = value lines.
//
// The written form is UTF-8 with a byte-order mark and an empty line, then for each
// group "[Name]" and its "key = value" lines, every line ending in CR LF, no blank line
// between groups. Groups and keys are found without regard to case and keep the order
// in which they were read or first written. Reading takes whatever a text file holds:
// lines that are neither a group nor a key are dropped, never a crash.
#pragma once
#include "core/name_map.h"
#include "core/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tav {

struct IniKey {
    Text Name;
    Text Value; // blanks and TABs at both ends already dropped
};

// Where each name stands in a list of keys or groups, so that a file of many keys reads
// in linear time. A cache: the procedures below keep it, and entries appended to the
// list by other code are taken in at the next look-up.
struct IniNameIndex {
    NameMap<size_t> Positions; // the first entry of each name
    size_t Indexed = 0;        // entries of the list taken in so far
};

struct IniGroup {
    Text Name;
    std::vector<IniKey> Keys; // in file order
    mutable IniNameIndex KeyIndex;
};

struct IniFile {
    std::vector<IniGroup> Groups; // in file order; keys before any group go in a group ""
    mutable IniNameIndex GroupIndex;
};

// Parses the text of a preferences file (LF, CR LF or CR line ends). A key that occurs
// twice in a group keeps its first value; a group that occurs twice is merged.
IniFile ParseIniText(std::u16string_view text);
// The file's bytes: BOM, empty line, groups, CR LF line ends.
std::string FormatIniFile(const IniFile &ini);

// Settings and project files are a few kilobytes; a bigger file is none of them.
constexpr int64_t kMaxIniFileBytes = int64_t(8) << 20;
// Reads the file at path. Returns false (and an empty ini) when it is missing or
// cannot be read; tooLarge (when given) is set when it is over kMaxIniFileBytes.
bool ReadIniFile(const std::string &path, IniFile &ini, bool *tooLarge = nullptr);
// Writes the whole file atomically (temporary file, flush, rename). Returns false when it cannot be written, leaving the
// previous file as it was. A new file gets mode (less the umask); a replaced file keeps
// its permission unless forceMode is set.
bool WriteIniFile(const std::string &path, const IniFile &ini, unsigned mode = 0666,
                  bool forceMode = false);

// Look-ups, all without regard to case; nullptr when absent.
const IniGroup *FindIniGroup(const IniFile &ini, std::u16string_view group);
IniGroup *FindIniGroup(IniFile &ini, std::u16string_view group);
const Text *FindIniValue(const IniFile &ini, std::u16string_view group, std::u16string_view key);
bool HasIniGroup(const IniFile &ini, std::u16string_view group);

// Typed reads: a missing key gives the default; a number key whose value is no number
// (after trimming, not wholly a decimal number) reads as 0. Integers saturate.
Text ReadIniString(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                   std::u16string_view defaultValue);
int64_t ReadIniInteger(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                       int64_t defaultValue);
double ReadIniDouble(const IniFile &ini, std::u16string_view group, std::u16string_view key,
                     double defaultValue);

// The same number rules on a value already at hand.
int64_t IniTextToInteger(std::u16string_view value);
double IniTextToDouble(std::u16string_view value);
// Doubles are written in the shortest decimal form that reads back to the same value.
Text IniDoubleToText(double value);

// Writes: the group and key are added at the end of their lists when missing (a new
// group keeps the case given here); an existing key keeps its place and its case.
IniGroup &EnsureIniGroup(IniFile &ini, std::u16string_view group);
void WriteIniString(IniFile &ini, std::u16string_view group, std::u16string_view key,
                    std::u16string_view value);
void WriteIniInteger(IniFile &ini, std::u16string_view group, std::u16string_view key,
                     int64_t value);
void WriteIniDouble(IniFile &ini, std::u16string_view group, std::u16string_view key,
                    double value);
void RemoveIniKey(IniFile &ini, std::u16string_view group, std::u16string_view key);

} // namespace tav
