// A program talking to the Serial Terminal through a COM port, Options > Save On Run
// and the editor focus a stopped run leaves pending: Tavrino started on the headless
// toolkit, the program run through the main loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "hardware/com_ports.h"
#include "interpreter/run_control.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/program_file.h"
#include "shell/settings.h"
#include "shell/status_bar.h"
#include "started_fixture.h"
#include "support/events.h"

namespace tav {
namespace {

class RunStorageTest : public StartedTavrinoTest {
protected:
  void TearDown() override {
    StopRunningProgram();
    Settings.Program.SaveOnRunOption = false;
    StartedTavrinoTest::TearDown();
  }
  // A program typed into the editor (unsaved), then Run.
  void Run(const Text& program) {
    SetEditorText(program);
    ProgramModified = 1;
    HandleEvent(test::MenuEvent(MenuIdRun));
  }
  static Text LastLogRow() {
    const int rows = CountGadgetItems(GadgetSerialLog);
    return rows ? GetGadgetItemText(GadgetSerialLog, rows - 1) : Text();
  }
  void Send(const Text& text) {
    SetGadgetText(GadgetSerialSendText, text);
    HandleEvent(test::GadgetEvent(GadgetSerialSend));
  }
};

TEST_F(RunStorageTest, LineInputOnAComPortWaitsForTheSerialTerminal) {
  Run(u"OPEN \"com2:9600\" AS #1\nPRINT #1, \"hello\"\nLINE INPUT #1, a$\nPRINT \"got \"; a$\n");
  RunMainLoopUntil([] { return false; }, 80, 0);
  ASSERT_NE(RunState, kStopped);
  EXPECT_EQ(StatusText(), u"Waiting for a line on COM2 - type it in the Serial Terminal");
  EXPECT_EQ(GetGadgetItemText(GadgetSerialLog, CountGadgetItems(GadgetSerialLog) - 2),
            u"COM2 * opened as #1   (com2:9600)");
  EXPECT_EQ(LastLogRow(), u"COM2 > hello");

  Send(u"ignored"); // COM1 is chosen at start, and the program has not opened it
  EXPECT_EQ(LastLogRow(), u"COM1 * not open in the program - nothing received");
  SetGadgetState(GadgetSerialPort, 1);
  SetGadgetState(GadgetSerialAddCr, 0);
  Send(u"ab"); // no line end yet: the program goes on waiting
  EXPECT_EQ(LastLogRow(), u"COM2 < ab");
  EXPECT_EQ(GetGadgetText(GadgetSerialSendText), u"");
  RunMainLoopUntil([] { return false; }, 60, 0);
  EXPECT_NE(RunState, kStopped);

  SetGadgetState(GadgetSerialAddCr, 1);
  SetGadgetText(GadgetSerialSendText, u"c");
  HandleEvent(test::MenuEvent(MenuIdSerialEnter)); // Enter in the window sends as well
  EXPECT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 2000, 0));
  EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u"got abc");
  // The end of the run closed the port.
  EXPECT_EQ(LastLogRow(), u"COM2 * closed");
  EXPECT_EQ(ComOwnerFile[2], 0);
}

TEST_F(RunStorageTest, TheSerialTerminalKeepsTheLast2000Rows) {
  for (int i = 1; i <= kSerialTerminalRows + 5; ++i)
    SerialTerminalLog(1, u">", Utf8ToText(std::to_string(i)));
  EXPECT_EQ(CountGadgetItems(GadgetSerialLog), kSerialTerminalRows);
  EXPECT_EQ(GetGadgetItemText(GadgetSerialLog, 0), u"COM1 > 6");
  // Printed text is logged line by line; CR, LF and CR LF each end one line.
  ComPortWrite(1, u"AB");
  ComPortWrite(1, u"C\r\nX\n\rY\r\nZ");
  EXPECT_EQ(GetGadgetItemText(GadgetSerialLog, kSerialTerminalRows - 4), u"COM1 > ABC");
  EXPECT_EQ(GetGadgetItemText(GadgetSerialLog, kSerialTerminalRows - 3), u"COM1 > X");
  EXPECT_EQ(GetGadgetItemText(GadgetSerialLog, kSerialTerminalRows - 2), u"COM1 > ");
  EXPECT_EQ(LastLogRow(), u"COM1 > Y");
  FlushComOutput(1);
  EXPECT_EQ(LastLogRow(), u"COM1 > Z");
}

TEST_F(RunStorageTest, SaveOnRunSavesOrCancelsTheRun) {
  Settings.Program.SaveOnRunOption = true;
  RequesterAnswer cancel;
  cancel.Kind = RequesterKind::SaveFile;
  cancel.Cancel = true;
  QueueRequesterAnswer(cancel);
  Run(u"PRINT 1\n");
  EXPECT_EQ(RunState, kStopped);
  EXPECT_EQ(StatusText(), u"Run cancelled: the program wasn't saved (Options > Save On Run)");

  RequesterAnswer save;
  save.Kind = RequesterKind::SaveFile;
  save.Value = Utf8ToText((Folder / "saved.bas").string());
  QueueRequesterAnswer(save);
  Run(u"PRINT 2\n");
  EXPECT_NE(RunState, kStopped);
  EXPECT_TRUE(std::filesystem::exists(Folder / "saved.bas"));
  EXPECT_EQ(ProgramModified, 0);
  StopRunningProgram();

  // Without the option an unsaved program simply runs.
  Settings.Program.SaveOnRunOption = false;
  Run(u"PRINT 3\n");
  EXPECT_NE(RunState, kStopped);
  EXPECT_EQ(ProgramModified, 1);
}

TEST_F(RunStorageTest, PendingFocusActionFocusesTheCodeEditor) {
  SetActiveGadget(GadgetConsoleInput);
  PendingAction = kActionFocusEditor;
  RunPendingAction();
  EXPECT_EQ(PendingAction, kActionNone);
  EXPECT_EQ(GetActiveGadget(), GadgetCodeEditor);
  EXPECT_EQ(GetActiveWindow(), WindowMain);
}

} // namespace
} // namespace tav
