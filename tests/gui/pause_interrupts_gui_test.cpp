// Interrupts while a program waits in PAUSE, in the real window loop: one that falls due
// while another routine runs is served as soon as that routine returns, not a pass of the
// loop (a round of window work) later.
#include <algorithm>

#include "gui_fixture.h"
#include "interpreter/variables.h"

namespace tav {
namespace {

class PauseInterruptsGui : public GuiTavrinoTest {};

double GlobalNumber(const char16_t* name) {
  const Variable* v = FindVariableAt(0, name);
  return v ? v->number : -1;
}

TEST_F(PauseInterruptsGui, IrSendFromATickRoutineReachesItsRoutineAtOnce) {
  // Each SETTICK routine prints a line and sends an IR code to the program's own receiver;
  // the IR routine notes how long after the send it ran (TIMER counts whole milliseconds).
  Run(u"SETPIN GP3, IR\n"
      u"IR D, K, MYIR\n"
      u"SETTICK 50, T\n"
      u"PAUSE 100000\n"
      u"SUB T\n"
      u"  IF sent >= 10 THEN EXIT SUB\n"
      u"  sent = sent + 1\n"
      u"  sentAt = TIMER\n"
      u"  PRINT \"send\"; sent\n"
      u"  IR SEND GP5, 1, sent\n"
      u"END SUB\n"
      u"SUB MYIR\n"
      u"  got = got + 1\n"
      u"  IF TIMER - sentAt > 3 THEN late = late + 1\n"
      u"  IF TIMER - sentAt > worst THEN worst = TIMER - sentAt\n"
      u"END SUB\n");
  // The program's own loop, its waits uncapped.
  ASSERT_TRUE(RunMainLoopUntil([] { return GlobalNumber(u"GOT") >= 10 || RunState == kStopped; },
                               60000, -1));
  ASSERT_EQ(RunState, kTimedWait);
  EXPECT_EQ(GlobalNumber(u"K"), 10);
  // The routine runs right after the one that sent, in the same slice: a late one or two
  // are the machine being busy, a round of the window loop in between made most of them late.
  const double late = std::max(0.0, GlobalNumber(u"LATE"));
  std::printf("[ latency  ] at most %g ms from an IR SEND to its routine\n",
              GlobalNumber(u"WORST"));
  EXPECT_LE(late, 2) << late << " of 10 IR routines ran more than 3 ms after their send";
  StopRunningProgram();
}

} // namespace
} // namespace tav
