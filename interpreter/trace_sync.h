// Services around the run loop: the program's TRACE with its ring of recently entered
// source lines, the SYNC statement, the simulated network latency, the simulated
// watchdog and the simulated power-on reset of the board.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/program_line.h"
#include "core/run_state.h"
#include "core/text.h"

namespace tav {

// ---- TRACE ----
inline int TraceStatementOn = 0; // TRACE ON: each newly entered source line prints [n]
constexpr int kTraceRingSize = 256; // a power of two
// The source lines most recently entered, round-robin; kept for the life of Tavrino so
// TRACE LIST can show lines of an earlier run.
inline int TraceRing[kTraceRingSize] = {};
inline uint64_t TraceWritten = 0; // entries ever written; the next goes to slot TraceWritten % 256
inline int64_t LastTracedIndex = 0; // statement index of the last recorded entry

// Valid entries of the ring, 0..256.
inline int TraceEntries() {
  return TraceWritten < kTraceRingSize ? int(TraceWritten) : kTraceRingSize;
}

// TRACE ON's [n] for a newly entered source line.
void PrintTracedLine(int sourceLine);

// The first statement of a visit of a line (index, as CurrentLine) that is a library
// line (never recorded) or is to be printed by TRACE ON.
void TraceEnterLine(int sourceLine, int64_t index);
// Called before every statement of the table, index being CurrentLine: one ring entry
// per visit of a line. The next statement of the same visit only moves the index.
inline void TraceRecordStatement(const ProgramLine& line, int64_t index) {
  if (line.continuesLine && index == LastTracedIndex + 1) {
    LastTracedIndex = index;
    return;
  }
  if (line.sourceLine < 1 || TraceStatementOn) {
    TraceEnterLine(line.sourceLine, index);
    return;
  }
  TraceRing[TraceWritten++ & (kTraceRingSize - 1)] = line.sourceLine;
  LastTracedIndex = index;
}
// The same while TRACE ON is known to be off: a statement that always starts a visit
// (visitLine) is written here, anything else is left to TraceRecordStatement.
[[gnu::always_inline]] inline void TraceRecordUntraced(const ProgramLine& line, int64_t index) {
  const int visit = line.visitLine;
  if (visit < 1) {
    TraceRecordStatement(line, index);
    return;
  }
  TraceRing[TraceWritten++ & (kTraceRingSize - 1)] = visit;
  LastTracedIndex = index;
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
