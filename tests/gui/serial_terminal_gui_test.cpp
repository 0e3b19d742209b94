// A program on COM1 and the Serial Terminal window on the real wx back end: what the
// program prints shows in the log, and Send feeds its LINE INPUT #.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "core/clock.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "platform/ui/ui.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

bool LogHolds(const Text& row) {
  const int rows = CountGadgetItems(GadgetSerialLog);
  for (int i = 0; i < rows; ++i)
    if (GetGadgetItemText(GadgetSerialLog, i) == row) return true;
  return false;
}

class SerialTerminalGui : public ::testing::Test {
protected:
  void SetUp() override {
    Folder = std::filesystem::path(::testing::TempDir()) /
             ("tav_gui_serial_" + std::to_string(::getpid()));
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder / "config");
    ::setenv("XDG_CONFIG_HOME", (Folder / "config").c_str(), 1);
    ASSERT_EQ(StartTavrino(StartOptions{}), 0);
    Settle(200);
  }
  void TearDown() override {
    RunExitSequence();
    const int64_t end = NowMs() + 100;
    while (NowMs() < end) WaitWindowEvent(10);
    std::filesystem::remove_all(Folder);
  }
  static void Settle(int ms) { RunMainLoopUntil([] { return false; }, ms); }
  std::filesystem::path Folder;
};

TEST_F(SerialTerminalGui, PrintShowsInTheLogAndSendFeedsLineInput) {
  SetEditorText(u"OPEN \"COM1\" AS #1\nPRINT #1, \"hello\"\nLINE INPUT #1, a$\n"
                u"PRINT \"got \"; a$\nCLOSE #1\n");
  WindowEvent run;
  run.Kind = EventKind::Menu;
  run.Window = WindowMain;
  run.MenuId = MenuIdRun;
  HandleEvent(run);
  ASSERT_TRUE(RunMainLoopUntil([] { return LogHolds(u"COM1 > hello"); }, 3000));
  EXPECT_TRUE(IsWindowVisible(WindowSerialTerminal));
  Settle(100);
  EXPECT_NE(RunState, kStopped); // waiting for its line

  SetGadgetText(GadgetSerialSendText, u"world");
  SimulateGadgetClick(GadgetSerialSend);
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kStopped; }, 3000));
  EXPECT_TRUE(LogHolds(u"COM1 < world"));
  EXPECT_TRUE(LogHolds(u"COM1 * closed"));
  EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u"got world");
  EXPECT_EQ(GetGadgetText(GadgetSerialSendText), u"");
}

} // namespace
} // namespace tav
