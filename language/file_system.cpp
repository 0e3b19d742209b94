/*
 * Carries out the statements that change files and folders, lists a folder and answers DIR$( ).
 * CmdFileSystem parses the names, turns them into PC paths and passes both forms to a helper: the
 * typed form serves messages and root checks, the PC form goes to std::filesystem. Failures are
 * reported through RaiseError, and parsing stops once ErrorPending is set. DIR$ keeps its names in
 * DirList between calls, so a call with a pattern must come before those that step through them.
 */
#include "language/file_system.h"

#include "core/parse_state.h"
#include "core/text.h"
#include "interpreter/expression.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "language/file_numbers.h"
#include "core/host.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace tav {

namespace {

namespace fs = std::filesystem;

fs::path PcPath(const Text& path) { return fs::path(TextToUtf8(path)); }


struct FolderEntry {
    Text name;
    bool isFolder = false;
    int64_t size = 0;
};

// The entries of a PC folder whose names match the pattern, sorted without regard to
// case ("." and ".." are never listed).
std::vector<FolderEntry> ListFolder(const Text& folder, std::u16string_view pattern) {
    // A folder that cannot be opened gives an empty list and no error; a failure part way ends the
    // loop with the entries met so far.
    std::vector<FolderEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(PcPath(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        FolderEntry e;
        e.name = Utf8ToText(it->path().filename().string());
        if (!MatchesPattern(pattern, e.name))
            continue;
        // Kept apart from ec, which the loop tests: one unreadable entry must not end the listing.
        std::error_code entryError;
        // A link is looked through only when it stays on the drive; one that leads out
        // (or nowhere) is listed as it stands, an empty file, and nothing of its
        // target is shown.
        if (it->is_symlink(entryError) && !LeadsInsideDrive(Utf8ToText(it->path().string()))) {
            entries.push_back(std::move(e));
            continue;
        }
        e.isFolder = it->is_directory(entryError);
        if (!e.isFolder) {
            const uintmax_t size = it->file_size(entryError);
            e.size = entryError ? 0 : int64_t(size);
        }
        entries.push_back(std::move(e));
    }
    // Names that differ in case alone, such as "A.BAS" and "a.bas", are ordered by their exact
    // characters, whatever order the PC gives them in.
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const Text la = LowerText(a.name), lb = LowerText(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

bool IsFolder(const Text& path) {
    std::error_code ec;
    return fs::is_directory(PcPath(path), ec);
}

bool IsPlainFile(const Text& path) {
    std::error_code ec;
    return fs::is_regular_file(PcPath(path), ec);
}

// Looks at the entry itself and not through a link, so a link to nowhere still counts as existing
// and RENAME and MKDIR do not take its name.
bool Exists(const Text& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(PcPath(path), ec));
}

bool SamePcFile(const Text& a, const Text& b) {
    std::error_code ec;
    return fs::equivalent(PcPath(a), PcPath(b), ec);
}

// A drive's root is never deleted, renamed or removed.
bool IsDriveRoot(std::u16string_view picoPath) { return NormalisePicoPath(picoPath) == u"/"; }

void SelectDrive(const Text& name) {
    Text d(TrimSpaces(name));
    while (!d.empty() && d.back() == u':')
        d.pop_back();
    d = UpperText(d);
    if (d == u"A")
        CurrentDrive = 0;
    else if (d == u"B") {
        if (CheckSdCard())
            CurrentDrive = 1;
    } else
        RaiseError(u"Invalid drive: use A: or B:");
}

void Kill(const Text& a, const Text& p) {
    const Text message = u"Cannot delete " + a + u" (not found)";
    // fs::remove would also take an empty folder; the IsPlainFile test keeps KILL to files.
    if (IsDriveRoot(a) || !IsPlainFile(p)) {
        RaiseError(message);
        return;
    }
    // PRINT # would write on into a file that no longer has a name.
    std::error_code ec;
    if (FileNumberHolding(p) || !fs::remove(PcPath(p), ec))
        RaiseError(message);
}

// An empty b leaves q empty in CmdFileSystem, so b is tested before q is used. The Exists(q) test
// matters because fs::rename would silently replace an existing file on POSIX systems.
void Rename(const Text& a, const Text& b, const Text& p, const Text& q) {
    const Text message = u"Cannot rename " + a;
    // An existing target is never replaced, and an open file keeps its name.
    if (IsDriveRoot(a) || b.empty() || !Exists(p) || Exists(q) || FileNumberHolding(p)) {
        RaiseError(message);
        return;
    }
    // A move to the other drive takes room there.
    const int to = DriveOfPcPath(q);
    if (to >= 0 && to != DriveOfPcPath(p)) {
        const int64_t size = IsFolder(p) ? FolderUsedBytes(p) : RegularFileSize(p);
        if (!CheckRoomForFile(q, size, b))
            return;
    }
    std::error_code ec;
    fs::rename(PcPath(p), PcPath(q), ec);
    if (ec)
        RaiseError(message);
}

// Takes plain files, not folders, and unlike RENAME replaces an existing target. SamePcFile
// refuses a copy onto the file itself, even under another spelling or through a link.
void Copy(const Text& a, const Text& b, const Text& p, const Text& q) {
    const Text message = u"Cannot copy " + a;
    if (b.empty() || !IsPlainFile(p) || SamePcFile(p, q)) {
        RaiseError(message);
        return;
    }
    if (!CheckRoomForFile(q, RegularFileSize(p), b))
        return;
    std::error_code ec;
    fs::copy_file(PcPath(p), PcPath(q), fs::copy_options::overwrite_existing, ec);
    if (ec)
        RaiseError(message);
}

void MakeFolder(const Text& a, const Text& p) {
    const Text message = u"Cannot create directory " + a;
    std::error_code ec;
    if (Exists(p) || !fs::create_directory(PcPath(p), ec))
        RaiseError(message);
}

void RemoveFolder(const Text& a, const Text& p) {
    if (!IsFolder(p)) {
        RaiseError(u"Directory not found: " + a);
        return;
    }
    std::error_code ec;
    if (!fs::is_empty(PcPath(p), ec) || ec) {
        RaiseError(u"Directory " + a + u" is not empty");
        return;
    }
    // The root test comes last, so a root with entries gets the "not empty" message above and an
    // empty one gets this.
    if (IsDriveRoot(a) || !fs::remove(PcPath(p), ec))
        RaiseError(u"Cannot remove directory " + a);
}

// Sets the current folder of the drive named in the path, which need not be the selected one:
// CurrentDrive does not change.
void ChangeFolder(const Text& a, const Text& p) {
    if (!IsFolder(p)) {
        RaiseError(u"Directory not found: " + a);
        return;
    }
    Text dir = NormalisePicoPath(a);
    // Current folders are kept with a closing slash: "/GAMES" becomes "/GAMES/", while "/" already
    // ends in one.
    if (dir != u"/")
        dir += u"/";
    (PathDrive(a) == 1 ? DriveBCurrentDir : DriveACurrentDir) = dir;
}

// The size column of FILES: right-aligned in 10 characters.
Text SizeField(int64_t size) {
    Text n = DecimalText(size);
    // 1234 gets six blanks in front. A longer number is kept whole, and the test stops the
    // unsigned 10 - n.size() from wrapping round.
    if (n.size() < 10)
        n.insert(0, 10 - n.size(), u' ');
    return n;
}

} // namespace

int MatchesPattern(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*")
        return 1;
    // Iterative wildcard match: on a mismatch the last "*" takes one more character.
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    // With "a*b" and "axb", the "*" sets star to 1 and resume to 1; "b" fails on "x", so p goes
    // back to 2 and n to 2, where "b" matches and both are used up.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return 0;
        }
    }
    // The name is used up; a "*" left over matches nothing, so "AB*" takes "AB", while another
    // character left over fails.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size() ? 1 : 0;
}

void ResetDirList() {
    DirList.clear();
    DirListIndex = 0;
}

// KILL f$ | RENAME a$ AS b$ | COPY a$ TO b$ | MKDIR d$ | RMDIR d$ | CHDIR d$ | DRIVE d$
void CmdFileSystem(std::u16string_view keyword, std::u16string_view rest) {
    const Text word = UpperText(keyword);
    SetStatementText(rest);
    const Text a = EvaluateString();
    if (ErrorPending)
        return;
    Text b;
    const bool twoNames = word == u"RENAME" || word == u"COPY";
    if (twoNames) {
        const char* joint = word == u"RENAME" ? "AS" : "TO";
        if (!MatchKeyword(joint)) {
            RaiseError(u"Expected " + Utf8ToText(joint) + u" and the new name");
            return;
        }
        b = EvaluateString();
        if (ErrorPending)
            return;
    }
    // Checked before anything is done, so stray text after the names stops KILL or COPY with no
    // file touched.
    ExpectEndOfStatement();
    if (ErrorPending)
        return;
    if (word == u"DRIVE") {
        SelectDrive(a);
        return;
    }
    const Text p = PicoPathToPcPath(a);
    if (ErrorPending)
        return;
    Text q;
    // An empty second name is not resolved, because PicoPathToPcPath takes "" as the current
    // folder (see CmdFiles); Rename and Copy refuse it themselves.
    if (!b.empty()) {
        q = PicoPathToPcPath(b);
        if (ErrorPending)
            return;
    }
    // What is left over counts as CHDIR, so the caller must pass one of the seven keywords.
    if (word == u"KILL")
        Kill(a, p);
    else if (word == u"RENAME")
        Rename(a, b, p, q);
    else if (word == u"COPY")
        Copy(a, b, p, q);
    else if (word == u"MKDIR")
        MakeFolder(a, p);
    else if (word == u"RMDIR")
        RemoveFolder(a, p);
    else
        ChangeFolder(a, p);
}

// FILES [pattern$]
void CmdFiles(std::u16string_view rest) {
    SetStatementText(rest);
    Text pattern = u"*";
    if (!AtEndOfStatement()) {
        pattern = EvaluateString();
        if (ErrorPending)
            return;
        ExpectEndOfStatement();
        if (ErrorPending)
            return;
    }
    FlushPendingOutput();
    Host.ConsoleWriteLine(CurrentDirectoryText());
    const Text folder = PicoPathToPcPath(u"");
    if (ErrorPending)
        return;
    // A pattern never leads out of the folder it lists.
    std::vector<FolderEntry> entries;
    if (pattern.find_first_of(u"/\\") == Text::npos)
        entries = ListFolder(folder, pattern);
    int64_t folders = 0, files = 0;
    for (const FolderEntry& e : entries) {
        if (e.isFolder) {
            ++folders;
            // Five blanks, "<DIR>" and two blanks make 12 characters, the width of SizeField and
            // its two blanks.
            Host.ConsoleWriteLine(u"     <DIR>  " + e.name);
        } else {
            ++files;
            Host.ConsoleWriteLine(SizeField(e.size) + u"  " + e.name);
        }
    }
    Host.ConsoleWriteLine(DecimalText(folders) + (folders == 1 ? u" directory, " : u" directories, ") +
                     DecimalText(files) + (files == 1 ? u" file" : u" files"));
}

// DIR$([pattern$ [, FILE | DIR | ALL]]) | DIR$( ) | DIR$
void FuncDir(Value& result) {
    StringValue(result, u"");
    // A pattern starts a new search and falls through to return its first name; DIR$( ) and DIR$
    // alone go straight to the step at the end.
    if (AcceptToken("(") && !AcceptToken(")")) {
        Text pattern = EvaluateString();
        if (ErrorPending)
            return;
        int kind = 1; // 1 files, 2 folders, 3 both
        if (AcceptToken(",")) {
            if (MatchKeyword("FILE"))
                kind = 1;
            else if (MatchKeyword("DIR"))
                kind = 2;
            else if (MatchKeyword("ALL"))
                kind = 3;
            else {
                RaiseError(u"Expected FILE, DIR or ALL");
                return;
            }
        }
        if (!AcceptToken(")")) {
            RaiseError(u"Expected )");
            return;
        }
        std::replace(pattern.begin(), pattern.end(), u'\\', u'/');
        // "GAMES\*.BAS" now has its slash at 5 and splits into "GAMES/" and "*.BAS"; "GAMES/"
        // alone takes all names there.
        const size_t slash = pattern.rfind(u'/');
        const Text folderPart = slash == Text::npos ? Text() : pattern.substr(0, slash + 1);
        Text namePattern = slash == Text::npos ? pattern : pattern.substr(slash + 1);
        if (namePattern.empty())
            namePattern = u"*";
        const Text folder = PicoPathToPcPath(folderPart);
        if (ErrorPending)
            return;
        // Reached once the arguments and path are good, so a call that fails earlier leaves the
        // previous search in place.
        ResetDirList();
        for (FolderEntry& e : ListFolder(folder, namePattern))
            if (kind == 3 || (kind == 2) == e.isFolder)
                DirList.push_back(std::move(e.name));
    }
    // Goes up even past the end: after two names the third call and later ones give the "" set at
    // the start.
    ++DirListIndex;
    if (DirListIndex <= int64_t(DirList.size()))
        StringValue(result, DirList[size_t(DirListIndex - 1)]);
}

} // namespace tav
