// The main loop: one window event at a time to HandleEvent, the real-board monitor and
// the watchdog, one slice of the running MMBasic program, and the action a stopped
// program left pending. basrun and the tests drive the same loop on the headless
// toolkit with MainLoopPass and RunMainLoopUntil.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/ui/ui.h"

namespace tav {

// The longest a pass sleeps while a program waits: a safety net for a source of work the
// due times do not cover (the window timers come round far more often anyway).
constexpr int kLongestWaitMs = 1000;

struct MainLoopState {
  WindowEvent Event;  // the event fetched by the current pass (kind None when none came)
  int WaitBudget = 0; // ms a pass may wait for an event while a program runs (0 to 1000)
  int QuitLoop = 0;   // the loop ends after the current pass; never cleared once set
};
inline MainLoopState MainLoop;

// How long the next pass may wait for an event: -1 without limit (nothing runs, no real
// board monitored, no watchdog armed), 10 while idle but monitoring or watched; 0 while
// statements run; while the program waits (a timed wait, INPUT) until the first thing
// falls due: the end of the wait, a device of the simulation's tick, a SETTICK, the
// web server's request, the watchdog; at once when an interrupt is pending.
int MainLoopWaitMs();

// One pass of the loop. maxWaitMs >= 0 caps the wait (basrun and tests, whose headless
// queue would otherwise wait for ever when idle). Returns MainLoop.QuitLoop.
int MainLoopPass(int maxWaitMs = -1);

// Passes until done() is true (checked before every pass), the loop must quit, or
// timeoutMs of the millisecond clock have passed (-1: no limit). Idle passes wait at
// most idleWaitMs for an event. Returns true when done() became true.
bool RunMainLoopUntil(const std::function<bool()>& done, int64_t timeoutMs,
                      int idleWaitMs = 10);

// The program's own loop: passes until QuitLoop is set.
void RunMainLoop();

// After the loop: the project's main program and the settings file are written, the
// facilities are closed. Runs at most once.
void RunExitSequence();

// Back to the start state; tests.
void ResetMainLoop();

} // namespace tav
