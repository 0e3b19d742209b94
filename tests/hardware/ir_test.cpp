// The IR Remote window's keys and loop-back box reaching a running program through its IR
// interrupt, the window's status line and log, and the receiver pin's tip.
#include <gtest/gtest.h>

#include "core/ids.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "hardware/ir.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/variables.h"
#include "platform/ui/headless/headless_ui.h"
#include "platform/ui/ui.h"
#include "running_program_fixture.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"
#include "shell/message_dialog.h"
#include "shell/windows.h"
#include "support/events.h"
#include "support/statement.h"

using namespace tav;
using tav::test::Slices;

namespace {

void Click(int gadget) { HandleEvent(test::GadgetEvent(gadget)); }

// An index into the window's keys, added to GadgetIrKeyBase; it is not the code that the key
// sends.
constexpr int kVolumeUp = 7; // "VOL+", code 21

// Adds the IR window to the running-program fixture. A click on a key stores the reception and
// marks the interrupt pending; the handler runs only when Slices lets the program go on, and its
// PRINT output is then read from the console.
class IrRemote : public test::RunningProgramTest {
protected:
  void SetUp() override {
    RunningProgramTest::SetUp();
    ASSERT_GE(OpenWindow(WindowMain, 0, 0, 800, 600, u"main", 0), 0);
    BuildToolWindow(WindowIrRemote);
    // The receiver record is global and one test switches this off, so each test starts with it
    // on.
    IrReceiver.LoopBack = 1;
  }
  static Text Status() { return GetGadgetText(GadgetIrStatus); }
  // New lines go to the end of the log. An empty log gives an empty text, so item -1 is never
  // asked for.
  static Text LastLog() {
    const int n = CountGadgetItems(GadgetIrLog);
    return n ? GetGadgetItemText(GadgetIrLog, n - 1) : Text();
  }
};

// The empty loop keeps the program alive so that an interrupt can arrive. The handler prints both
// variables, which makes each reception it served one console line.
constexpr char16_t kProgram[] = u"SETPIN GP3, IR\nIR D, K, MYIR\nDO : LOOP\n"
                                u"SUB MYIR\n  PRINT \"got\"; D; K\nEND SUB\n";

} // namespace

TEST_F(IrRemote, KeyRunsTheHandlerWithTheTypedDeviceCode) {
  EXPECT_EQ(Status(), u"Waiting for SETPIN pin, IR and an IR dev, key, int command");
  // With no program listening, the click changes only the status line and nothing is logged.
  Click(GadgetIrKeyBase + kVolumeUp);
  EXPECT_EQ(Status(), u"Run a program that uses SETPIN pin, IR and IR dev, key, int first");
  EXPECT_EQ(CountGadgetItems(GadgetIrLog), 0);

  Start(kProgram);
  EXPECT_EQ(Status(), u"Receiver on GP3: codes go in D and K, then MYIR runs");
  EXPECT_EQ(PinTipText(3),
            u"GP3  (pin 5)\nSETPIN IR (infrared receiver)\nListening: IR interrupt is MYIR");
  Click(GadgetIrKeyBase + kVolumeUp);
  // Still pending because no slice has run since the click.
  EXPECT_EQ(IrInterruptPending, 1);
  // hh:mm:ss, two blanks, the reception.
  const Text line = LastLog();
  EXPECT_EQ(line[2], u':');
  EXPECT_EQ(line[5], u':');
  // The clock time takes the first eight characters and differs from run to run, so the comparison
  // starts at index 8.
  EXPECT_EQ(line.substr(8), u"  Received: dev 0, key 21  (VOL+)");
  // Typed after the click but before the handler runs: the output still shows device 0 for the
  // first key, so the code is taken at the moment of the click.
  SetGadgetText(GadgetIrDeviceCode, u"65535");
  Slices(3);
  Click(GadgetIrKeyBase + 20); // "9", code 74
  // D and K hold one reception at a time, so each one gets its slices before the output is
  // compared.
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"got 0 21\ngot 65535 74");

  // A code the remote cannot send stays in the window.
  SetGadgetText(GadgetIrDeviceCode, u"70000");
  Click(GadgetIrKeyBase + 0);
  EXPECT_EQ(Status(), u"The device code must be 0 to 65535");
  // The slices above have already served the earlier key, so a 1 here could come only from the
  // refused click.
  EXPECT_EQ(IrInterruptPending, 0);

  // The end of the run disarms the receiver.
  StopRunningProgram();
  EXPECT_EQ(Status(), u"Waiting for SETPIN pin, IR and an IR dev, key, int command");
  EXPECT_EQ(IrReceiver.Armed, 0);
}

TEST_F(IrRemote, LoopBackBoxDecidesWhetherIrSendIsHeard) {
  Start(kProgram);
  SetGadgetState(GadgetIrLoopBack, 0);
  // Setting the gadget's state only changes the box; it is the click event that carries it into
  // IrReceiver.LoopBack.
  Click(GadgetIrLoopBack);
  ASSERT_EQ(IrReceiver.LoopBack, 0);
  EXPECT_EQ(test::StatementMessage(u"IR SEND GP5, 1, 21"), u"");
  // The sending is logged even when the receiver does not hear it.
  EXPECT_EQ(LastLog().substr(8), u"  IR SEND on GP5: dev 1, key 21");
  // Gives a wrongly raised interrupt the chance to print, which would add a "got 1 21" line to the
  // final comparison.
  Slices(3);
  SetGadgetState(GadgetIrLoopBack, 1);
  Click(GadgetIrLoopBack);
  EXPECT_EQ(test::StatementMessage(u"IR SEND GP5, 2, 22"), u"");
  Slices(3);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"got 2 22");
}

TEST_F(IrRemote, LogKeepsTheLast200Lines) {
  Start(kProgram);
  // The clicks go round keys 0 to 20. No slices are needed, since the click itself writes the log
  // line. Of 205 lines, those for k = 0 to 4 drop out, leaving k = 5 as item 0.
  for (int k = 0; k < 205; ++k) Click(GadgetIrKeyBase + k % 21);
  // The first five went: the oldest left is the sixth key.
  EXPECT_EQ(CountGadgetItems(GadgetIrLog), 200);
  EXPECT_EQ(GetGadgetItemText(GadgetIrLog, 0).substr(8), u"  Received: dev 0, key 67  (>||)");
}
