#include "shell/boards.h"

#include <fstream>
#include <sstream>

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

std::vector<Text> SplitLines(const Text &text) {
    std::vector<Text> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t lf = text.find(u'\n', pos);
        if (lf == Text::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        lines.push_back(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
    return lines;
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
    if (!ReadTextFile(CommandsFolder + "hardware.lst", text))
        return;
    for (const Text &raw : SplitLines(text)) {
        if (BoardCount >= BoardListMax)
            break;
        Text line(TrimSpaces(raw));
        if (line.empty() || line[0] == u';')
            continue;
        size_t eq = line.find(u'=');
        if (eq == Text::npos || eq == 0)
            continue;
        Text name(TrimSpaces(std::u16string_view(line).substr(0, eq)));
        Text rest = line.substr(eq + 1);
        size_t semi = rest.find(u';');
        Text files(TrimSpaces(std::u16string_view(rest).substr(0, semi)));
        if (!IsPlainFileName(name))
            continue; // a name that could reach outside the folder is refused
        AddBoard(name, files);
    }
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

// "CMD NAME syntax" or "FUNC NAME syntax" with tabs and runs of blanks made one blank.
void TakeCommandLine(const Text &raw) {
    Text line;
    line.reserve(raw.size());
    for (char16_t c : raw) {
        if (c == u'\t')
            c = u' ';
        if (c == u' ' && !line.empty() && line.back() == u' ')
            continue;
        line.push_back(c);
    }
    std::u16string_view trimmed = TrimSpaces(line);
    if (trimmed.empty() || trimmed[0] == u';')
        return;
    size_t sp1 = trimmed.find(u' ');
    if (sp1 == std::u16string_view::npos)
        return;
    Text kind = UpperText(trimmed.substr(0, sp1));
    std::u16string_view after = trimmed.substr(sp1 + 1);
    size_t sp2 = after.find(u' ');
    Text name = UpperText(after.substr(0, sp2));
    Text syntax = sp2 == std::u16string_view::npos ? Text() : Text(TrimSpaces(after.substr(sp2 + 1)));
    if (name.empty())
        return;
    if (kind == u"CMD")
        BoardCommands.Insert(name) = syntax;
    else if (kind == u"FUNC")
        BoardFunctions.Insert(name) = syntax;
}

void AddBuiltinExtras() {
    if (IsWebMiteBoard && !BoardCommands.Contains(u"WEB")) {
        BoardCommands.Insert(u"WEB") =
            u"WEB CONNECT | NTP | SCAN | MQTT CONNECT | PUBLISH | SUBSCRIBE | UNSUBSCRIBE | "
            u"CLOSE | OPEN TCP CLIENT | STREAM | TCP CLIENT REQUEST | STREAM | CLOSE TCP CLIENT "
            u"| TCP INTERRUPT | READ | SEND | CLOSE | TRANSMIT PAGE | FILE | CODE | UDP "
            u"INTERRUPT | SEND | SMTP | REQUEST";
        BoardFunctions.Insert(u"JSON$") = u"JSON$(array%(), item$)";
        BoardFunctions.Insert(u"MM.MESSAGE$") = u"MM.MESSAGE$";
        BoardFunctions.Insert(u"MM.TOPIC$") = u"MM.TOPIC$";
        if (Text *option = BoardCommands.Find(u"OPTION"))
            *option += u" | WIFI | TCP SERVER PORT | UDP SERVER PORT | TELNET CONSOLE ON | OFF | "
                       u"ONLY | TFTP | WEB MESSAGES";
    }
    if (IsRp2350Board && !BoardCommands.Contains(u"STEPPER")) {
        BoardCommands.Insert(u"STEPPER") = u"STEPPER ...  (RP2350 only)";
        BoardCommands.Insert(u"ASTRO") = u"ASTRO body alt, az [, ra, dec]  (uses LOCATION; RP2350 only)";
        BoardCommands.Insert(u"STAR") = u"STAR body alt, az [, ra, dec]  (uses the GPS; RP2350 only)";
        BoardCommands.Insert(u"LOCATION") = u"LOCATION date$, lat, long [, sidereal]  (UTC; RP2350 only)";
        BoardCommands.Insert(u"CMM2") = u"CMM2 LOAD | RUN file$  (RP2350 only)";
    }
}

} // namespace

std::string FindCommandsFolder() {
    std::string folder = ProgramFolder() + "commands/";
    std::ifstream probe(folder + "common.txt");
    return probe.good() ? folder : std::string();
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
    Text text;
    if (!ReadTextFile(CommandsFolder + fileName, text))
        return 0;
    for (const Text &line : SplitLines(text))
        TakeCommandLine(line);
    return 1;
}

void LoadBoardCommandSet(const Text &boardName) {
    BoardCommands.Clear();
    BoardFunctions.Clear();
    NameKindCache.Clear();
    DropStatementCaches();
    CheckedKeywordCache.Clear();
    BoardName = boardName;
    Text upper = UpperText(boardName);
    IsWebMiteBoard = HasText(upper, u"WEBMITE");
    IsRp2350Board = HasText(upper, u"2350");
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
        size_t pos = 0;
        while (pos <= files->size()) {
            size_t comma = files->find(u',', pos);
            Text entry(TrimSpaces(std::u16string_view(*files).substr(
                pos, comma == Text::npos ? Text::npos : comma - pos)));
            if (!entry.empty() && !ReadBoardCommandFile(TextToUtf8(entry)))
                missing += u" " + entry;
            if (comma == Text::npos)
                break;
            pos = comma + 1;
        }
    }
    AddBuiltinExtras();
    BoardRestriction = 1;
    RefreshKeywordColouring();
    if (!missing.empty())
        SetStatusText(u"Hardware: " + boardName + u" - missing file(s) in the commands folder:" +
                      missing +
                      u" (Tavrino's built-in list is used; copy the new commands files next to Tavrino)");
    else if (BoardListNotice.empty())
        SetStatusText(u"Hardware: " + boardName + u" (" +
                      Utf8ToText(std::to_string(BoardCommands.count)) + u" commands, " +
                      Utf8ToText(std::to_string(BoardFunctions.count)) + u" functions)");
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
