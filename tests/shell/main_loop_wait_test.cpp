// How long a pass of the main loop sleeps while the program waits: until the first thing
// falls due, not a few milliseconds at a time.
#include <gtest/gtest.h>

#include <functional>

#include "app/main_loop.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "editor/code_editor.h"
#include "hardware/hardware.h"
#include "hardware/pio/pio.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/run_control.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "started_fixture.h"

namespace tav {
namespace {

int64_t FakeNow = 1000000;

class MainLoopWait : public StartedTavrinoTest {
protected:
  void SetUp() override {
    StartedTavrinoTest::SetUp();
    SetClockSourceForTests([] { return FakeNow; });
    ResetSimulatedHardware();
    ResetPinModel();
    ResetSetTickTimers();
    RunState = kTimedWait;
    Paused = 0;
    InInterrupt = 0;
    WakeTime = FakeNow + 100000; // PAUSE 100000
  }
  // A program run from the stopped state.
  static void RunFromStopped(const Text& program) {
    RunState = kStopped;
    SetEditorText(program);
    RunProgram();
    ASSERT_EQ(RunState, kRunning);
  }
  // The program's own loop on the simulated clock: each pass sleeps exactly as long as
  // the loop asks (the clock jumps that far), then runs and takes passCostMs of the clock
  // for its own work (the statements of a slice, drawing the windows). Passes until
  // done() holds or the run stopped; returns how many it made.
  static int RunSimulatedLoop(const std::function<bool()>& done, int64_t passCostMs = 0) {
    int passes = 0;
    while (!done() && RunState != kStopped && passes < 100000) {
      const int wait = MainLoopWaitMs();
      if (wait > 0) FakeNow += wait;
      MainLoopPass(0);
      FakeNow += passCostMs;
      ++passes;
    }
    return passes;
  }
  static double Global(const char16_t* name) {
    const Variable* v = FindVariableAt(0, name);
    return v ? v->number : 0;
  }
  static Text GlobalText(const char16_t* name) {
    const Variable* v = FindVariableAt(0, name);
    return v ? v->text : Text();
  }
  void TearDown() override {
    ResetSimulatedHardware();
    ResetPinModel();
    ResetSetTickTimers();
    HeartbeatOn = 0;
    WatchdogDeadline = 0;
    TcpInterruptPending = 0;
    SetClockSourceForTests(nullptr);
    StartedTavrinoTest::TearDown();
  }
};

TEST_F(MainLoopWait, SleepsUntilTheFirstThingFallsDue) {
  // Nothing but the wait: the longest sleep (the window timers wake the loop anyway).
  EXPECT_EQ(MainLoopWaitMs(), kLongestWaitMs);
  WakeTime = FakeNow + 40;
  EXPECT_EQ(MainLoopWaitMs(), 40);
  WakeTime = FakeNow - 3; // passed: at once
  EXPECT_EQ(MainLoopWaitMs(), 0);
  WakeTime = FakeNow + 100000;

  // Each source of the tick alone, then the earliest of several.
  SetTickPeriod[2] = 250;
  SetTickDue[2] = FakeNow + 230;
  EXPECT_EQ(MainLoopWaitMs(), 230);
  PinTable[4].PinPulseEnd = FakeNow + 70;
  EXPECT_EQ(MainLoopWaitMs(), 70);
  HeartbeatOn = 1;
  HeartbeatDue = FakeNow + 20;
  EXPECT_EQ(MainLoopWaitMs(), 20);
  HeartbeatOn = 0;
  PinTable[4].PinPulseEnd = 0;
  TcpInterruptPending = 1;
  TcpInterruptDueMs = FakeNow + 120;
  EXPECT_EQ(MainLoopWaitMs(), 120);
  TcpInterruptPending = 0;
  WatchdogDeadline = FakeNow + 90;
  EXPECT_EQ(MainLoopWaitMs(), 90);
  WatchdogDeadline = 0;
  EXPECT_EQ(MainLoopWaitMs(), 230);

  // A pending interrupt cuts the wait at once, but waits for the return of a routine.
  SetTickPending[2] = 1;
  EXPECT_EQ(MainLoopWaitMs(), 0);
  InInterrupt = 1;
  EXPECT_EQ(MainLoopWaitMs(), 230);
  InInterrupt = 0;
  SetTickPending[2] = 0;

  // A state machine runs by itself: one just started is ticked at once (to start its
  // clock), one whose clock outruns the tick every few milliseconds; when it shows
  // something is its own test's (tests/hardware).
  PioStateMachines[0].running = 1;
  PioStateMachines[0].clockHz = 125000000;
  PioLastTickMs[0] = 0;
  EXPECT_EQ(MainLoopWaitMs(), 0);
  PioLastTickMs[0] = FakeNow;
  EXPECT_EQ(MainLoopWaitMs(), kBusyTickMs);
  PioStateMachines[0].running = 0;

  // INPUT waits the same way; statements to run never wait; a stopped program waits for
  // events alone.
  RunState = kWaitingInput;
  EXPECT_EQ(MainLoopWaitMs(), 230);
  RunState = kRunning;
  EXPECT_EQ(MainLoopWaitMs(), 0);
  RunState = kStopped;
  EXPECT_EQ(MainLoopWaitMs(), -1);
}

TEST_F(MainLoopWait, SetTickStillFiresOnTimeWhileThePauseSleeps) {
  // The real loop on the headless toolkit and the real clock: a 50 ms SETTICK during a
  // long PAUSE runs its routine about every 50 ms.
  SetClockSourceForTests(nullptr);
  RunState = kStopped;
  SetEditorText(u"n = 0\nSETTICK 50, T\nPAUSE 100000\nSUB T\n  n = n + 1\nEND SUB\n");
  RunProgram();
  ASSERT_TRUE(RunMainLoopUntil([] { return RunState == kTimedWait; }, 5000, -1));
  const int64_t start = NowMs();
  ASSERT_TRUE(RunMainLoopUntil(
      [] {
        const Variable* n = FindVariableAt(0, u"N");
        return n && n->number >= 6;
      },
      10000, -1));
  // Six ticks take 300 ms; a loop that slept past them would take far longer.
  EXPECT_LT(NowMs() - start, 3000);
  EXPECT_EQ(RunState, kTimedWait);
  StopRunningProgram();
}

TEST_F(MainLoopWait, PioWordsDuringAPauseAreAllReadAsInABusyLoop) {
  // A state machine pushes a word every 10 of its 3000 clocks a second (300 a second, a
  // count down); its RX routine reads one word each time and counts the words skipped.
  // A pass of the loop takes 3 ms of the clock (about one slice of a busy loop).
  RunFromStopped(u"PIO ASSEMBLE 0, \".program p\"\n"
                 u"PIO ASSEMBLE 0, \"top: mov isr, x\"\n"
                 u"PIO ASSEMBLE 0, \"push noblock\"\n"
                 u"PIO ASSEMBLE 0, \"jmp x-- top [7]\"\n"
                 u"PIO ASSEMBLE 0, \"jmp top\"\n"
                 u"PIO ASSEMBLE 0, \".end\"\n"
                 u"FOR busy = 0 TO 1\n"
                 u"  PIO INIT MACHINE 0, 0, 3000\n"
                 u"  PIO INTERRUPT 0, 0, GOT\n"
                 u"  n = 0 : lost = 0 : prev = -1\n"
                 u"  PIO START 0, 0\n"
                 u"  t = TIMER\n"
                 u"  IF busy THEN\n"
                 u"    DO : LOOP UNTIL TIMER - t >= 2000\n"
                 u"    nLoop = n : lostLoop = lost\n"
                 u"  ELSE\n"
                 u"    PAUSE 2000\n"
                 u"    nPause = n : lostPause = lost\n"
                 u"  ENDIF\n"
                 u"  PIO STOP 0, 0\n"
                 u"NEXT\n"
                 u"END\n"
                 u"SUB GOT\n"
                 u"  LOCAL v\n"
                 u"  PIO READ 0, 0, 1, v\n"
                 u"  IF prev >= 0 THEN lost = lost + (prev - v + 4294967296) MOD 4294967296 - 1\n"
                 u"  prev = v\n"
                 u"  n = n + 1\n"
                 u"END SUB\n");
  int pausePasses = 0;
  RunSimulatedLoop(
      [&] {
        if (RunState == kTimedWait) ++pausePasses;
        return false;
      },
      3);
  EXPECT_EQ(Global(u"LOSTPAUSE"), 0);
  EXPECT_EQ(Global(u"LOSTLOOP"), 0);
  EXPECT_GE(Global(u"NPAUSE"), 595);
  EXPECT_LE(Global(u"NPAUSE"), 601);
  EXPECT_NEAR(Global(u"NPAUSE"), Global(u"NLOOP"), 2);
  // The loop woke for the words, hardly more often.
  EXPECT_LE(pausePasses, Global(u"NPAUSE") + 20);
}

TEST_F(MainLoopWait, TickRoutineIrSendReachesTheIrRoutineAtOnce) {
  // The routines note their order; the IR routine how long after the send it ran (on the
  // simulated clock) and whether the tick routine was still running. A pass of the loop
  // takes 5 ms of the clock, as drawing the windows may. The PAUSE is a SUB's.
  RunFromStopped(u"SETPIN GP3, IR\n"
                 u"IR D, K, MYIR\n"
                 u"SETTICK 50, T\n"
                 u"WAITHERE\n"
                 u"SUB WAITHERE\n"
                 u"  PAUSE 100000\n"
                 u"END SUB\n"
                 u"SUB T\n"
                 u"  inTick = 1\n"
                 u"  sent = sent + 1\n"
                 u"  sentAt = TIMER\n"
                 u"  order$ = order$ + \"T\"\n"
                 u"  IR SEND GP5, 1, sent\n"
                 u"  inTick = 0\n"
                 u"END SUB\n"
                 u"SUB MYIR\n"
                 u"  order$ = order$ + \"I\"\n"
                 u"  IF inTick THEN nested = nested + 1\n"
                 u"  IF TIMER - sentAt > worst THEN worst = TIMER - sentAt\n"
                 u"END SUB\n");
  RunSimulatedLoop([] { return Global(u"SENT") >= 10; }, 5);
  EXPECT_EQ(Global(u"K"), 10);
  EXPECT_EQ(GlobalText(u"ORDER$"), u"TITITITITITITITITITI");
  EXPECT_EQ(Global(u"NESTED"), 0);
  EXPECT_LE(Global(u"WORST"), 2);
  EXPECT_EQ(RunState, kTimedWait);
  StopRunningProgram();
}

TEST_F(MainLoopWait, PauseKeepsItsDeadlineAndRoutinesNeverNest) {
  // Timer 1 every 30 ms runs a routine that itself waits 12 ms; timer 2 every 7 ms falls
  // due during that wait too and waits for its return. At 210 ms both fall due: timer 1,
  // the first of the two sources, runs first.
  RunFromStopped(u"SETTICK 30, A, 1\n"
                 u"SETTICK 7, B, 2\n"
                 u"t0 = TIMER\n"
                 u"PAUSE 1010\n"
                 u"elapsed = TIMER - t0\n"
                 u"PAUSE 100000\n"
                 u"SUB A\n"
                 u"  inA = 1 : a = a + 1\n"
                 u"  IF TIMER - t0 = 210 THEN aAt = 210\n"
                 u"  PAUSE 12\n"
                 u"  inA = 0\n"
                 u"END SUB\n"
                 u"SUB B\n"
                 u"  b = b + 1\n"
                 u"  IF inA THEN nested = nested + 1\n"
                 u"  IF TIMER - t0 >= 210 AND bAt = 0 THEN bAt = TIMER - t0\n"
                 u"END SUB\n");
  RunSimulatedLoop([] { return FindVariableAt(0, u"ELAPSED") != nullptr; });
  EXPECT_EQ(Global(u"ELAPSED"), 1010);
  EXPECT_EQ(Global(u"NESTED"), 0);
  EXPECT_EQ(Global(u"A"), 33);
  EXPECT_GE(Global(u"B"), 90);
  EXPECT_EQ(Global(u"AAT"), 210);
  EXPECT_EQ(Global(u"BAT"), 222);
  StopRunningProgram();
}

TEST_F(MainLoopWait, AWaitingProgramWakesTheLoopOnlyWhenSomethingIsDue) {
  struct Case {
    const char16_t* program;
    int maxPasses; // during a PAUSE of 10 s
  };
  const Case cases[] = {
      // Nothing due: the longest sleep, again and again.
      {u"PAUSE 10000\n", 15},
      // A SETTICK: once for each tick.
      {u"SETTICK 100, T\nPAUSE 10000\nSUB T\nEND SUB\n", 110},
      // A slow state machine that shows nothing: only as often as its clocks need.
      {u"PIO ASSEMBLE 0, \".program p\"\nPIO ASSEMBLE 0, \"top: jmp top\"\n"
       u"PIO ASSEMBLE 0, \".end\"\nPIO INIT MACHINE 0, 0, 3000\nPIO START 0, 0\n"
       u"PAUSE 10000\n",
       25},
      // The program's last statement: the ticks still run, the run ends at the deadline.
      {u"SUB T\n  n = n + 1\nEND SUB\nSETTICK 30, T\nPAUSE 10000\n", 345},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.program));
    RunFromStopped(c.program);
    const int64_t start = FakeNow;
    const int passes = RunSimulatedLoop([] { return false; });
    EXPECT_EQ(RunState, kStopped);
    EXPECT_EQ(FakeNow, start + 10000);
    EXPECT_LE(passes, c.maxPasses);
  }
  EXPECT_EQ(Global(u"N"), 333);
}

} // namespace
} // namespace tav
