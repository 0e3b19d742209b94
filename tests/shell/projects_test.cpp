/*
 * Exercises project handling end to end on the headless toolkit: creating, opening and closing a
 * project, where its drive A: lies, which program is stored as its Main, and how both survive a
 * restart. The tests share one fixture, which builds the main window over a temporary folder tree
 * and answers message dialogs from a queue. A test queues requester answers and dialog buttons
 * first, then calls a command directly or sends its menu event, because the answer is consumed
 * while that call runs. Results are read back from globals such as DriveARoot, CurrentProgramFile
 * and Settings, from the recorded dialogs, and from the .tavproj file on disk.
 */
#include "shell/projects.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/app_paths.h"
#include "core/ids.h"
#include "core/ini_file.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/program_table.h"
#include "language/drives.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/boards.h"
#include "shell/event_dispatch.h"
#include "shell/main_window.h"
#include "shell/menus.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/events.h"
#include "support/dialog_guard.h"
#include "support/program_state.h"

using namespace tav;
namespace fs = std::filesystem;

namespace {

// A copy of what one message dialog showed, kept so that a test can compare the words after the
// dialog has been answered.
struct ShownDialog {
    Text Title, Text_;
};

// Gives each test its own folder tree and a stopped program with default settings. The state under
// test is process-wide, so SetUp and TearDown both reset it; otherwise one test's project, drive
// or program name would reach the next.
class ProjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel test processes and neighbouring tests out of
        // each other's folders.
        base = fs::path(::testing::TempDir()) /
               ("tav-proj-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "prog");
        ::setenv("HOME", (base / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
        // Has to come before EnsureDriveAFolder below: with no project and no folder chosen, drive
        // A: becomes "Drive A" inside this program folder.
        SetProgramFolderForTests((base / "prog").string());
        HeadlessResetUi();
        BuildMainWindow();
        BuildMainWindowGadgets();
        ResetSettings(Settings);
        ResetDriveStateForTests();
        RunState = kStopped;
        test::ForgetProgramFile();
        EnsureDriveAFolder();
        // Every message dialog is recorded and answered with the next queued button
        // (0 = the first), or the first button when none is queued.
        SetMessageDialogPolicy(MessageDialogPolicy{});
        // The hook answers from inside the dialog's own wait, so a command under test runs through
        // to its end without a user. Title and text are copied before the click that answers the
        // dialog.
        SetMessageDialogShownHook([this](const MessageDialogView &v) {
            dialogs.push_back({GetWindowTitle(v.Window), GetGadgetText(v.TextArea)});
            size_t button = 0;
            // One queued entry is used up per dialog. With buttons = {2}, the first dialog gets
            // its third button and a second dialog gets button 0.
            if (!buttons.empty()) {
                button = buttons.front();
                buttons.pop_front();
            }
            // at() throws if a test queues an index the dialog has no button for, so a wrong queue
            // shows up as a failure.
            SimulateGadgetClick(v.Buttons.at(button));
        });
    }
    void TearDown() override {
        test::InstallDialogGuard();
        SetMessageDialogPolicy(MessageDialogPolicy{});
        // Facilities are shut down while the temporary folders still exist; the folders are
        // removed as the last step.
        ShutdownFacilities();
        HeadlessResetUi();
        SetProgramFolderForTests("");
        ResetSettings(Settings);
        ResetDriveStateForTests();
        test::ForgetProgramFile();
        LibraryText.clear();
        fs::remove_all(base);
    }
    static Text T(const fs::path &p) { return Utf8ToText(p.string()); }
    void Write(const fs::path &p, const std::string &bytes) {
        fs::create_directories(p.parent_path());
        // Binary mode writes the bytes as given, so the CR LF line ends in the tests reach the
        // disk unchanged.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A project file with the given DriveA (and Main) value.
    Text MakeProject(const fs::path &folder, const Text &driveA, const Text &main = u"") {
        // Builds the project file by hand, so a test can plant values that New Project would not
        // write. Calling it again for the same folder replaces the file and returns the same path.
        IniFile ini;
        WriteIniString(ini, u"Project", u"Name", T(folder.filename()));
        WriteIniString(ini, u"Project", u"Main", main);
        WriteIniString(ini, u"Project", u"DriveA", driveA);
        fs::create_directories(folder);
        // The file takes its folder's name: folder P gives P/P.tavproj.
        fs::path file = folder / (folder.filename().string() + ".tavproj");
        EXPECT_TRUE(WriteIniFile(file.string(), ini));
        return T(file);
    }
    Text ProjectValue(const Text &file, const char16_t *key) {
        // Reads the file afresh on each call, so it sees what was stored and not what is in
        // memory. The "(missing)" default tells an absent key from one stored empty.
        IniFile ini;
        ReadIniFile(TextToUtf8(file), ini);
        return ReadIniString(ini, u"Project", key, u"(missing)");
    }
    void QueuePath(const fs::path &p) {
        RequesterAnswer a;
        a.Kind = RequesterKind::Path;
        a.Value = T(p);
        QueueRequesterAnswer(a);
    }
    void QueueSave(const fs::path &p) {
        RequesterAnswer a;
        a.Kind = RequesterKind::SaveFile;
        a.Value = T(p);
        QueueRequesterAnswer(a);
    }
    fs::path base;
    std::vector<ShownDialog> dialogs;
    // Button indexes for coming dialogs, front first. A test assigns the whole queue, which also
    // drops anything left over.
    std::deque<size_t> buttons;
};

} // namespace

TEST_F(ProjectsTest, NewProjectMakesItsFileAndDriveAndFollowsTheProgramAsMain) {
    // The drive in use before any project; closing the project has to bring exactly this folder
    // back.
    const Text userDrive = DriveARoot;
    Write(base / "elsewhere/blink.bas", "PRINT 1\r\n");
    OpenProgramFile(T(base / "elsewhere/blink.bas"));

    const fs::path arm = base / "Robots/Arm";
    QueuePath(arm);
    NewProject();
    const Text file = T(arm / "Arm.tavproj");
    ASSERT_TRUE(fs::is_regular_file(arm / "Arm.tavproj"));
    EXPECT_EQ(ProjectValue(file, u"Name"), u"Arm");
    EXPECT_EQ(ProjectValue(file, u"Main"), u"");
    EXPECT_EQ(ProjectValue(file, u"DriveA"), u"Drive A");
    EXPECT_TRUE(fs::is_directory(arm / "Drive A"));
    EXPECT_EQ(DriveARoot, T(arm) + u"/Drive A/");
    EXPECT_EQ(Settings.Program.ProjectFilePath, file);
    EXPECT_EQ(ProjectFolder(), T(arm) + u"/");
    // The program lies outside the project folder: the user is told how to move it in.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Title, u"Tavrino - New Project");
    EXPECT_EQ(dialogs[0].Text_, u"Project Arm is open, with its own drive A:\n" + DriveARoot +
                                    u"\n\nYour program is outside the project folder. File > "
                                    u"Save As into\n" +
                                    T(arm) + u"/\nmakes it the project's program.");
    EXPECT_EQ(ProjectValue(file, u"Main"), u""); // a program elsewhere is not Main

    // Saved into a sub-folder of the project, it becomes Main with the sub-folder.
    QueueSave(arm / "src/Main.bas");
    fs::create_directories(arm / "src");
    ASSERT_EQ(SaveProgramAs(), 1);
    EXPECT_EQ(PathRelativeToProject(T(arm / "SRC/x.bas")), u"SRC/x.bas"); // lower-case compare
    // "Robots/Armx" begins with the same characters as the project folder "Robots/Arm" but is a
    // sibling, so a plain prefix test would wrongly accept it.
    EXPECT_EQ(PathRelativeToProject(T(base / "Robots/Armx/x.bas")), u"");

    EXPECT_EQ(ProgramNameInDriveA(), u"");
    QueueSave(arm / "Drive A/Main.bas");
    ASSERT_EQ(SaveProgramAs(), 1);
    EXPECT_EQ(ProgramNameInDriveA(), u"Main.bas");
    // Main is taken from where the program lies when the project closes, so the program is moved
    // back out of Drive A to make the stored value src/Main.bas.
    QueueSave(arm / "src/Main.bas");
    ASSERT_EQ(SaveProgramAs(), 1);

    CloseProject();
    EXPECT_EQ(ProjectValue(file, u"Main"), u"src/Main.bas");
    EXPECT_EQ(Settings.Program.ProjectFilePath, u"");
    EXPECT_EQ(DriveARoot, userDrive);
    EXPECT_EQ(StatusText(), u"Project closed: drive A: is " + userDrive);
    EXPECT_EQ(ProjectFolder(), u"");

    // Opened from the menu with an untitled editor, the main program comes with it.
    NewProgram();
    RequesterAnswer open;
    open.Kind = RequesterKind::OpenFile;
    open.Value = file;
    // Queued before the event, since HandleEvent runs the whole command, file requester included,
    // before it returns.
    QueueRequesterAnswer(open);
    WindowEvent menu;
    menu.Kind = EventKind::Menu;
    menu.Window = WindowMain;
    menu.MenuId = MenuIdOpenProject;
    HandleEvent(menu);
    EXPECT_EQ(CurrentProgramFile, T(arm / "src/Main.bas"));
    EXPECT_EQ(StatusText(), u"Project Arm: drive A: is " + DriveARoot);
    // Opening the same project again stores Main and reads it back unchanged.
    EXPECT_EQ(OpenProject(file, 0), 1);
    EXPECT_EQ(ProjectValue(file, u"Main"), u"src/Main.bas");

    // New Project on a folder that has its project file already offers to open it.
    CloseProject();
    QueuePath(arm);
    buttons = {1}; // No
    NewProject();
    // back() is used because the vector still holds the message from the first New Project.
    EXPECT_EQ(dialogs.back().Text_, file + u"\nis there already. Open it?");
    EXPECT_EQ(Settings.Program.ProjectFilePath, u"");
}

// First the DriveA values that resolve inside the project folder or fall back to its "Drive A",
// then those that lead outside and need the user's consent.
TEST_F(ProjectsTest, DriveAValuesAndFoldersOutsideTheProject) {
    const fs::path proj = base / "P";
    const fs::path shared = base / "Shared";
    fs::create_directories(shared);
    struct Case {
        Text value;
        fs::path expected;
        bool asks;
    } cases[] = {
        {u"", proj / "Drive A", false},
        {u"Data", proj / "Data", false},
        {u"Data\\Sub", proj / "Data/Sub", false},
        {T(proj / "Abs"), proj / "Abs", false},
        {u"D:\\Shared", proj / "Drive A", false}, // names no folder on this system
        {u"\\\\server\\share", proj / "Drive A", false},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        Text file = MakeProject(proj, c.value);
        ASSERT_EQ(OpenProject(file, 0), 1);
        EXPECT_EQ(DriveARoot, T(c.expected) + u"/") << TextToUtf8(c.value);
        // The test never creates these folders itself, so finding them proves that opening the
        // project made them.
        EXPECT_TRUE(fs::is_directory(c.expected)) << TextToUtf8(c.value);
        EXPECT_EQ(dialogs.size(), 0u) << TextToUtf8(c.value);
    }

    // Outside the project folder (absolute, "..", or a link): asked first. No gives the
    // project's own folder; Yes is remembered, so the next opening asks nothing.
    for (const char *name : {"S1", "S2", "S3"})
        fs::create_directories(base / name);
    // The link's path lies inside P while its target does not, so the check has to resolve links.
    // P exists by now because MakeProject created it in the loop above.
    fs::create_symlink(base / "S3", proj / "Linked");
    // The expected roots keep the path as written: "../S2" gives P/../S2/, neither shortened nor
    // resolved.
    struct Outside {
        Text value, expected;
    } outside[] = {
        {T(base / "S1"), T(base / "S1") + u"/"},
        {u"../S2", T(proj) + u"/../S2/"},
        {u"Linked", T(proj) + u"/Linked/"},
    };
    for (const auto &c : outside) {
        Text file = MakeProject(proj, c.value);
        dialogs.clear();
        buttons = {1};
        ASSERT_EQ(OpenProject(file, 0), 1);
        ASSERT_EQ(dialogs.size(), 1u) << TextToUtf8(c.value);
        EXPECT_EQ(dialogs[0].Title, u"Tavrino - Project");
        EXPECT_EQ(DriveARoot, T(proj / "Drive A") + u"/") << TextToUtf8(c.value);
        // The dialog count goes 1, 2, 2: a No is not remembered, so the second opening asks again,
        // and after the Yes the third is silent.
        buttons = {0};
        OpenProject(file, 0);
        EXPECT_EQ(dialogs.size(), 2u);
        EXPECT_EQ(DriveARoot, c.expected);
        OpenProject(file, 0);
        EXPECT_EQ(dialogs.size(), 2u) << TextToUtf8(c.value);
    }
}

// Opening a project and replacing the program in the editor are separate steps: cancelling the
// second leaves the first in force.
TEST_F(ProjectsTest, CancelledSaveKeepsTheProgramButSwitchesTheProject) {
    const fs::path proj = base / "Q";
    Write(proj / "main.bas", "PRINT \"main\"\r\n");
    Text file = MakeProject(proj, u"", u"main.bas");
    Write(base / "mine.bas", "PRINT 1\r\n");
    OpenProgramFile(T(base / "mine.bas"));
    // Marks the program as changed, which is what brings up the save question when the project's
    // Main is about to replace it.
    ProgramModified = 1;
    buttons = {2}; // Cancel at "Save changes to the program first?"
    ASSERT_EQ(OpenProject(file, 1), 1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text_, u"Save changes to the program first?");
    EXPECT_EQ(CurrentProgramFile, T(base / "mine.bas"));
    EXPECT_EQ(Settings.Program.ProjectFilePath, file);
    EXPECT_EQ(DriveARoot, T(proj / "Drive A") + u"/");

    // A Main that leads out of the project folder is not opened.
    ProgramModified = 0;
    Write(base / "private.bas", "PRINT \"private\"\r\n");
    NewProgram();
    for (const Text &main : {Text(u"../private.bas"), Text(u"link.bas")}) {
        // The link is made and removed in each round, because create_symlink fails if the name is
        // already there.
        fs::create_symlink(base / "private.bas", proj / "link.bas");
        ASSERT_EQ(OpenProject(MakeProject(proj, u"", main), 1), 1);
        // NewProgram left the name empty, so it stays empty only if neither the ".." path nor the
        // link to private.bas was opened.
        EXPECT_EQ(CurrentProgramFile, u"") << TextToUtf8(main);
        fs::remove(proj / "link.bas");
    }

    // A project file that is gone changes nothing.
    const Text before = DriveARoot;
    EXPECT_EQ(OpenProject(T(base / "gone/gone.tavproj"), 1), 0);
    // Still equal to the first path, since the loop rebuilt the same project file in place.
    EXPECT_EQ(Settings.Program.ProjectFilePath, file);
    EXPECT_EQ(DriveARoot, before);
}

// Runs the real start and exit twice over: settings written by hand lead to the first start, and
// what the exit saves leads to the second.
TEST_F(ProjectsTest, StartReopensTheProjectAndExitStoresItsMain) {
    const fs::path proj = base / "R";
    Write(proj / "main.bas", "PRINT 2\r\n");
    Text file = MakeProject(proj, u"", u"main.bas");
    // Takes down what SetUp built, so that StartTavrino can build the windows itself.
    ShutdownFacilities();
    HeadlessResetUi();
    IniFile ini;
    WriteIniString(ini, u"Options", u"Project", file);
    WriteIniString(ini, u"Options", u"DriveAFolder", T(base / "vanished"));
    WriteIniString(ini, u"Main", u"LastFile", T(proj / "main.bas"));
    ASSERT_TRUE(EnsureSettingsFolder());
    ASSERT_TRUE(WriteIniFile(SettingsFilePath(), ini));
    // This is under the XDG_CONFIG_HOME folder set in SetUp. Start-up loads it into LibraryText
    // with CR LF turned into LF.
    Write(base / "config/Tavrino/Flash/library.bas", "SUB LIB\r\nEND SUB\r\n");

    StartOptions options;
    options.Headless = true;
    ASSERT_EQ(StartTavrino(options), 0);
    EXPECT_EQ(Settings.Program.ProjectFilePath, file);
    EXPECT_EQ(DriveARoot, T(proj / "Drive A") + u"/");
    EXPECT_EQ(LibraryText, u"SUB LIB\nEND SUB\n");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Title, u"Tavrino - Drive A:");
    EXPECT_EQ(dialogs[0].Text_, u"The Drive A: folder\n" + T(base / "vanished") +
                                    u"\ncan't be found, so Tavrino is using\n" + DriveARoot +
                                    u"\n\nOptions > Drive A: chooses another.");
    // The last file is opened separately; at exit it is stored as the project's Main.
    EXPECT_EQ(CurrentProgramFile, T(proj / "main.bas"));
    Write(proj / "other.bas", "PRINT 3\r\n");
    OpenProgramFile(T(proj / "other.bas"));
    RunExitSequence();
    EXPECT_EQ(ProjectValue(file, u"Main"), u"other.bas");
    IniFile saved;
    ReadIniFile(SettingsFilePath(), saved);
    EXPECT_EQ(ReadIniString(saved, u"Options", u"Project", u""), file);
    // The default "x" shows that the key was written and is empty: the vanished folder is not
    // carried into the next start.
    EXPECT_EQ(ReadIniString(saved, u"Options", u"DriveAFolder", u"x"), u"");

    // A project that has gone by the next start is dropped.
    fs::remove(TextToUtf8(file));
    HeadlessResetUi();
    ASSERT_EQ(StartTavrino(options), 0);
    EXPECT_EQ(Settings.Program.ProjectFilePath, u"");
    // With the project gone and DriveAFolder saved empty, the drive falls back to the program
    // folder's "Drive A".
    EXPECT_EQ(DriveARoot, T(base / "prog/Drive A") + u"/");
}

TEST_F(ProjectsTest, DriveMenuItemsAndTheSdCard) {
    // SetUp makes only the windows and gadgets; the menu has to exist before its item texts can be
    // read.
    BuildMainMenu();
    auto menu = [](int id) { return HandleEvent(test::MenuEvent(id)); };
    const Text defaultA = T(base / "prog/Drive A") + u"/";
    fs::create_directories(base / "Mine");
    QueuePath(base / "Mine");
    menu(MenuIdChooseDriveA);
    EXPECT_EQ(DriveARoot, T(base / "Mine") + u"/");
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdDriveANow), u"Now: " + T(base / "Mine"));
    EXPECT_EQ(GetMenuItemText(MenuBarMain, MenuIdDriveARecentFirst).find(T(base / "Mine")),
              4u); // "&1  " + folder
    menu(MenuIdDriveADefault);
    EXPECT_EQ(DriveARoot, defaultA);
    // An empty setting stands for the default folder, so its path is not stored.
    EXPECT_EQ(Settings.Board.DriveAFolderSetting, u"");
    // Going back to the default did not remove Mine from the recent list, so its first entry still
    // leads there.
    menu(MenuIdDriveARecentFirst);
    EXPECT_EQ(DriveARoot, T(base / "Mine") + u"/");
    menu(MenuIdShowDriveA); // the file manager gets the folder without its last "/"
    EXPECT_EQ(HeadlessLastFolderShown(), T(base / "Mine"));
    RequesterAnswer cancel;
    cancel.Kind = RequesterKind::Path;
    // A cancelled requester must leave the drive B: setting as it was, here empty.
    cancel.Cancel = true;
    QueueRequesterAnswer(cancel);
    menu(MenuIdChooseDriveB);
    EXPECT_EQ(Settings.Board.DriveBFolderSetting, u"");

    // The card taken out while B: is the current drive: back to A:.
    Settings.Board.SdCardCsPin = 5;
    CurrentDrive = 1;
    menu(MenuIdSdCardInserted);
    EXPECT_FALSE(Settings.Board.SdCardPresent);
    EXPECT_EQ(CurrentDrive, 0);

    // Project commands wait while a program runs.
    Text file = MakeProject(base / "Busy", u"");
    ASSERT_EQ(OpenProject(file, 0), 1);
    // Set by hand, with no program actually running, to test just the refusal; the same command
    // works once the state is kStopped again.
    RunState = kRunning;
    menu(MenuIdCloseProject);
    EXPECT_EQ(Settings.Program.ProjectFilePath, file);
    RunState = kStopped;
    menu(MenuIdCloseProject);
    EXPECT_EQ(Settings.Program.ProjectFilePath, u"");
    // Closing returns to Mine, the folder the user had chosen before the project was opened, and
    // not to the default.
    EXPECT_EQ(DriveARoot, T(base / "Mine") + u"/");
}
