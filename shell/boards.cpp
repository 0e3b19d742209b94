#include "shell/boards.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "core/app_paths.h"
#include "core/ids.h"
#include "core/text_file.h"
#include "interpreter/executor.h"
#include "interpreter/expression.h"
#include "platform/ui/ui.h"
#include "shell/status_bar.h"
#include "interpreter/statement_cache.h"

namespace tav {

std::vector<Text> BoardNames;
std::vector<int> BoardHasFiles;
int BoardCount = 0;
NameMap<Text> BoardFilesMap;
int SelectedBoard = 0;
std::string CommandsFolder;
Text BoardListNotice;



namespace {

// A board definition file is a list of names; a bigger file is none of them.
constexpr int64_t kMaxBoardFileBytes = int64_t(4) << 20;

struct BuiltinBoard {
    const char16_t *Name;
    const char16_t *Files;
};
const BuiltinBoard BuiltinBoards[] = {
    {u"PicoMiteRP2040", u"picomite.txt"},
    {u"PicoMiteRP2350", u"picomite.txt,rp2350.txt"},
    {u"WebMiteRP2040", u"picomite.txt,webmite.txt"},
    {u"WebMiteRP2350", u"picomite.txt,webmite.txt,rp2350.txt"},
};

bool HasText(const Text &hay, std::u16string_view needle) { return hay.find(needle) != Text::npos; }

// A name or file from hardware.lst must stay a plain name inside the commands folder.
bool IsPlainFileName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c == 0 || c == u':')
            return false;
    return true;
}

// Calls take(line) for every line of text: LF, CR LF and a lone CR end a line, as the
// text file decoder reads them. Unit is char (plain ASCII bytes) or char16_t.
template <typename Unit, typename Fn> void ForEachLine(std::basic_string_view<Unit> text, Fn take) {
    const size_t n = text.size();
    for (size_t pos = 0;;) {
        size_t end = pos;
        while (end < n && text[end] != Unit('\n') && text[end] != Unit('\r'))
            ++end;
        take(text.substr(pos, end - pos));
        if (end == n)
            return;
        pos = end + 1;
        if (text[end] == Unit('\r') && pos < n && text[pos] == Unit('\n'))
            ++pos;
    }
}

// The same for plain ASCII bytes, a line at a time.
template <typename Fn> void ForEachLine(std::string_view text, Fn take) {
    const char *p = text.data(), *end = p + text.size();
    for (;;) {
        const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = lf ? lf : end;
        bool crlf = false;
        while (const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(stop - p)))) {
            take(std::string_view(p, size_t(cr - p)));
            p = cr + 1;
            if (p == lf) {
                crlf = true;
                break;
            }
        }
        if (!crlf)
            take(std::string_view(p, size_t(stop - p)));
        if (!lf)
            return;
        p = lf + 1;
    }
}

bool IsPlainAscii(std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes.data() + i, 8);
        if (eight & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

void AddBoard(const Text &name, const Text &files) {
    bool withFiles = !files.empty() && files != u"-";
    BoardNames.push_back(name);
    BoardHasFiles.push_back(withFiles ? 1 : 0);
    if (withFiles)
        BoardFilesMap.Insert(name) = files;
    ++BoardCount;
}

void ReadHardwareList() {
    Text text;
    if (!ReadTextFile(CommandsFolder + "hardware.lst", text, kMaxBoardFileBytes))
        return;
    ForEachLine(std::u16string_view(text), [](std::u16string_view raw) {
        if (BoardCount >= BoardListMax)
            return;
        std::u16string_view line = TrimSpaces(raw);
        if (line.empty() || line[0] == u';')
            return;
        size_t eq = line.find(u'=');
        if (eq == Text::npos || eq == 0)
            return;
        std::u16string_view name = TrimSpaces(line.substr(0, eq));
        std::u16string_view rest = line.substr(eq + 1);
        std::u16string_view files = TrimSpaces(rest.substr(0, rest.find(u';')));
        if (!IsPlainFileName(name))
            return; // a name that could reach outside the folder is refused
        AddBoard(Text(name), Text(files));
    });
}

void RebuildBoardMenu() {
    if (MenuExists(PopupBoardList))
        FreeMenu(PopupBoardList);
    CreatePopupMenu(PopupBoardList);
    for (int i = 0; i < BoardCount; ++i) {
        Text text = BoardNames[size_t(i)];
        if (!BoardHasFiles[size_t(i)])
            text += u"   (not implemented yet)";
        MenuItem(PopupBoardList, MenuIdBoardFirst + i, text);
        if (!BoardHasFiles[size_t(i)])
            DisableMenuItem(PopupBoardList, MenuIdBoardFirst + i, true);
    }
}

void RefreshKeywordColouring() {
    if (BoardHooks.SetEditorKeywords)
        BoardHooks.SetEditorKeywords();
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

template <typename Unit> bool WordIs(std::basic_string_view<Unit> word, std::string_view upper) {
    if (word.size() != upper.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (UpperAscii(char16_t(word[i])) != char16_t(upper[i]))
            return false;
    return true;
}

// "CMD NAME syntax" or "FUNC NAME syntax": blanks are spaces and tabs, and each run of them
// in the syntax becomes one space. A line starting with ";" is a comment. Calls
// take(isFunction, name, syntax) for a line that names a word.
template <typename Unit, typename Take> void ReadCommandLine(std::basic_string_view<Unit> line, Take take) {
    using View = std::basic_string_view<Unit>;
    const Unit *p = line.data(), *end = p + line.size();
    while (p != end && IsBlank(char16_t(*p)))
        ++p;
    if (p == end || *p == Unit(';'))
        return;
    const Unit *kind = p;
    while (p != end && !IsBlank(char16_t(*p)))
        ++p;
    const View kindWord(kind, size_t(p - kind));
    while (p != end && IsBlank(char16_t(*p)))
        ++p;
    if (p == end)
        return; // a word alone names nothing
    const bool command = WordIs(kindWord, "CMD");
    if (!command && !WordIs(kindWord, "FUNC"))
        return;
    const Unit *name = p;
    while (p != end && !IsBlank(char16_t(*p)))
        ++p;
    const View nameWord(name, size_t(p - name));
    while (p != end && IsBlank(char16_t(*p)))
        ++p;
    while (end != p && IsBlank(char16_t(end[-1])))
        --end;
    take(!command, nameWord, View(p, size_t(end - p)));
}

// Puts a line's word into its table (a later line replaces an earlier one). key is
// scratch room for the name.
template <typename Unit>
void TakeCommandLine(bool function, std::basic_string_view<Unit> name,
                     std::basic_string_view<Unit> text, Text &key) {
    key.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        key[i] = char16_t(name[i]);
    NameMap<Text> &map = function ? BoardFunctions.Stored() : BoardCommands.Stored();
    Text &syntax = map.Insert(key);
    syntax.resize(text.size());
    char16_t *out = syntax.data();
    const Unit *p = text.data(), *end = p + text.size();
    while (p != end) {
        if (IsBlank(char16_t(*p))) {
            *out++ = u' ';
            while (IsBlank(char16_t(*p))) // the syntax ends with no blank
                ++p;
        }
        *out++ = char16_t(*p++);
    }
    syntax.resize(size_t(out - syntax.data()));
}

// Calls take(entry) for every file of a board's comma-separated list, blanks trimmed.
template <typename Fn> void ForEachListedFile(const Text &files, Fn take) {
    size_t pos = 0;
    while (pos <= files.size()) {
        size_t comma = files.find(u',', pos);
        take(TrimSpaces(std::u16string_view(files).substr(
            pos, comma == Text::npos ? Text::npos : comma - pos)));
        if (comma == Text::npos)
            break;
        pos = comma + 1;
    }
}

// The board's chip family, decided once from its record in the board list: a board whose
// command files include rp2350.txt is an RP2350 board (the HDMI boards say so only
// there), and so is one whose name holds 2350. Every RP2350-only word and feature
// follows this one flag.
bool IsRp2350Record(const Text &boardName, const Text &upperName) {
    if (HasText(upperName, u"2350"))
        return true;
    const Text *files = BoardFilesMap.Find(boardName);
    if (!files)
        return false;
    bool listed = false;
    ForEachListedFile(*files, [&](std::u16string_view entry) {
        listed = listed || EqualsNoCase(entry, u"rp2350.txt");
    });
    return listed;
}

// The words every board of a kind has, whatever its files say.
void AddBoardExtras(NameMap<Text> &commands, NameMap<Text> &functions) {
    if (IsWebMiteBoard && !commands.Contains(u"WEB")) {
        commands.Insert(u"WEB") =
            u"WEB CONNECT | NTP | SCAN | MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | "
            u"CLOSE | OPEN TCP CLIENT | STREAM | TCP CLIENT REQUEST | STREAM | CLOSE TCP CLIENT "
            u"| TCP INTERRUPT | READ | SEND | CLOSE | TRANSMIT PAGE | FILE | CODE | UDP "
            u"INTERRUPT | SEND | SMTP | REQUEST";
        functions.Insert(u"JSON$") = u"JSON$(array%(), item$)";
        functions.Insert(u"MM.MESSAGE$") = u"MM.MESSAGE$";
        functions.Insert(u"MM.TOPIC$") = u"MM.TOPIC$";
        if (Text *option = commands.Find(u"OPTION"))
            *option += u" | WIFI | TCP SERVER PORT | UDP SERVER PORT | TELNET CONSOLE ON | OFF | "
                       u"ONLY | TFTP | WEB MESSAGES";
    }
    if (IsRp2350Board && !commands.Contains(u"STEPPER")) {
        commands.Insert(u"STEPPER") = u"STEPPER ...  (RP2350 only)";
        commands.Insert(u"ASTRO") = u"ASTRO body alt, az [, ra, dec]  (uses LOCATION; RP2350 only)";
        commands.Insert(u"STAR") = u"STAR body alt, az [, ra, dec]  (uses the GPS; RP2350 only)";
        commands.Insert(u"LOCATION") = u"LOCATION date$, lat, long [, sidereal]  (UTC; RP2350 only)";
        commands.Insert(u"CMM2") = u"CMM2 LOAD | RUN file$  (RP2350 only)";
    }
}

// The chosen board's command files, read but not yet put into the tables: plain ASCII
// as it is, anything else decoded.
struct CommandFile {
    std::string Bytes;
    Text Decoded;
    bool Ascii = true;
};
std::vector<CommandFile> PendingCommandFiles;

// Puts the waiting files' words into BoardCommands and BoardFunctions, in file order,
// then the board's extras: the tables as reading every file at once would have made them.
void FillPendingCommandFiles() {
    Text key;
    const auto take = [&](bool function, auto name, auto syntax) {
        TakeCommandLine(function, name, syntax, key);
    };
    for (const CommandFile &file : PendingCommandFiles) {
        if (file.Ascii)
            ForEachLine(std::string_view(file.Bytes), [&](std::string_view line) { ReadCommandLine(line, take); });
        else
            ForEachLine(std::u16string_view(file.Decoded),
                        [&](std::u16string_view line) { ReadCommandLine(line, take); });
    }
    PendingCommandFiles.clear();
    PendingCommandFiles.shrink_to_fit();
    AddBoardExtras(BoardCommands.Stored(), BoardFunctions.Stored());
}

} // namespace

std::string FindCommandsFolder() {
    std::string folder = ProgramFolder() + "commands/";
    const int probe = ::open((folder + "common.txt").c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        return std::string();
    ::close(probe);
    return folder;
}

int FindBoardByName(std::u16string_view name) {
    for (int i = 0; i < BoardCount; ++i)
        if (EqualsNoCase(BoardNames[size_t(i)], name))
            return i;
    return -1;
}

void LoadBoardList() {
    CommandsFolder = FindCommandsFolder();
    BoardNames.clear();
    BoardHasFiles.clear();
    BoardFilesMap.Clear();
    BoardCount = 0;
    BoardListNotice.clear();
    if (!CommandsFolder.empty())
        ReadHardwareList();
    for (const BuiltinBoard &b : BuiltinBoards) {
        int index = FindBoardByName(b.Name);
        if (index < 0) {
            if (BoardCount >= BoardListMax)
                continue;
            AddBoard(b.Name, u"");
            index = BoardCount - 1;
        }
        if (!BoardHasFiles[size_t(index)]) {
            BoardHasFiles[size_t(index)] = 1;
            BoardFilesMap.Insert(BoardNames[size_t(index)]) = b.Files;
            if (!CommandsFolder.empty())
                BoardListNotice = u"commands\\hardware.lst is older than this Tavrino, so the "
                                  u"WebMite and RP2350 boards come from Tavrino's own list (copy "
                                  u"the new commands files)";
        }
    }
    RebuildBoardMenu();
    for (int i = 0; i < BoardCount; ++i)
        if (BoardHasFiles[size_t(i)]) {
            SelectBoardByIndex(i);
            break;
        }
}

int ReadBoardCommandFile(const std::string &fileName) {
    Text name = Utf8ToText(fileName);
    if (CommandsFolder.empty() || !IsPlainFileName(name))
        return 0;
    CommandFile file;
    if (!ReadWholeFile(CommandsFolder + fileName, file.Bytes, kMaxBoardFileBytes))
        return 0;
    // Plain ASCII (the files as shipped) is kept as it is; anything else is decoded.
    if (!IsPlainAscii(file.Bytes)) {
        file.Ascii = false;
        file.Decoded = DecodeTextFileBytes(file.Bytes);
        file.Bytes.clear();
    }
    PendingCommandFiles.push_back(std::move(file));
    PendingBoardWords = &FillPendingCommandFiles;
    return 1;
}

void LoadBoardCommandSet(const Text &boardName) {
    // A notice of the last choice still to be made counts its words: made before they go.
    StatusText();
    // The last choice's words, filled in or still waiting, go.
    PendingBoardWords = nullptr;
    PendingCommandFiles.clear();
    BoardCommands.Stored().Clear();
    BoardFunctions.Stored().Clear();
    NameKindCache.Clear();
    DropStatementCaches();
    CheckedKeywordCache.Clear();
    BoardName = boardName;
    Text upper = UpperText(boardName);
    IsWebMiteBoard = HasText(upper, u"WEBMITE");
    IsRp2350Board = IsRp2350Record(boardName, upper);
    IsVideoBoard = HasText(upper, u"VGA") || HasText(upper, u"HDMI");
    if (IsVideoBoard && BoardHooks.SwitchDisplayToVga)
        BoardHooks.SwitchDisplayToVga();
    BoardRestriction = 0;
    if (CommandsFolder.empty()) {
        RefreshKeywordColouring();
        SetStatusText(u"No commands folder found: every command Tavrino knows is allowed");
        return;
    }
    if (!ReadBoardCommandFile("common.txt")) {
        RefreshKeywordColouring();
        SetStatusText(u"commands\\common.txt is missing: every command Tavrino knows is allowed");
        return;
    }
    Text missing;
    if (const Text *files = BoardFilesMap.Find(boardName)) {
        ForEachListedFile(*files, [&](std::u16string_view entry) {
            if (!entry.empty() && !ReadBoardCommandFile(TextToUtf8(Text(entry))))
                missing += u" " + Text(entry);
        });
    }
    BoardRestriction = 1;
    RefreshKeywordColouring();
    if (!missing.empty())
        SetStatusText(u"Hardware: " + boardName + u" - missing file(s) in the commands folder:" +
                      missing +
                      u" (Tavrino's built-in list is used; copy the new commands files next to Tavrino)");
    else if (BoardListNotice.empty())
        // The counts are the filled tables' sizes, so the tables are filled when the
        // text is first needed (at once where a status bar shows it).
        SetStatusTextLater([boardName] {
            return u"Hardware: " + boardName + u" (" + DecimalText(int64_t(BoardCommands.Size())) +
                   u" commands, " + DecimalText(int64_t(BoardFunctions.Size())) + u" functions)";
        });
    else
        SetStatusText(u"Hardware: " + boardName + u" - " + BoardListNotice);
}

int SelectBoardByIndex(int index) {
    if (index < 0 || index >= BoardCount || !BoardHasFiles[size_t(index)])
        return 1;
    SelectedBoard = index;
    for (int i = 0; i < BoardCount; ++i)
        SetMenuItemState(PopupBoardList, MenuIdBoardFirst + i, i == index);
    const Text &name = BoardNames[size_t(index)];
    if (GadgetExists(GadgetBoardButton))
        SetGadgetText(GadgetBoardButton, name + u"  \u25BE");
    LoadBoardCommandSet(name);
    if (WindowExists(WindowMain) && BoardHooks.UpdateMainTitle)
        BoardHooks.UpdateMainTitle();
    if (GadgetExists(GadgetBoardPicture) && BoardHooks.RedrawBoardPicture)
        BoardHooks.RedrawBoardPicture();
    if (MenuExists(MenuBarMain) && BoardHooks.BuildMainMenu)
        BoardHooks.BuildMainMenu();
    if (BoardHooks.DetectAndOpenUsedModules)
        BoardHooks.DetectAndOpenUsedModules();
    return 0;
}

} // namespace tav
