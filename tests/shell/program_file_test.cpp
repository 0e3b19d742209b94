#include "shell/program_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "core/ids.h"
#include "editor/code_editor.h"
#include "interpreter/command_box.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/message_dialog.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "shell/windows.h"
#include "support/files.h"
#include "wifi/network_messages.h"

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

namespace {

// Every save requester of Tavrino, as its command runs it.
struct SaveRequesterCase {
    const char *what;
    std::function<void()> save;
    std::string extension; // added to a name typed without one ("" none)
};

} // namespace

// A name typed with its extension once replaced the file without a question (only a name
// that had the extension added was asked about); and a failed Save As left the program
// named after a file that was never made.
TEST_F(ProgramFileTest, SaveAsNeverReplacesAFileWithoutAYes) {
    std::vector<Text> asked;
    std::vector<int> answers; // the button each question gets, in order
    SetMessageDialogPolicy({});
    SetMessageDialogShownHook([&](const MessageDialogView &view) {
        asked.push_back(GetGadgetText(view.TextArea));
        const int value = answers.empty() ? AnswerCancel : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        const Text label = value == AnswerYes ? u"&Yes" : value == AnswerNo ? u"&No" : u"OK";
        for (int button : view.Buttons)
            if (GetGadgetText(button) == label)
                SimulateGadgetClick(button);
    });
    const SaveRequesterCase cases[] = {
        {"Save As", [] { SaveProgramAs(); }, ".bas"},
        {"the console's Save", [] { SaveConsoleText(); }, ".txt"},
        {"the network log's Save", [] { SaveNetworkLog(); }, ".txt"},
        {"To PC (XMODEM SEND)", [] { ExecuteImmediateLine(u"XMODEM SEND"); }, ""},
    };
    const auto answer = [](const Text &path) {
        RequesterAnswer a;
        a.Kind = RequesterKind::SaveFile;
        a.Cancel = path.empty();
        a.Value = path;
        QueueRequesterAnswer(a);
    };
    for (const SaveRequesterCase &c : cases) {
        const std::string file = "target" + (c.extension.empty() ? ".dat" : c.extension);
        for (const std::string &typed : {file, file.substr(0, file.rfind('.'))}) {
            if (c.extension.empty() && typed != file)
                continue; // nothing is added: the name typed is the file
            for (const int reply : {AnswerNo, AnswerYes}) {
                SCOPED_TRACE(std::string(c.what) + ", typed " + typed +
                             (reply == AnswerYes ? ", Yes" : ", No"));
                Write(file, "OLD");
                TypeText(u"PRINT \"new\"\r\n");
                asked.clear();
                answers = {reply};
                answer(PathOf(typed));
                if (reply == AnswerNo)
                    answer(Text()); // the requester again, then cancelled
                c.save();
                EXPECT_EQ(asked, std::vector<Text>{Utf8ToText(file) + u" already exists.\nReplace it?"});
                if (reply == AnswerNo)
                    EXPECT_EQ(ReadBytes(folder / file), "OLD");
                else
                    EXPECT_NE(ReadBytes(folder / file), "OLD");
                CurrentProgramFile.clear();
            }
        }
        // A new name is written without a question.
        SCOPED_TRACE(c.what);
        asked.clear();
        std::filesystem::remove(folder / ("fresh" + c.extension));
        answer(PathOf("fresh" + c.extension));
        c.save();
        EXPECT_TRUE(asked.empty());
        EXPECT_TRUE(std::filesystem::exists(folder / ("fresh" + c.extension)));
        CurrentProgramFile.clear();
    }

    // A failed Save As: the program keeps its file, stamp and title, and Save writes there.
    Write("kept.bas", "PRINT 1\r\n");
    OpenProgramFile(PathOf("kept.bas"));
    const Text stamp = LoadedFileStamp;
    TypeText(u"PRINT 2\r\n");
    UpdateMainTitle();
    const Text title = GetWindowTitle(WindowMain);
    asked.clear();
    answers = {AnswerOk};
    const Text unwritable = Utf8ToText((folder / "no-such-folder" / "moved.bas").string());
    answer(unwritable);
    EXPECT_EQ(SaveProgramAs(), 0);
    EXPECT_EQ(asked, std::vector<Text>{u"Cannot write " + unwritable});
    EXPECT_EQ(CurrentProgramFile, PathOf("kept.bas"));
    EXPECT_EQ(LoadedFileStamp, stamp);
    EXPECT_EQ(GetWindowTitle(WindowMain), title);
    EXPECT_EQ(ProgramModified, 1);
    SetStatusText(u"-");
    CheckProgramFileOnDisk(); // the old file is still there and unchanged: nothing said
    EXPECT_EQ(StatusText(), u"-");
    ASSERT_EQ(FileSave(), 1);
    EXPECT_EQ(ReadBytes(folder / "kept.bas"), "PRINT 2\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "no-such-folder"));
    SetMessageDialogShownHook({});
}
