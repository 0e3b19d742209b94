// TRACE, SYNC, the network latency, the watchdog and the simulated reset.
#include "interpreter/trace_sync.h"

#include <algorithm>

#include "core/clock.h"
#include "core/text_file.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/expression.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "language/drives.h"
#include "platform/ui/ui.h"
#include "core/console_state.h"
#include "core/host.h"
#include "core/settings_record.h"

namespace tav {

namespace {

Text Num(int64_t n) { return Utf8ToText(std::to_string(n)); }

// Periods and timeouts beyond a century are cut there, so deadline sums never overflow.
constexpr int64_t kLongestMs = int64_t(100) * 366 * 24 * 3600 * 1000;

} // namespace

// ---- TRACE ----

void TraceEnterLine(int sourceLine, int64_t index) {
  // LastTracedIndex stays as it was here, so the next statement of the same library line fails the
  // same-visit test in TraceRecordStatement, arrives here again and is dropped again.
  if (sourceLine < 1) return; // library lines are not recorded
  // Masking with size - 1 equals a modulo because the size is a power of two: with TraceWritten at
  // 256 the slot is 0, which overwrites the oldest entry.
  TraceRing[TraceWritten++ & (kTraceRingSize - 1)] = sourceLine;
  LastTracedIndex = index;
  if (TraceStatementOn) PrintTracedLine(sourceLine);
}

void PrintTracedLine(int sourceLine) {
  // Only the printing is suppressed while the command box is active; TraceEnterLine has already
  // put the line in the ring.
  if (CommandBoxActive) return;
  // Shares the console line with PRINT output left open by ";" or ",".
  PendingConsoleOutput += u"[" + Num(sourceLine) + u"]";
  // Without this flush a loop that prints nothing would grow the open line without end. With
  // four-character entries such as "[10]", the twentieth makes 80 characters and sends the line
  // out.
  if (PendingConsoleOutput.size() > 79) FlushPendingOutput();
}

// TRACE ON | TRACE OFF | TRACE LIST n
void CmdTrace(std::u16string_view text) {
  SetStatementText(text);
  const bool on = MatchKeyword(std::string_view("ON")) != 0;
  if (on || MatchKeyword(std::string_view("OFF"))) {
    // The flag changes only after the rest of the statement has been checked, so a line with
    // trailing text raises an error and leaves tracing as it was.
    ExpectEndOfStatement();
    if (!ErrorPending) TraceStatementOn = on ? 1 : 0;
    return;
  }
  if (MatchKeyword(std::string_view("LIST"))) {
    int64_t n = EvaluateInteger();
    if (ErrorPending) return;
    if (n < 1 || n > kTraceRingSize) {
      RaiseError(u"TRACE LIST: 1 to 256 lines");
      return;
    }
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // The request is range-checked first and then cut to what the ring holds: with 10 entries,
    // LIST 50 shows 10 while LIST 300 is an error.
    n = std::min<int64_t>(n, TraceEntries());
    Text list;
    // Counts back from the write position, oldest first: with TraceWritten 300 and n 3 it reads
    // slots 41, 42 and 43. As n never exceeds the entries written, the unsigned subtraction cannot
    // wrap.
    for (int64_t k = n; k >= 1; --k)
      list += u"[" + Num(TraceRing[(TraceWritten - uint64_t(k)) % kTraceRingSize]) + u"]";
    FlushPendingOutput();
    Host.ConsoleWriteLine(list);
    return;
  }
  RaiseError(u"Expected TRACE ON, TRACE OFF or TRACE LIST n");
}

void ResetTraceForRun() {
  TraceStatementOn = 0;
  LastTracedIndex = 0;
}

void ShowTraceState(int on) {
  if (ToolBarExists(ToolbarMain)) SetToolBarButtonState(ToolbarMain, MenuIdTrace, on != 0);
  if (MenuExists(MenuBarMain)) SetMenuItemState(MenuBarMain, MenuIdTrace, on != 0);
}

// ---- SYNC and network latency ----

// SYNC time [, U | M | S]  sets the period;  SYNC  waits for the next boundary
void CmdSync(std::u16string_view text) {
  SetStatementText(text);
  // Microseconds in unit only: the value moves in steps of 1000. It is read before the arguments
  // are evaluated, so a new period counts from the start of the statement.
  const int64_t nowUs = NowMs() * 1000;
  if (AtEndOfStatement()) {
    if (SyncPeriodUs < 1) {
      RaiseError(u"SYNC: set the period first with SYNC time [, U | M | S]");
      return;
    }
    if (nowUs < SyncNextUs) {
      // A deadline of 10500 us wakes at 11 ms. The next deadline is added to the exact old one and
      // not to the rounded wake time, so rounding does not build up over many periods.
      WakeTime = (SyncNextUs + 999) / 1000; // whole ms, rounded up
      SyncNextUs += SyncPeriodUs;
      RunState = kTimedWait;
      return;
    }
    // Late: the missed boundaries are skipped and the program does not wait.
    SyncNextUs += ((nowUs - SyncNextUs) / SyncPeriodUs + 1) * SyncPeriodUs;
    // With the deadline at 10000, the period 10000 and the clock at 34000, three periods are added
    // and the next deadline is 40000, which keeps the original phase and lies after now.
    return;
  }
  const double time = EvaluateNumber();
  if (ErrorPending) return;
  double unit = 1;
  if (AcceptToken(",")) {
    const Text word = ParseIdentifier();
    if (word == u"M")
      unit = 1000;
    else if (word == u"S")
      unit = 1e6;
    else if (word != u"U") {
      RaiseError(u"SYNC: the period is U (microseconds), M (milliseconds) or S (seconds)");
      return;
    }
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Written as a negated comparison so that a NaN is refused too.
  if (!(time > 0)) {
    RaiseError(u"SYNC: the time must be more than 0");
    return;
  }
  // The lower bound of 1 keeps a tiny time such as 0.4 us from rounding to 0, which means "not
  // set" and would be a zero divisor in the late branch above.
  SyncPeriodUs = std::clamp<int64_t>(RoundToInt64(time * unit), 1, kLongestMs * 1000);
  SyncNextUs = nowUs + SyncPeriodUs;
  if (SyncPeriodUs < 1000)
    Host.LogActivity(u"SYNC: " + Num(SyncPeriodUs) + u" us is shorter than Tavrino can time (1 ms)");
}

void ResetSyncPeriod() {
  SyncPeriodUs = 0;
  SyncNextUs = 0;
}

void DelayNextStatement() {
  // A statement that has already stopped the run or started its own wait keeps that state; the
  // latency applies only while the program is still running.
  if (WifiLatencyMs <= 0 || RunState != kRunning || CommandBoxActive) return;
  WakeTime = NowMs() + WifiLatencyMs;
  RunState = kTimedWait;
}

// ---- Watchdog and reset ----

// WATCHDOG ms | WATCHDOG HW ms | WATCHDOG OFF | WATCHDOG HW OFF
void CmdWatchdog(std::u16string_view text) {
  SetStatementText(text);
  // HW is only remembered here and stored once every check has passed, so a refused statement
  // leaves the armed watchdog unchanged. With OFF it makes no difference.
  const bool hardware = MatchKeyword(std::string_view("HW")) != 0;
  if (MatchKeyword(std::string_view("OFF"))) {
    ExpectEndOfStatement();
    if (!ErrorPending) WatchdogDeadline = 0;
    return;
  }
  const int64_t timeout = EvaluateInteger();
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (hardware && (timeout < 1 || timeout > 8300)) {
    RaiseError(u"WATCHDOG HW: the timeout must be 1 to 8300 ms");
    return;
  }
  if (timeout < 1) {
    RaiseError(u"WATCHDOG: the timeout must be 1 ms or more");
    return;
  }
  WatchdogIsHardware = hardware ? 1 : 0;
  // Each WATCHDOG statement replaces the deadline: 1000 ms set at clock 5000 fires at 6000, but
  // repeating it at 5900 moves that to 6900.
  WatchdogDeadline = NowMs() + std::min(timeout, kLongestMs);
}

void CheckWatchdog() {
  // Pausing holds back the test but does not move the deadline, so one that passes during a pause
  // fires on the first check after it.
  if (WatchdogDeadline == 0 || Paused || PendingAction != kActionNone) return;
  if (NowMs() < WatchdogDeadline) return;
  WatchdogDeadline = 0;
  FlushPendingOutput();
  // Both texts must contain "Watchdog", since WatchdogCausedLastReset recognises the cause by
  // searching for that word.
  PendingResetCause = WatchdogIsHardware ? u"H/W Watchdog" : u"S/W Watchdog";
  StopRunWithMessage(u"Watchdog timeout");
  PendingAction = kActionSimulatedReset;
}

int WatchdogCausedLastReset() { return ResetCause.find(u"Watchdog") != Text::npos ? 1 : 0; }

void SimulatedPicoReset() {
  if (RunState != kStopped) {
    FlushPendingOutput();
    Host.MarkExecutingLine(0);
    EndRun(u"Reset");
  }
  BootselMode = 0;
  // The cause is used up here, so a later reset that sets none reports "Power On" again.
  ResetCause = PendingResetCause.empty() ? Text(u"Power On") : PendingResetCause;
  PendingResetCause.clear();
  WatchdogDeadline = 0;

  Host.ClearConsole();
  PendingConsoleOutput.clear();
  ConsoleCursorLine = -1;
  ConsoleCursorLineText.clear();

  ClearProgramState();
  DriveACurrentDir = u"/";

  Host.ConsoleWriteLine(Settings.Board.FirmwareBanner + u"  (simulated by Tavrino)");
  if (WatchdogCausedLastReset())
    Host.ConsoleWriteLine(u"Watchdog timeout: the Pico restarted (MM.WATCHDOG = 1)");
  Host.LogActivity(u"Reset (" + ResetCause + u")");
  Host.SetStatusText(u"Reset");

  const Text autorun = Settings.Board.AutorunSetting;
  if (autorun == u"On") {
    Text program = Host.EditorGetAllText();
    // Line breaks are removed from this local copy only for the emptiness test, so an editor
    // holding nothing but blank lines does not start a run.
    std::erase(program, u'\n');
    std::erase(program, u'\r');
    if (!TrimSpaces(program).empty()) {
      Host.ConsoleWriteLine(u"OPTION AUTORUN ON: running the program in program memory");
      // The run is only queued as a pending action, so this reset finishes first.
      PendingAction = kActionRestartRun;
      PendingActionArg = 0;
      NextRunCommandLine.clear();
    }
  } else if (autorun == u"1" || autorun == u"2" || autorun == u"3") {
    // Slot 3 holds the library while there is one.
    const int slot = autorun[0] - u'0';
    Text program;
    if (!(slot == 3 && !LibraryText.empty()) && ReadTextFile(FlashSlotFileName(slot), program, kFlashSlotBytes)) {
      Host.ConsoleWriteLine(u"OPTION AUTORUN " + autorun + u": running flash slot " + autorun);
      LoadNewProgram(program, Text(), true, false, Text());
      // A load error is shown and cleared here, so it does not stay pending after the reset and
      // the window and buttons below are still refreshed.
      if (ErrorPending) {
        Host.ConsoleWriteLine(u"Error: " + ErrorMessage);
        ClearError();
      }
    }
  }

  Host.RefreshPicoDeviceWindow();
  Host.UpdateRunButtons();
}

} // namespace tav
