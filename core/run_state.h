// Where the running MMBasic program stands: shared by every subsystem that starts,
// stops, waits or jumps. Run control owns these; others change them only as the
// statements they carry out require (a jump sets NextLine, a wait sets RunState 2).
#pragma once
#include <cstdint>
#include <memory>

#include "core/text.h"

namespace tav {

// RunState values.
constexpr int kStopped = 0;
constexpr int kRunning = 1;
constexpr int kTimedWait = 2;    // until WakeTime
constexpr int kWaitingInput = 3; // a console INPUT answer

// StepMode values.
constexpr int kStepNone = 0;
constexpr int kStepOver = 2;
constexpr int kStepOne = 3;
constexpr int kSkipLine = 4;

// PendingAction values: carried out by the main loop after the slice.
constexpr int kActionNone = 0;
constexpr int kActionRestartRun = 1;
constexpr int kActionFocusEditor = 2;
constexpr int kActionSimulatedReset = 3;
constexpr int kActionPrescan = 4;

inline int RunState = kStopped; // only EndRun sets kStopped
inline int Paused = 0;          // everything else stays as it was while paused
inline int StepMode = kStepNone;
// CurrentLine (the statement being, or next to be, executed) and InlineMode are
// defined with the parse and error state, which reads them in every RaiseError.
extern int64_t CurrentLine;
inline int NextLine = 0; // statement after the current one; jumps overwrite it
inline int64_t WakeTime = 0;                 // ms clock at which a timed wait ends
// A timed wait that an interrupt cut short goes on after the routine's return with its
// own deadline: the routine's time counts toward the wait, so a clock kept with PAUSE
// does not drift.
inline int InterruptedWait = 0;
inline int64_t InterruptedWakeTime = 0;
inline int64_t PausedWaitRemaining = 0; // ms left of a wait when the run was paused
inline int64_t PausedAtMs = 0;          // ms clock when the run was last paused
// The ms clock as the program's timed interrupts count it (now): a pause stops it where
// the pause began (ContinueRun moves their deadlines on), so a timer a command sets while
// the program is held counts from there too.
inline int64_t ProgramTimerClockMs(int64_t now) { return Paused ? PausedAtMs : now; }
inline int LastBreakLine = -1; // statement the run last continued from (-1 none)
inline int StepStartSourceLine = 0;
inline int StepStartDepth = 0;
inline int StepStatementCount = 0;
inline int PendingAction = kActionNone;
inline int PendingActionArg = 0; // restart: keep the variables
inline int KeepVariablesOnRun = 0;
inline Text NextRunCommandLine;
inline Text MmCmdLine; // MM.CMDLINE$
inline Text RunningProgramText;
inline int64_t TimerBase = 0; // ms clock at which TIMER reads 0

// ON ERROR and the MM.ERR values.
inline int OnErrorMode = 0; // 1 IGNORE
inline int OnErrorSkipCount = 0;
inline int OnErrorSkipArmed = 0;
inline int MmErrNo = 0;
inline Text MmErrMsg;
inline int MmErrLine = 0;

// Block-structure branch flags and statements run outside the table.
inline int BranchTaken = 0;
inline int EnteredByBranch = 0;
extern int InlineMode; // statements running outside the table (inline IF parts, command box)

inline int BreakOnFiredRow = -1;

// Interrupts.
inline int InInterrupt = 0;
// Set by whoever may have made an interrupt source pending (a device raising its flag,
// a statement that is not plain computation, a pass of the event loop); the run loop
// then examines the sources before the next statement and clears it when none is
// pending, so a program that raises nothing pays no scan per statement.
inline int InterruptSignal = 0;
inline void SignalInterrupt() { InterruptSignal = 1; }
inline int LabelInterrupt = 0;

// Set after a statement that may have taken long (anything but plain computation and
// jumps, or a statement run inside a FUNCTION): the slice reads the clock then instead
// of waiting for its next regular reading.
inline int SliceClockDue = 0;
inline int InterruptReturnLine = 0;

// The parts of a single-line IF's THEN or ELSE part still to run when a SUB or GOSUB
// called from one of its parts returns, as on the board: the IF's statement, and where
// in its text those parts begin and the THEN or ELSE part ends. line 0: none.
// An IF typed in the command box or run by EXECUTE stands outside the statement table:
// its continuation keeps that text itself (line is then the statement that ran
// EXECUTE, or kCommandBoxLine). When the call was made by a part of such a text that
// is itself a part of an outer part list (IF ... THEN EXECUTE "..." : more), next holds
// the outer parts, which run after these.
constexpr int kCommandBoxLine = -1;
struct InlineContinuation {
  int line = 0;
  int start = 0;
  int end = 0;
  std::shared_ptr<const Text> text; // the parts' text when it is no table statement
  bool execute = false;             // that text is EXECUTE's command
  // ON ERROR SKIP held a count for the IF's statement when it began: the statement has
  // used it up, and an error in the parts still to run is ignored all the same.
  bool skipCovered = false;
  std::shared_ptr<const InlineContinuation> next;
};
// The continuation that was due when the label interrupt in progress began: IRETURN
// gives it back.
inline InlineContinuation InterruptContinuation;
// Set by a return that brought a continuation back: the run loop takes its full look
// before the next statement, which runs the IF's remaining parts.
inline int ContinuationDue = 0;

// Trace mode of the toolbar: one statement every 250 ms.
inline int TraceOn = 0;
inline int64_t NextTraceTime = 0;

// Command box and EXECUTE.
inline int CommandBoxActive = 0;
inline int CommandBoxWhileStopped = 0;
inline int ExecuteActive = 0;

// Number of event loops running inside a statement (a user FUNCTION, a pause inside
// one, the message dialog). While it is above 0 the statement table must not be
// rebuilt under the statement that is still executing: Run, Check, a board change
// and the command box test StatementTableBusy() and refuse.
inline int NestedLoopDepth = 0;
inline bool StatementTableBusy() { return NestedLoopDepth > 0; }

inline bool ProgramRunning() { return RunState != kStopped; }

} // namespace tav
