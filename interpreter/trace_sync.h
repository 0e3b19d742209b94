// Services around the run loop: the program's TRACE with its ring of recently entered
// source lines, the SYNC statement, the simulated network latency, the simulated
// watchdog and the simulated power-on reset of the board.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/run_state.h"
#include "core/text.h"

namespace tav {

// ---- TRACE ----
inline int TraceStatementOn = 0; // TRACE ON: each newly entered source line prints [n]
constexpr int kTraceRingSize = 256; // a power of two
// The source lines most recently entered, round-robin; kept for the life of Tavrino so
// TRACE LIST can show lines of an earlier run.
inline int TraceRing[kTraceRingSize] = {};
inline int TraceNext = 0;  // slot written next
inline int TraceCount = 0; // valid entries, 0..256
inline int LastTracedSourceLine = 0;
inline int64_t LastTracedIndex = 0; // statement index of the last recorded entry

// TRACE ON's [n] for a newly entered source line.
void PrintTracedLine(int sourceLine);

// Called before every statement of the table: one ring entry per visit of a line.
inline void TraceRecordLine(int sourceLine) {
  if (sourceLine < 1) return; // library lines are not recorded
  if (sourceLine == LastTracedSourceLine && CurrentLine == LastTracedIndex + 1) {
    // The next statement of the same visit of this line.
    LastTracedIndex = CurrentLine;
    return;
  }
  LastTracedSourceLine = sourceLine;
  LastTracedIndex = CurrentLine;
  TraceRing[TraceNext] = sourceLine;
  TraceNext = (TraceNext + 1) & (kTraceRingSize - 1);
  if (TraceCount < kTraceRingSize) ++TraceCount;
  if (TraceStatementOn) PrintTracedLine(sourceLine);
}
// TRACE ON | TRACE OFF | TRACE LIST n
void CmdTrace(std::u16string_view text);
// Before and after every run: TRACE ON ends and the last-entry memory is cleared.
void ResetTraceForRun();
// Toolbar button and menu item 113 show whether Trace mode is on.
void ShowTraceState(int on);

// ---- SYNC and network latency ----
inline int64_t SyncPeriodUs = 0; // 0 = not set
inline int64_t SyncNextUs = 0;   // next deadline, microseconds of the ms clock
// SYNC time [, U | M | S] and SYNC
void CmdSync(std::u16string_view text);
// Cleared by the hardware reset around every run.
void ResetSyncPeriod();
inline int64_t WifiLatencyMs = 0; // simulated network latency
// The statement after a WEB statement runs once the latency has passed.
void DelayNextStatement();

// ---- Watchdog and reset ----
inline int64_t WatchdogDeadline = 0; // ms clock at which the watchdog fires; 0 = off
inline int WatchdogIsHardware = 0;   // the last WATCHDOG was the HW form
inline Text PendingResetCause;       // cause for the coming reset; empty = power on
inline Text ResetCause;              // cause of the last reset (MM.WATCHDOG reads it)
// WATCHDOG ms | WATCHDOG HW ms | WATCHDOG OFF | WATCHDOG HW OFF
void CmdWatchdog(std::u16string_view text);
// The main loop's test on every pass; a watchdog that fired leaves a reset pending.
void CheckWatchdog();
// The simulated power-on reset (pending action 3 and the Pico Device window's Reset).
void SimulatedPicoReset();
// MM.WATCHDOG: 1 when the last reset came from the watchdog.
int WatchdogCausedLastReset();

} // namespace tav
