#include "shell/program_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "core/ids.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/files.h"

using namespace tav;
using tav::test::ReadBytes;

namespace {

class ProgramFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("tav-pf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (!WindowExists(WindowMain))
            BuildMainWindow();
        if (!GadgetExists(GadgetCodeEditor))
            BuildMainWindowGadgets();
        SetMessageDialogPolicy({true, DialogAnswerChoice::FirstButton});
        Settings.Program.RecentFileList.clear();
        Settings.Program.BackupsOption = false;
        ProgramModified = 0;
        CurrentProgramFile.clear();
    }
    void TearDown() override {
        SetMessageDialogPolicy({});
        ProgramModified = 0;
        std::filesystem::remove_all(folder);
    }
    Text PathOf(const std::string &name) { return Utf8ToText((folder / name).string()); }
    void Write(const std::string &name, const std::string &bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    void TypeText(const Text &text) {
        SetEditorText(text);
        ProgramModified = EditorGetAllText() != LoadedProgramText;
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(ProgramFileTest, OpenSaveWithBackupAndTitle) {
    Write("demo.bas", "PRINT 1\r\n");
    Write("demo.bak", "ancient");
    OpenProgramFile(PathOf("demo.bas"));
    EXPECT_EQ(CurrentProgramFile, PathOf("demo.bas"));
    EXPECT_EQ(StatusText(), u"Loaded demo.bas - press Run (F5)");
    EXPECT_NE(GetWindowTitle(WindowMain).find(u"Tavrino (Ver 1.2a) - demo.bas  ["), Text::npos);
    Settings.Program.BackupsOption = true;
    TypeText(u"PRINT 2\r\nPRINT \"caf\u00e9\"\r\n");
    EXPECT_NE(GetWindowTitle(WindowMain).find(u"demo.bas"), Text::npos);
    ASSERT_EQ(FileSave(), 1);
    EXPECT_EQ(ReadBytes(folder / "demo.bak"), "PRINT 1\r\n");
    EXPECT_EQ(ReadBytes(folder / "demo.bas"), "PRINT 2\r\nPRINT \"caf\xc3\xa9\"\r\n");
    EXPECT_EQ(ProgramModified, 0);
    EXPECT_EQ(GetWindowTitle(WindowMain).find(u" *"), Text::npos);
    EXPECT_EQ(StatusText(), u"Saved demo.bas");
    EXPECT_EQ(Settings.Program.RecentFileList.front(), PathOf("demo.bas"));
}

TEST_F(ProgramFileTest, SaveAsAppendsBasAndAsksAgainForAnExistingName) {
    TypeText(u"PRINT 3\r\n");
    RequesterAnswer answer;
    answer.Kind = RequesterKind::SaveFile;
    answer.Value = PathOf("blink");
    QueueRequesterAnswer(answer);
    ASSERT_EQ(SaveProgramAs(), 1);
    EXPECT_EQ(CurrentProgramFile, PathOf("blink.bas"));
    EXPECT_EQ(ReadBytes(folder / "blink.bas"), "PRINT 3\r\n");
    // Saving as "blink" again: blink.bas exists, the question is answered No (second
    // button), then the requester is cancelled.
    SetMessageDialogPolicy({true, DialogAnswerChoice::No});
    QueueRequesterAnswer(answer);
    RequesterAnswer cancel;
    cancel.Kind = RequesterKind::SaveFile;
    cancel.Cancel = true;
    QueueRequesterAnswer(cancel);
    TypeText(u"PRINT 4\r\n");
    EXPECT_EQ(SaveProgramAs(), 0);
    EXPECT_EQ(ReadBytes(folder / "blink.bas"), "PRINT 3\r\n");
    answer.Value = PathOf("blink.txt");
    QueueRequesterAnswer(answer);
    ASSERT_EQ(SaveProgramAs(), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "blink.txt"));
}

TEST_F(ProgramFileTest, ChangesOnDiskAreAskedAboutOnce) {
    Write("watch.bas", "PRINT 1\r\n");
    OpenProgramFile(PathOf("watch.bas"));
    CheckProgramFileOnDisk(); // unchanged: nothing
    EXPECT_EQ(ProgramModified, 0);
    {
        std::ofstream out(folder / "watch.bas", std::ios::binary | std::ios::app);
        out << "PRINT 2\r\n"; // same second, other size
    }
    SetMessageDialogPolicy({true, DialogAnswerChoice::No});
    CheckProgramFileOnDisk();
    EXPECT_EQ(ProgramModified, 1);
    EXPECT_EQ(StatusText(), u"watch.bas was changed outside Tavrino - not reloaded");
    SetStatusText(u"-");
    CheckProgramFileOnDisk(); // no further change: no question
    EXPECT_EQ(StatusText(), u"-");
    std::filesystem::remove(folder / "watch.bas");
    CheckProgramFileOnDisk();
    EXPECT_EQ(StatusText(), u"watch.bas is no longer on the disk - Save will create it again");
    SetStatusText(u"-");
    CheckProgramFileOnDisk(); // said once
    EXPECT_EQ(StatusText(), u"-");
    EXPECT_EQ(FileSave(), 1); // writes it back and the watch resumes
    EXPECT_FALSE(LoadedFileStamp.empty());
}

TEST_F(ProgramFileTest, RecentListAndFailures) {
    AddRecentFile(u"/x/A.bas");
    AddRecentFile(u"/x/b.bas");
    AddRecentFile(u"/x/a.BAS");
    EXPECT_EQ(Settings.Program.RecentFileList, (std::vector<Text>{u"/x/a.BAS", u"/x/b.bas"}));
    for (int i = 0; i < 12; ++i)
        AddRecentFile(Utf8ToText("/y/" + std::to_string(i) + ".bas"));
    EXPECT_EQ(Settings.Program.RecentFileList.size(), 10u);
    Settings.Program.RecentFileList = {PathOf("gone.bas")};
    OpenRecentFile(0);
    EXPECT_TRUE(Settings.Program.RecentFileList.empty());
    TypeText(u"KEEP\r\n");
    LoadedProgramText = EditorGetAllText();
    ProgramModified = 0;
    OpenProgramFile(PathOf("missing.bas")); // "Cannot open ...": the editor keeps its text
    EXPECT_EQ(EditorGetAllText(), u"KEEP\n");
    CurrentProgramFile = Utf8ToText((folder / "no-such-folder" / "x.bas").string());
    ProgramModified = 1;
    EXPECT_EQ(SaveProgramFile(), 0); // "Cannot write ...": still modified
    EXPECT_EQ(ProgramModified, 1);
}

// A file over 4 MB is no program for the board: it is refused before it is read (it once
// held Tavrino up for a minute and more than a gigabyte), and the editor keeps its text.
TEST_F(ProgramFileTest, AProgramOverFourMegabytesIsRefused) {
    std::string program;
    while (program.size() <= size_t(kMaxProgramFileBytes))
        program += "PRINT 123456789\n";
    Write("big.bas", program);
    TypeText(u"KEEP\r\n");
    LoadedProgramText = EditorGetAllText();
    ProgramModified = 0;
    ::testing::internal::CaptureStderr();
    OpenProgramFile(PathOf("big.bas"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "Program too large (over 4 MB) for the board's flash"),
              std::string::npos);
    EXPECT_EQ(EditorGetAllText(), u"KEEP\n");
    EXPECT_TRUE(CurrentProgramFile.empty());
}

// A program file the editor cannot hold whole (a NUL byte in line 1) is refused with a
// message that says why, rather than shown cut: nothing of it can be saved shorter, and the
// editor keeps what it had. A reload of a file that has taken a NUL meanwhile is refused
// the same way.
TEST_F(ProgramFileTest, AProgramWithANulByteLosesNothing) {
    const std::string bytes = std::string("PRINT 1") + '\0' + " x\r\nPRINT 2\r\nPRINT 3\r\n";
    Write("nul.bas", bytes);
    TypeText(u"KEEP\r\n");
    LoadedProgramText = EditorGetAllText();
    ProgramModified = 0;
    ::testing::internal::CaptureStderr();
    OpenProgramFile(PathOf("nul.bas"));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Cannot open " + (folder / "nul.bas").string() +
                        "\nLine 1 holds a NUL byte (character 0)"),
              std::string::npos)
        << said;
    EXPECT_EQ(EditorGetAllText(), u"KEEP\n");
    EXPECT_TRUE(CurrentProgramFile.empty());
    EXPECT_EQ(ProgramModified, 0);
    EXPECT_EQ(ReadBytes(folder / "nul.bas"), bytes);

    // Open and saved, then given a NUL in line 3 by another program: Reload refuses it, and
    // the editor's text (the file as it was) stays.
    Write("later.bas", "PRINT 1\r\nPRINT 2\r\n");
    OpenProgramFile(PathOf("later.bas"));
    ASSERT_EQ(CurrentProgramFile, PathOf("later.bas"));
    const std::string changed = std::string("PRINT 1\r\nPRINT 2\r\nPRINT ") + '\0' + " 3\r\n";
    Write("later.bas", changed);
    ::testing::internal::CaptureStderr();
    ReloadProgramFile();
    said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Line 3 holds a NUL byte"), std::string::npos) << said;
    EXPECT_EQ(EditorGetAllText(), u"PRINT 1\nPRINT 2\n");
    EXPECT_EQ(ReadBytes(folder / "later.bas"), changed);
}
