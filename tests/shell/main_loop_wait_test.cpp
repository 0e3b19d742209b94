// How long a pass of the main loop sleeps while the program waits: until the first thing
// falls due, not a few milliseconds at a time.
#include <gtest/gtest.h>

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

  // A state machine runs by itself: the tick comes round every few milliseconds.
  PioStateMachines[0].running = 1;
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

} // namespace
} // namespace tav
