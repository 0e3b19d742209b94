/*
 * Ties a project file, a small INI file, to the drive A: folder and the main program that go with
 * it. The path in the settings is the one record of which project is open, and the project folder
 * is worked out from it. Opening, making and reopening a project meet in OpenProject, which sets
 * that path before it resolves drive A: and the main program. The main program's entry is written
 * back through SaveProjectMainFile, which has to run while the path still names the project being
 * left.
 */
#include "shell/projects.h"

#include <algorithm>
#include <filesystem>

#include "core/ids.h"
#include "core/ini_file.h"
#include "core/run_state.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"

namespace tav {
namespace {

namespace fs = std::filesystem;

constexpr const char16_t *kGroup = u"Project";
constexpr const char16_t *kDefaultDriveA = u"Drive A";
constexpr const char16_t *kNewProjectTitle = u"Tavrino - New Project";
// Allowed outside folders kept in the settings (pairs of project file and folder).
constexpr size_t kMaxAllowedPairs = 16;

fs::path PcPath(const Text &t) {
    return fs::path(TextToUtf8(t));
}

// An empty folder comes back as "/", the root, so callers check for an empty choice first.
Text WithSlash(Text folder) {
    if (folder.empty() || folder.back() != u'/')
        folder.push_back(u'/');
    return folder;
}

bool IsFile(const Text &path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(PcPath(path), ec);
}

bool IsFolder(const Text &path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(PcPath(path), ec);
}

// A path that ends in a slash gives "", so a folder's own name is found only after its slash is
// cut off.
Text FileNameOf(const Text &path) {
    size_t slash = path.rfind(u'/');
    return slash == Text::npos ? path : path.substr(slash + 1);
}

// Expects a bare file name, since a dot in a folder's name would be cut at too. "game.v2.tavproj"
// gives "game.v2"; a name whose only dot comes first stays whole.
Text WithoutExtension(const Text &name) {
    size_t dot = name.rfind(u'.');
    return dot == Text::npos || dot == 0 ? name : name.substr(0, dot);
}

Text &ProjectFilePath() {
    return Settings.Program.ProjectFilePath;
}

// The folder a path really names, links resolved, for comparing places.
fs::path RealFolder(const Text &folder) {
    // The folder may not exist yet: weakly_canonical resolves the part that does and tidies the
    // rest. On an error only the text of the path is normalised, with links left unresolved.
    std::error_code ec;
    fs::path real = fs::weakly_canonical(PcPath(folder), ec);
    if (ec)
        real = PcPath(folder).lexically_normal();
    return real;
}

// Compares whole path components, not characters, so "/p/game2" does not lie within "/p/game". A
// folder lies within itself.
bool LiesWithin(const fs::path &inner, const fs::path &outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // a trailing separator
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

bool OutsideFolderAllowed(const Text &project, const Text &folder) {
    const auto &list = Settings.Program.AllowedProjectDriveFolders;
    // The list is flat: project, folder, project, folder. An odd entry at the end is passed over.
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        if (list[i] == project && list[i + 1] == folder)
            return true;
    return false;
}

void RememberOutsideFolder(const Text &project, const Text &folder) {
    auto &list = Settings.Program.AllowedProjectDriveFolders;
    // The newest pair goes in front, so the cut to 32 entries drops the oldest pair and never
    // splits one.
    list.insert(list.begin(), {project, folder});
    if (list.size() > 2 * kMaxAllowedPairs)
        list.resize(2 * kMaxAllowedPairs);
}

// The project's drive A: folder from its DriveA value. A project file can come from
// anywhere, so a folder outside the project folder is used only once the user has
// allowed it (asked once per project and folder, remembered in the settings); refused,
// the project gets its own default folder.
Text ProjectDriveAFolder(const Text &projectFile, Text value) {
    const Text folder = ProjectFolder();
    // Comes before the test below, so that a network path written with backslashes is also
    // recognised by its leading "//".
    std::replace(value.begin(), value.end(), u'\\', u'/');
    // A Windows drive letter or network path names no folder on this system.
    const bool foreignAbsolute =
        (value.size() >= 2 && value[1] == u':') || value.rfind(u"//", 0) == 0;
    if (value.empty() || foreignAbsolute)
        value = kDefaultDriveA;
    // The value is not empty here, so value[0] exists. With the project in "/p/game/", "Data"
    // becomes "/p/game/Data/" and "/d/a" becomes "/d/a/".
    Text drive = WithSlash(value[0] == u'/' ? value : folder + value);
    if (!LiesWithin(RealFolder(drive), RealFolder(folder))) {
        // The permission is kept for the resolved folder: if a link on the way later leads
        // elsewhere, the question is asked again.
        const Text real = Utf8ToText(RealFolder(drive).string());
        if (!OutsideFolderAllowed(projectFile, real)) {
            int answer =
                MessageDialog(u"Tavrino - Project",
                              u"The project " + WithoutExtension(FileNameOf(projectFile)) +
                                  u" wants its drive A: outside the project folder:\n" + drive +
                                  u"\n\nUse that folder as drive A:? (No uses the project's own " +
                                  kDefaultDriveA + u" folder.)",
                              MessageYesNo | MessageIconWarning);
            // Only a Yes is remembered; after a No the next opening asks again.
            if (answer == AnswerYes)
                RememberOutsideFolder(projectFile, real);
            else
                drive = folder + kDefaultDriveA + u"/";
        }
    }
    if (!IsFolder(drive)) {
        std::error_code ec;
        fs::create_directories(PcPath(drive), ec);
    }
    return drive;
}

} // namespace

Text ProjectFolder() {
    const Text &path = ProjectFilePath();
    if (path.empty())
        return Text();
    // The slash stays on the result, so names can be appended directly.
    size_t slash = path.rfind(u'/');
    return slash == Text::npos ? Text() : path.substr(0, slash + 1);
}

// Compares text without regard to case and resolves neither ".." nor links. With the project
// folder "/p/Game/", "/p/game/src/a.bas" gives "src/a.bas". Empty means no project is open or the
// path is not below its folder.
Text PathRelativeToProject(const Text &path) {
    const Text folder = ProjectFolder();
    if (folder.empty() || path.size() <= folder.size())
        return Text();
    if (LowerText(path.substr(0, folder.size())) != LowerText(folder))
        return Text();
    return path.substr(folder.size());
}

void SaveProjectMainFile() {
    const Text &path = ProjectFilePath();
    if (path.empty() || !IsFile(path))
        return;
    // An untitled program, or one outside the project folder, leaves the stored Main as it was.
    const Text relative = PathRelativeToProject(CurrentProgramFile);
    if (relative.empty())
        return;
    IniFile ini;
    // The file is read first so that its other entries are written back with the new Main; if it
    // can't be read, nothing is written.
    if (!ReadIniFile(TextToUtf8(path), ini))
        return;
    WriteIniString(ini, kGroup, u"Main", relative);
    WriteIniFile(TextToUtf8(path), ini);
}

int OpenProject(const Text &path, int loadMain) {
    if (!IsFile(path))
        return 0;
    // Must come before the path changes, or the old project's program would be checked against the
    // new project. It also precedes the read below, so opening the same project again sees the
    // Main just saved.
    SaveProjectMainFile();
    IniFile ini;
    ReadIniFile(TextToUtf8(path), ini);
    const Text main = ReadIniString(ini, kGroup, u"Main", u"");
    const Text driveA = ReadIniString(ini, kGroup, u"DriveA", kDefaultDriveA);
    // ProjectDriveAFolder and ProjectFolder read this setting, so it is set before either is used.
    ProjectFilePath() = path;

    DriveARoot = ProjectDriveAFolder(path, driveA);
    EnsureDriveAFolder();
    DriveACurrentDir = u"/";

    // Main is always a program inside the project folder; a value that leads out of it
    // (through "..", or a link) is not opened.
    if (loadMain && !main.empty() && RunState == kStopped) {
        // OpenProgramFile can still end at its question about unsaved changes; the project stays
        // open with its drive A: all the same, and 1 is returned.
        const Text mainPath = ProjectFolder() + main;
        if (IsFile(mainPath) && LiesWithin(RealFolder(mainPath), RealFolder(ProjectFolder())))
            OpenProgramFile(mainPath);
    }
    if (MenuExists(MenuBarMain))
        BuildMainMenu();
    SetStatusText(u"Project " + WithoutExtension(FileNameOf(path)) + u": drive A: is " +
                  DriveARoot);
    return 1;
}

void OpenProjectDialog() {
    // OpenProject looks at the run state only before loading the main program, so a running
    // program has to be ruled out here.
    if (RunState != kStopped)
        return;
    Text chosen = OpenFileRequester(u"Open Tavrino project", ProjectFolder(),
                                    u"Tavrino projects (*.tavproj)|*.tavproj");
    if (!chosen.empty())
        OpenProject(chosen, 1);
}

void NewProject() {
    if (RunState != kStopped)
        return;
    // Untitled: the requester opens in the last folder used, else the documents folder.
    Text start;
    if (!CurrentProgramFile.empty()) {
        size_t slash = CurrentProgramFile.rfind(u'/');
        if (slash != Text::npos)
            start = CurrentProgramFile.substr(0, slash + 1);
    }
    Text chosen = PathRequester(u"New project: choose or make its folder", start);
    if (chosen.empty())
        return;
    const Text folder = WithSlash(chosen);
    // "/p/Game/" gives "Game" and the file "/p/Game/Game.tavproj"; the root folder has no name and
    // gets "Project".
    Text name = FileNameOf(folder.substr(0, folder.size() - 1));
    if (name.empty())
        name = u"Project";
    const Text file = folder + name + u".tavproj";

    if (IsFile(file)) {
        if (MessageDialog(kNewProjectTitle, file + u"\nis there already. Open it?", MessageYesNo) ==
            AnswerYes)
            OpenProject(file, 1);
        return;
    }
    IniFile ini;
    WriteIniString(ini, kGroup, u"Name", name);
    WriteIniString(ini, kGroup, u"Main", u"");
    WriteIniString(ini, kGroup, u"DriveA", kDefaultDriveA);
    // The error is not looked at: without the folder, the write that follows fails and shows the
    // message.
    std::error_code ec;
    fs::create_directories(PcPath(folder), ec);
    if (!WriteIniFile(TextToUtf8(file), ini)) {
        MessageDialog(kNewProjectTitle, u"Tavrino can't write " + file, MessageIconWarning);
        return;
    }
    OpenProject(file, 0);
    if (!CurrentProgramFile.empty() && PathRelativeToProject(CurrentProgramFile).empty())
        MessageDialog(kNewProjectTitle,
                      u"Project " + name + u" is open, with its own drive A:\n" + DriveARoot +
                          u"\n\nYour program is outside the project folder. File > Save As into\n" +
                          folder + u"\nmakes it the project's program.",
                      MessageOk);
    // The path now names the new project, so its empty Main is filled in when the current program
    // lies in its folder.
    SaveProjectMainFile();
}

void CloseProject() {
    if (RunState != kStopped || ProjectFilePath().empty())
        return;
    // Needs the path that the next line clears. The program itself stays in the editor.
    SaveProjectMainFile();
    ProjectFilePath().clear();
    DriveARoot = Settings.Board.DriveAFolderSetting;
    EnsureDriveAFolder();
    DriveACurrentDir = u"/";
    if (MenuExists(MenuBarMain))
        BuildMainMenu();
    SetStatusText(u"Project closed: drive A: is " + DriveARoot);
}

void ReopenProjectAtStart() {
    const Text path = ProjectFilePath();
    if (path.empty())
        return;
    // Cleared so that OpenProject's first step finds no project and leaves Main alone; the copy
    // above keeps the path. If the project file is gone, the setting stays empty.
    ProjectFilePath().clear();
    if (!OpenProject(path, 0) && MenuExists(MenuBarMain))
        BuildMainMenu();
}

} // namespace tav
