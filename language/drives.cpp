#include "language/drives.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_paths.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "platform/ui/ui.h"
#include "core/board_commands.h"
#include "core/host.h"
#include "core/settings_record.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

// Symbolic links followed while checking one path; more means a loop.
constexpr int kMaxLinkHops = 40;
// The drives' sizes in bytes.
constexpr int64_t kDriveASizeRp2040 = 1474560;
constexpr int64_t kDriveASizeRp2350 = 2621440;
constexpr int64_t kSdCardSize = 3965190144;

fs::path PcPath(std::u16string_view t) {
    return fs::path(TextToUtf8(t));
}

Text WithSlash(Text folder) {
    if (folder.empty() || folder.back() != u'/')
        folder.push_back(u'/');
    return folder;
}

bool IsFolder(const Text &path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(PcPath(path), ec);
}

// An existing folder, or one made now (with its parents).
bool FolderExistsOrMade(const Text &path) {
    if (IsFolder(path))
        return true;
    std::error_code ec;
    fs::create_directories(PcPath(path), ec);
    return IsFolder(path);
}

bool HoldsCommandsFolder(const Text &folder) {
    return IsFolder(WithSlash(folder) + u"commands");
}

Text ProgramFolderText() {
    return WithSlash(Utf8ToText(ProgramFolder()));
}

// The program's own folder, or the board definitions' folder, must never be a drive.
bool RefusedAsDriveA(const Text &folder) {
    return EqualsNoCase(WithSlash(folder), ProgramFolderText()) || HoldsCommandsFolder(folder);
}

// A program run from the folder it was built in: a rebuild or a clean of that folder
// must never take the user's files with it.
bool ProgramInBuildTree() {
    const Text folder = ProgramFolderText();
    std::error_code ec;
    return IsFolder(folder + u"CMakeFiles") || fs::exists(PcPath(folder + u"CMakeCache.txt"), ec);
}

// A default drive folder: beside the program when it exists or can be made there (and
// the program is not in its build folder), else in the user's documents folder (made
// when missing; a failure shows later, when a file operation on the drive fails with
// its own message).
Text DefaultDriveFolder(const char16_t *besideProgram, const char16_t *inDocuments) {
    Text folder = ProgramFolderText() + besideProgram + u"/";
    if (!ProgramInBuildTree() && FolderExistsOrMade(folder))
        return folder;
    folder = WithSlash(Utf8ToText(DocumentsFolder())) + inDocuments + u"/";
    FolderExistsOrMade(folder);
    return folder;
}

void MoveToFront(std::array<Text, kRecentFolderCount> &list, const Text &folder) {
    int found = -1;
    for (int i = 0; i < kRecentFolderCount; i++)
        if (EqualsNoCase(list[size_t(i)], folder)) {
            found = i;
            break;
        }
    int last = found < 0 ? kRecentFolderCount - 1 : found;
    for (int i = last; i > 0; i--)
        list[size_t(i)] = list[size_t(i - 1)];
    list[0] = folder;
}

void RebuildMenu() {
    if (MenuExists(MenuBarMain))
        Host.BuildMainMenu();
}

// The entry of folder whose name equals name without regard to case, as the board's FAT
// file system finds it; "" when there is none. Several candidates (possible on this
// platform, not on FAT): the first in name order, so the choice does not depend on the
// order the folder lists them.
std::string FindNameNoCase(const std::string &folder, const std::string &name) {
    std::string best;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return best;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        if (EqualsNoCase(entryName, std::string_view(name)) && (best.empty() || entryName < best))
            best = entryName;
    }
    closedir(dir);
    return best;
}

// The kind of entry a PC path names, without following a final symbolic link.
enum class EntryKind { Missing, Link, Other };

EntryKind EntryKindOf(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return EntryKind::Missing;
    return S_ISLNK(st.st_mode) ? EntryKind::Link : EntryKind::Other;
}

bool ReadLinkTarget(const std::string &path, std::string &target) {
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0 || size_t(n) >= buffer.size())
        return false;
    target.assign(buffer.data(), size_t(n));
    return true;
}

// The parts of a path, in order; empty parts and "." dropped.
std::vector<std::string> SplitPathParts(const std::string &target) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos)
            end = target.size();
        if (end > start && target.compare(start, end - start, ".") != 0)
            parts.push_back(target.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Walks the parts of a normalised Pico path from the drive's root as the PC's file
// system would, following every symbolic link, and fixes the case of names that do not
// exist as written. Returns false when the walk leaves the root (or the links loop);
// else names holds the parts to put after the root. The folder reached is kept as one
// string that grows and shrinks at its end, so a path of many parts costs time in
// proportion to its length.
bool ResolveUnderRoot(const Text &root, std::vector<std::string> &names) {
    std::error_code ec;
    fs::path rootPath = fs::weakly_canonical(PcPath(root), ec);
    if (ec)
        rootPath = PcPath(root).lexically_normal();
    std::string rootReal = rootPath.string();
    while (rootReal.size() > 1 && rootReal.back() == '/')
        rootReal.pop_back();
    // at: the folder reached, without a trailing "/" ("" for the PC's own root).
    std::string at = rootReal == "/" ? std::string() : rootReal;
    struct Step {
        std::string name;
        int original; // index in names, or -1 for a part that came from a link
    };
    std::deque<Step> pending;
    for (size_t i = 0; i < names.size(); i++)
        pending.push_back({names[i], int(i)});
    int hops = 0;
    bool missing = false; // once a part is missing, nothing after it can be a link
    while (!pending.empty()) {
        Step step = std::move(pending.front());
        pending.pop_front();
        if (step.name == ".")
            continue;
        if (step.name == "..") {
            const size_t slash = at.rfind('/');
            at.resize(slash == std::string::npos ? 0 : slash);
            continue;
        }
        const size_t atLength = at.size();
        at += '/';
        at += step.name;
        EntryKind kind = missing ? EntryKind::Missing : EntryKindOf(at);
        if (!missing && kind == EntryKind::Missing) {
            const std::string folder = atLength == 0 ? std::string("/") : at.substr(0, atLength);
            std::string match = FindNameNoCase(folder, step.name);
            if (!match.empty()) {
                if (step.original >= 0)
                    names[size_t(step.original)] = match;
                at.resize(atLength + 1);
                at += match;
                kind = EntryKindOf(at);
            } else {
                missing = true;
            }
        }
        if (kind == EntryKind::Link) {
            if (++hops > kMaxLinkHops)
                return false;
            std::string target;
            if (!ReadLinkTarget(at, target))
                return false;
            at.resize(atLength);
            if (!target.empty() && target[0] == '/')
                at.clear();
            std::vector<std::string> parts = SplitPathParts(target);
            for (auto p = parts.rbegin(); p != parts.rend(); ++p)
                pending.push_front({std::move(*p), -1});
        }
    }
    if (rootReal == "/")
        return true;
    return at == rootReal || (at.size() > rootReal.size() && at.compare(0, rootReal.size(), rootReal) == 0 &&
                              at[rootReal.size()] == '/');
}

} // namespace

Text DriveName(int drive) {
    return drive == 1 ? Text(u"B:") : Text(u"A:");
}

void TakeDriveSettings() {
    DriveARoot = Settings.Board.DriveAFolderSetting;
    DriveBRoot = Settings.Board.DriveBFolderSetting;
    CurrentDrive = 0;
    DriveACurrentDir = u"/";
    DriveBCurrentDir = u"/";
}

void ResetDriveStateForTests() {
    DriveARoot.clear();
    DriveBRoot.clear();
    CurrentDrive = 0;
    DriveACurrentDir = u"/";
    DriveBCurrentDir = u"/";
    FlashFolder.clear();
}

int PathDrive(std::u16string_view path) {
    std::u16string_view t = TrimSpaces(path);
    if (t.size() >= 2 && t[1] == u':') {
        char16_t letter = UpperAscii(t[0]);
        if (letter == u'A')
            return 0;
        if (letter == u'B')
            return 1;
    }
    return CurrentDrive;
}

Text NormalisePicoPath(std::u16string_view path) {
    Text t(TrimSpaces(path));
    std::replace(t.begin(), t.end(), u'\\', u'/');
    const int drive = PathDrive(t);
    if (t.size() >= 2 && t[1] == u':' && (UpperAscii(t[0]) == u'A' || UpperAscii(t[0]) == u'B'))
        t.erase(0, 2);
    if (t.empty() || t[0] != u'/')
        t = (drive == 1 ? DriveBCurrentDir : DriveACurrentDir) + t;
    std::vector<Text> names;
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find(u'/', start);
        if (end == Text::npos)
            end = t.size();
        Text part = t.substr(start, end - start);
        if (part == u"..") {
            if (!names.empty())
                names.pop_back();
        } else if (!part.empty() && part != u".") {
            names.push_back(std::move(part));
        }
        start = end + 1;
    }
    Text out;
    for (const Text &name : names)
        out += u"/" + name;
    return out.empty() ? Text(u"/") : out;
}

int CheckSdCard() {
    if (Settings.Board.SdCardCsPin < 0) {
        RaiseError(u"SD card not configured");
        return 0;
    }
    if (!Settings.Board.SdCardPresent) {
        RaiseError(u"SD card not found");
        return 0;
    }
    EnsureDriveBFolder();
    return 1;
}

Text PicoPathToPcPath(std::u16string_view path) {
    const int drive = PathDrive(path);
    if (drive == 1) {
        if (!CheckSdCard())
            return Text();
    } else {
        EnsureDriveAFolder();
    }
    // A NUL would cut the name short on the way to the PC's file system.
    if (path.find(u'\0') != std::u16string_view::npos) {
        RaiseError(u"Invalid file name");
        return Text();
    }
    // No PC path is longer than the platform's limit: a longer name is refused before
    // any work is spent on it (each code unit is at least one byte of the PC path).
    if (path.size() >= PATH_MAX || TextToUtf8(path).size() >= PATH_MAX) {
        RaiseError(u"File name too long");
        return Text();
    }
    const Text &root = drive == 1 ? DriveBRoot : DriveARoot;
    const Text normalised = NormalisePicoPath(path);
    std::vector<std::string> names = SplitPathParts(TextToUtf8(normalised));
    if (!ResolveUnderRoot(root, names)) {
        RaiseError(u"Access denied: " + Text(TrimSpaces(path)) + u" leads outside drive " +
                   DriveName(drive));
        return Text();
    }
    Text out = root;
    for (size_t i = 0; i < names.size(); i++) {
        if (i)
            out += u"/";
        out += Utf8ToText(names[i]);
    }
    return out;
}

void EnsureDriveAFolder() {
    if (!DriveARoot.empty()) {
        DriveARoot = WithSlash(DriveARoot);
        // A relative folder would move with the working folder, and one that cannot be
        // made would leave the drive nowhere: both give way to the default.
        if (RefusedAsDriveA(DriveARoot) || !PcPath(DriveARoot).is_absolute() ||
            !FolderExistsOrMade(DriveARoot))
            DriveARoot.clear();
    }
    if (DriveARoot.empty())
        DriveARoot = DefaultDriveFolder(u"Drive A", u"Tavrino Drive A");
}

void EnsureDriveBFolder() {
    if (!DriveBRoot.empty()) {
        DriveBRoot = WithSlash(DriveBRoot);
        if (PcPath(DriveBRoot).is_absolute() && FolderExistsOrMade(DriveBRoot))
            return;
    }
    DriveBRoot = DefaultDriveFolder(u"Drive B", u"Tavrino Drive B");
}

void UseDriveAFolder(const Text &folder) {
    Text chosen = folder;
    if (!chosen.empty()) {
        chosen = WithSlash(chosen);
        if (RefusedAsDriveA(chosen))
            chosen += u"Drive A/";
    }
    DriveARoot = chosen;
    EnsureDriveAFolder();
    BoardSettings &b = Settings.Board;
    b.DriveAFolderSetting =
        EqualsNoCase(DriveARoot, ProgramFolderText() + u"Drive A/") ? Text() : DriveARoot;
    if (!b.DriveAFolderSetting.empty())
        MoveToFront(b.RecentDriveAFolders, b.DriveAFolderSetting);
    DriveACurrentDir = u"/";
    Host.SetStatusText(u"Drive A: is " + DriveARoot);
    RebuildMenu();
}

void UseDriveBFolder(const Text &folder) {
    DriveBRoot = folder.empty() ? Text() : WithSlash(folder);
    EnsureDriveBFolder();
    BoardSettings &b = Settings.Board;
    b.DriveBFolderSetting =
        EqualsNoCase(DriveBRoot, ProgramFolderText() + u"Drive B/") ? Text() : DriveBRoot;
    if (!b.DriveBFolderSetting.empty())
        MoveToFront(b.RecentDriveBFolders, b.DriveBFolderSetting);
    DriveBCurrentDir = u"/";
    Host.SetStatusText(u"Drive B: (the SD card) is " + DriveBRoot);
    RebuildMenu();
}

void ChooseDriveAFolder() {
    EnsureDriveAFolder();
    Text chosen = PathRequester(u"Folder for the Pico's drive A: (Make New Folder makes a new one)",
                                DriveARoot);
    if (!chosen.empty())
        UseDriveAFolder(chosen);
}

void ChooseDriveBFolder() {
    EnsureDriveBFolder();
    Text chosen = PathRequester(
        u"Folder for the Pico's SD card, drive B: (Make New Folder makes a new one)", DriveBRoot);
    if (!chosen.empty())
        UseDriveBFolder(chosen);
}

void UseRecentDriveAFolder(int index) {
    if (index < 0 || index >= kRecentFolderCount)
        return;
    const Text entry = Settings.Board.RecentDriveAFolders[size_t(index)];
    if (IsFolder(entry))
        UseDriveAFolder(entry);
}

void UseRecentDriveBFolder(int index) {
    if (index < 0 || index >= kRecentFolderCount)
        return;
    const Text entry = Settings.Board.RecentDriveBFolders[size_t(index)];
    if (IsFolder(entry))
        UseDriveBFolder(entry);
}

Text CurrentDirectoryText() {
    Text dir = CurrentDrive == 1 ? DriveBCurrentDir : DriveACurrentDir;
    if (dir.size() > 1 && dir.back() == u'/')
        dir.pop_back();
    if (dir.empty())
        dir = u"/";
    return DriveName(CurrentDrive) + dir;
}

int64_t DriveSizeBytes(int drive) {
    if (drive == 1)
        return kSdCardSize;
    return IsRp2350Board ? kDriveASizeRp2350 : kDriveASizeRp2040;
}

int64_t DriveAUsedBytes() { return FolderUsedBytes(DriveARoot); }

bool LeadsInsideDrive(const Text &pcPath) {
    const int drive = DriveOfPcPath(pcPath);
    if (drive < 0)
        return false;
    std::error_code ec;
    const fs::path real = fs::canonical(PcPath(pcPath), ec);
    if (ec)
        return false;
    fs::path root = fs::weakly_canonical(PcPath(drive == 1 ? DriveBRoot : DriveARoot), ec);
    if (ec)
        return false;
    std::string r = root.string(), p = real.string();
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return p == r || r == "/" || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
}

int64_t ProgramFlashBytes() { return (IsRp2350Board ? 316 : 180) * int64_t(1024); }

Text FlashSlotLimitText() {
    return u"a flash slot holds " + Latin1ToText(std::to_string(kFlashSlotBytes)) + u" bytes";
}

Text ProgramFlashLimitText() {
    return u"the program flash holds " + Latin1ToText(std::to_string(ProgramFlashBytes())) +
           u" bytes";
}

Text TooLargeText(const Text &name, int64_t size, const Text &limit) {
    return name + u" is too large (" + Latin1ToText(std::to_string(size)) + u" bytes; " + limit +
           u")";
}

bool FileFitsUse(const Text &pcPath, const Text &name, int64_t maxBytes, const Text &limit) {
    const int64_t size = RegularFileSize(pcPath);
    if (size <= maxBytes)
        return true;
    RaiseError(TooLargeText(name, size, limit));
    return false;
}

int64_t RegularFileSize(const Text &pcPath) {
    struct stat st {};
    if (pcPath.empty() || stat(TextToUtf8(pcPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return int64_t(st.st_size);
}

int64_t DriveUsedBytes(int drive) { return FolderUsedBytes(drive == 1 ? DriveBRoot : DriveARoot); }

int DriveOfPcPath(const Text &pcPath) {
    // The longer root wins when one drive's folder lies inside the other's.
    int drive = -1;
    size_t best = 0;
    for (int d = 0; d < 2; d++) {
        const Text &root = d == 1 ? DriveBRoot : DriveARoot;
        if (!root.empty() && root.size() > best && pcPath.compare(0, root.size(), root) == 0) {
            drive = d;
            best = root.size();
        }
    }
    return drive;
}

int64_t FolderUsedBytes(const Text& root) {
    if (root.empty())
        return 0;
    std::error_code ec;
    // Links are not followed: a link may lead out of the drive or round in a loop.
    fs::recursive_directory_iterator it(PcPath(root), fs::directory_options::none, ec), end;
    int64_t total = 0;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            uintmax_t size = it->file_size(ec);
            if (!ec)
                total += int64_t(size);
            ec.clear();
        }
    }
    return total;
}

void EnsureFlashFolder() {
    if (FlashFolder.empty())
        FlashFolder = WithSlash(Utf8ToText(SettingsFolder())) + u"Flash/";
    if (!IsFolder(FlashFolder)) {
        EnsureSettingsFolder();
        FolderExistsOrMade(FlashFolder);
    }
}

Text FlashSlotFileName(int slot) {
    EnsureFlashFolder();
    return FlashFolder + u"slot" + Latin1ToText(std::to_string(slot)) + u".bas";
}

Text LibraryFilePath() {
    EnsureFlashFolder();
    return FlashFolder + u"library.bas";
}

Text SavedVariablesPath() {
    EnsureFlashFolder();
    return FlashFolder + u"savedvars.txt";
}

Text AddBasExtension(std::u16string_view name) {
    Text t(name);
    std::replace(t.begin(), t.end(), u'\\', u'/');
    size_t slash = t.rfind(u'/');
    size_t dot = t.rfind(u'.');
    bool hasExtension =
        dot != Text::npos && (slash == Text::npos || dot > slash) && dot + 1 < t.size();
    return hasExtension ? Text(name) : Text(name) + u".bas";
}

int64_t Utf8SizeWithCrlf(std::u16string_view text) {
    int64_t bytes = 0;
    for (size_t i = 0; i < text.size(); i++) {
        char16_t c = text[i];
        if (c == u'\n')
            bytes += 2;
        else if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                 text[i + 1] <= 0xDFFF) {
            bytes += 4; // a surrogate pair is one character of four bytes
            i++;
        } else
            bytes += 3; // an unpaired surrogate is written as U+FFFD, three bytes
    }
    return bytes;
}

} // namespace tav
