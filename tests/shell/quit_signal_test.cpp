// SIGTERM and SIGINT end Tavrino as File > Exit does, without asking: the running program
// stops, unsaved program text is kept in the backup file, the settings are written, and a
// loop nested in the main loop (a message dialog waiting) gives way at once.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/app_paths.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "interpreter/run_control.h"
#include "language/drives.h"
#include "platform/ui/quit_signal.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "started_fixture.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;

class QuitSignalTest : public StartedTavrinoTest {
protected:
  void SetUp() override {
    StartedTavrinoTest::SetUp();
    ResetQuitSignal();
    // Drive A: of this test alone: an untitled program's text is kept there.
    std::filesystem::create_directories(Folder / "drive_a");
    DriveARoot = Utf8ToText((Folder / "drive_a").string() + "/");
  }
  void TearDown() override {
    ResetQuitSignal();
    SetMessageDialogShownHook({});
    StartedTavrinoTest::TearDown();
  }
  // The loop runs until it ends by itself; false when it was still going after a minute.
  static bool LoopEnds() {
    RunMainLoopUntil([] { return false; }, 60000, 5);
    return MainLoop.QuitLoop == 1;
  }
};

TEST_F(QuitSignalTest, RunningUntitledProgramStopsAndItsTextIsKept) {
  SetEditorText(u"PRINT \"working\"\nDO : LOOP\n");
  ProgramModified = 1;
  RunProgram();
  ASSERT_NE(RunState, kStopped);
  RaiseQuitSignalForTest(SIGTERM);
  ASSERT_TRUE(LoopEnds());
  EXPECT_EQ(RunState, kStopped);
  const std::filesystem::path kept = Folder / "drive_a" / "untitled.bak";
  EXPECT_EQ(ReadBytes(kept), "PRINT \"working\"\r\nDO : LOOP\r\n");
  RunExitSequence();
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
}

TEST_F(QuitSignalTest, NamedProgramKeepsItsFileAndWritesTheBackupBesideIt) {
  OpenProgram("shown.bas", "PRINT 1\r\n");
  SetEditorText(u"PRINT 2\n");
  ProgramModified = 1;
  RaiseQuitSignalForTest(SIGINT);
  ASSERT_TRUE(LoopEnds());
  EXPECT_EQ(ReadBytes(Folder / "shown.bas"), "PRINT 1\r\n");
  EXPECT_EQ(ReadBytes(Folder / "shown.bak"), "PRINT 2\r\n");
}

TEST_F(QuitSignalTest, SavedProgramLeavesNoBackup) {
  OpenProgram("saved.bas", "PRINT 1\r\n");
  RaiseQuitSignalForTest(SIGTERM);
  ASSERT_TRUE(LoopEnds());
  EXPECT_FALSE(std::filesystem::exists(Folder / "saved.bak"));
}

TEST_F(QuitSignalTest, WaitingDialogGivesWayAndNothingIsAsked) {
  // File > New asks about the unsaved program; the signal comes while the question waits.
  SetMessageDialogPolicy(MessageDialogPolicy{});
  SetEditorText(u"PRINT 3\n");
  ProgramModified = 1;
  int dialogs = 0;
  SetMessageDialogShownHook([&dialogs](const MessageDialogView&) {
    if (++dialogs == 1)
      RaiseQuitSignalForTest(SIGTERM);
  });
  const Text before = EditorGetAllText();
  Menu(MenuIdNew);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(EditorGetAllText(), before); // the question was answered as its close box
  ASSERT_TRUE(LoopEnds());
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(ReadBytes(Folder / "drive_a" / "untitled.bak"), "PRINT 3\r\n");
}

} // namespace
} // namespace tav
