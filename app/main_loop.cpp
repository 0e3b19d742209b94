#include "app/main_loop.h"

#include <algorithm>

#include "app/startup.h"
#include "core/clock.h"
#include "core/run_state.h"
#include "deploy/monitor.h"
#include "hardware/hardware.h"
#include "hardware/stepper.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "interpreter/trace_sync.h"
#include "shell/console.h"
#include "shell/event_dispatch.h"

namespace tav {
namespace {

// Moves queued from the command box run with no program; a paused program holds them, as
// it holds every other device, until Continue.
bool SteppersRunWithoutProgram() { return RunState == kStopped && StepperHasWork(); }

} // namespace

int MainLoopWaitMs() {
  bool running = RunState != kStopped && !Paused;
  if (!running)
    return (!PicoTerminal.MonitoringRealPico && WatchdogDeadline == 0 &&
            !SteppersRunWithoutProgram())
               ? -1
               : 10;
  MainLoop.WaitBudget = 0;
  if (RunState != kTimedWait && RunState != kWaitingInput)
    return 0; // statements to run: no waiting
  // A waiting program (PAUSE and the like, INPUT): the loop sleeps until the first thing
  // falls due, a window event coming first. Every pass runs the simulation's tick.
  const int64_t now = NowMs();
  int64_t due = NextSimulationTickDue(now);
  if (RunState == kTimedWait) {
    due = std::min(due, WakeTime);
    // A pending interrupt cuts the wait short at once (not inside an interrupt routine,
    // which lets the others wait for its return).
    if (!InInterrupt && AnyInterruptPending())
      due = now;
  }
  if (TcpInterruptPending)
    due = std::min(due, TcpInterruptDueMs);
  if (WatchdogDeadline != 0)
    due = std::min(due, WatchdogDeadline);
  MainLoop.WaitBudget = (int)std::clamp<int64_t>(due - now, 0, kLongestWaitMs);
  return MainLoop.WaitBudget;
}

int MainLoopPass(int maxWaitMs) {
  // What the program printed is on screen before the loop sleeps.
  FlushConsoleOutput();
  int wait = MainLoopWaitMs();
  if (maxWaitMs >= 0 && (wait < 0 || wait > maxWaitMs))
    wait = maxWaitMs;
  MainLoop.Event = WaitWindowEvent(wait);
  if (MainLoop.Event.Kind != EventKind::None && HandleEvent(MainLoop.Event))
    MainLoop.QuitLoop = 1;
  if (QuitRequested)
    MainLoop.QuitLoop = 1;
  // Each test reads the state afresh: HandleEvent may have started or stopped the run.
  if (PicoTerminal.MonitoringRealPico)
    PollRealPicoMonitor();
  CheckWatchdog();
  if (RunState != kStopped && !Paused)
    RunSlice();
  else if (SteppersRunWithoutProgram())
    StepperTick(NowMs());
  if (PendingAction != kActionNone)
    RunPendingAction();
  FlushConsoleOutput();
  // A quit asked for in a nested loop of this pass's slice (a FUNCTION's event pump) ends
  // the loop now, not after the next event.
  if (QuitRequested)
    MainLoop.QuitLoop = 1;
  return MainLoop.QuitLoop;
}

bool RunMainLoopUntil(const std::function<bool()>& done, int64_t timeoutMs, int idleWaitMs) {
  int64_t start = NowMs();
  for (;;) {
    if (done())
      return true;
    if (MainLoop.QuitLoop)
      return false;
    if (timeoutMs >= 0 && NowMs() - start >= timeoutMs)
      return false;
    MainLoopPass(idleWaitMs);
  }
}

void RunMainLoop() {
  // The PC's 1 ms timer resolution of the original is the normal case here: the event
  // waits and the millisecond clock already have that grain.
  while (!MainLoopPass())
    ;
}

void ResetMainLoop() { MainLoop = MainLoopState(); }

} // namespace tav
