// A program on COM1 and the Serial Terminal window on the real wx back end: what the
// program prints shows in the log, and Send feeds its LINE INPUT #.
#include "gui_fixture.h"

namespace tav {
namespace {

bool LogHolds(const Text& row) {
  const int rows = CountGadgetItems(GadgetSerialLog);
  for (int i = 0; i < rows; ++i)
    if (GetGadgetItemText(GadgetSerialLog, i) == row) return true;
  return false;
}

using SerialTerminalGui = GuiTavrinoTest;

TEST_F(SerialTerminalGui, PrintShowsInTheLogAndSendFeedsLineInput) {
  Run(u"OPEN \"COM1\" AS #1\nPRINT #1, \"hello\"\nLINE INPUT #1, a$\n"
      u"PRINT \"got \"; a$\nCLOSE #1\n");
  ASSERT_TRUE(SettleUntil([] { return LogHolds(u"COM1 > hello"); }));
  EXPECT_TRUE(IsWindowVisible(WindowSerialTerminal));
  SettleRounds(3); // LINE INPUT # asks the port again and again
  EXPECT_NE(RunState, kStopped); // waiting for its line

  SetGadgetText(GadgetSerialSendText, u"world");
  SimulateGadgetClick(GadgetSerialSend);
  ASSERT_TRUE(SettleUntil([] { return RunState == kStopped; }));
  EXPECT_TRUE(LogHolds(u"COM1 < world"));
  EXPECT_TRUE(LogHolds(u"COM1 * closed"));
  EXPECT_EQ(ConsoleLineText(ConsoleLineCount() - 1), u"got world");
  EXPECT_EQ(GetGadgetText(GadgetSerialSendText), u"");
}

} // namespace
} // namespace tav
