// SIGTERM and SIGINT end Tavrino as File > Exit does, without asking: the running program
// stops, unsaved program text is kept in a new file that overwrites nothing, the next start
// says where, the settings are written, and a loop nested in the main loop (a message
// dialog waiting) gives way at once.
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
#include "shell/status_bar.h"
#include "started_fixture.h"
#include "support/files.h"

namespace tav {
namespace {

using test::ReadBytes;
using test::WriteBytes;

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
  const std::filesystem::path kept = Folder / "drive_a" / "untitled.unsaved.bas";
  EXPECT_EQ(ReadBytes(kept), "PRINT \"working\"\r\nDO : LOOP\r\n");
  RunExitSequence();
  EXPECT_TRUE(std::filesystem::exists(SettingsFilePath()));
}

TEST_F(QuitSignalTest, NamedProgramKeepsItsFileAndOverwritesNoOtherBesideIt) {
  OpenProgram("shown.bas", "PRINT 1\r\n");
  // An older backup and an earlier kept text stay as they are: the next free name is taken.
  WriteBytes(Folder / "shown.bak", "PRINT 0\r\n");
  WriteBytes(Folder / "shown.unsaved.bas", "PRINT 9\r\n");
  SetEditorText(u"PRINT 2\n");
  ProgramModified = 1;
  RaiseQuitSignalForTest(SIGINT);
  ASSERT_TRUE(LoopEnds());
  EXPECT_EQ(ReadBytes(Folder / "shown.bas"), "PRINT 1\r\n");
  EXPECT_EQ(ReadBytes(Folder / "shown.bak"), "PRINT 0\r\n");
  EXPECT_EQ(ReadBytes(Folder / "shown.unsaved.bas"), "PRINT 9\r\n");
  EXPECT_EQ(ReadBytes(Folder / "shown.unsaved-2.bas"), "PRINT 2\r\n");
}

TEST_F(QuitSignalTest, NextStartSaysOnceWhereTheTextWasKept) {
  OpenProgram("later.bas", "PRINT 1\r\n");
  SetEditorText(u"PRINT 2\n");
  ProgramModified = 1;
  RaiseQuitSignalForTest(SIGTERM);
  ASSERT_TRUE(LoopEnds());
  RunExitSequence();
  const Text kept = Utf8ToText((Folder / "later.unsaved.bas").string());
  const Text note =
      u"Tavrino was ended with unsaved changes; they are in " + kept + u" (File > Open)";

  // The next start (it opens the last program, whose status would otherwise show).
  const auto start = [] {
    ShutdownFacilities();
    HeadlessResetUi();
    HeadlessSetMonitors({UiRect{0, 0, 1920, 1080}});
    ResetMainLoop();
    ResetEventDispatch();
    test::ForgetProgramFile();
    StartOptions options;
    options.Headless = true;
    return StartTavrino(options);
  };
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(start(), 0);
  // Whole, in a message of its own (the status bar cuts a long path, and start-up's
  // windows may cover it).
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("[dialog] Tavrino: " + TextToUtf8(note)), std::string::npos) << said;
  EXPECT_EQ(CurrentProgramFile, Utf8ToText((Folder / "later.bas").string()));
  EXPECT_EQ(StatusText(), note);
  const Text log = GetGadgetText(GadgetActivityLog);
  EXPECT_NE(log.find(note), Text::npos) << TextToUtf8(log);
  RunExitSequence();

  // Said once: the start after that shows the usual text.
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find(TextToUtf8(note)), std::string::npos);
  EXPECT_NE(StatusText(), note);
  EXPECT_EQ(GetGadgetText(GadgetActivityLog).find(note), Text::npos);
  EXPECT_EQ(ReadBytes(Folder / "later.unsaved.bas"), "PRINT 2\r\n");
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
  EXPECT_EQ(ReadBytes(Folder / "drive_a" / "untitled.unsaved.bas"), "PRINT 3\r\n");
}

} // namespace
} // namespace tav
