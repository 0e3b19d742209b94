// Running the program: starting a run from the statement table, executing it in short
// slices between window events, and Run / Pause / Break / Step / Stop, the actions a
// stop leaves for the main loop, ON ERROR around each statement and the reporting of
// block and run errors. Everything runs on the window thread; the run state itself
// is in core/run_state.h.
#pragma once
#include <cstdint>
#include <memory>

#include "core/run_state.h"
#include "core/text.h"
#include "interpreter/variables.h"

namespace tav {

constexpr int kSliceStatementLimit = 50000;
constexpr int64_t kSliceTimeMs = 20;
// Statements between two readings of the clock in a slice of brief statements.
constexpr int kSliceClockStride = 64;
constexpr int64_t kTraceIntervalMs = 250;

// Run / Continue: starts a run when stopped, continues when paused.
void RunProgram();
// One slice: called by the main loop while RunState is not 0 and the run is not paused.
void RunSlice();
void RunCurrentStatement();
void ExecuteCurrentLine();
// The THEN or ELSE part of a single-line IF.
int RunInlineStatements(std::u16string_view text);
// How RunInlineStatements reads that part (trimmed): a bare line number, written exactly
// as its own value (100, not 0100)...
bool IsInlineLineNumber(std::u16string_view t);
// ...or its statements joined by ":" outside quotes, one at a time from pos (0 at first):
// true with the next one, trimmed and not empty, in part; false at the end or at a REM,
// which makes the rest a comment, colons included.
bool NextInlinePart(std::u16string_view t, size_t& pos, std::u16string_view& part);

// A single-line IF's part list goes on after a SUB or GOSUB called from one of its parts
// returns. When such a call has just been made by a part and rest (a view of the IF's
// statement text, or of ImmediateText) holds parts still to run, the call's record keeps
// them: the new level's for a SUB, the GOSUB's entry for a GOSUB. startNext, depth and
// gosubs are NextLine, CallDepth and GosubCount before the part ran. tail: the parts of
// an outer part list that run after these (see InlineContinuation::next).
void KeepInlineContinuation(std::u16string_view rest, int startNext, int64_t depth, int gosubs,
                            const std::shared_ptr<const InlineContinuation>& tail = nullptr);
// The same after a wait that a part began (PAUSE, INPUT, a WEB statement's latency...): the
// parts after it (rest, then tail) run once the wait is over. They are kept at the current
// level, where a return would bring them, and NextLine comes back to the IF's statement,
// so interrupts, a pause or a step act in between as they do after a call's return. A
// part that waits to run again itself (self: the part and the parts after it) is kept with
// them. startNext and startState are NextLine and RunState before the part ran; kept
// whether the level held kept parts then. Nothing is kept after an error or a jump.
void KeepPartsAfterWait(std::u16string_view self, std::u16string_view rest, int startNext,
                        int startState, bool kept,
                        const std::shared_ptr<const InlineContinuation>& tail = nullptr);
// The statement text outside the statement table that runs now (a command-box statement,
// EXECUTE's command): a call made from a part of its single-line IF keeps the parts after
// it in this text. Null while a table statement runs.
inline std::shared_ptr<const Text> ImmediateText;
// Runs text (outside the statement table) as one statement with ImmediateText set to it.
void ExecuteImmediateStatement(const std::shared_ptr<const Text>& text);
// Runs the parts a return brought back (and the outer parts chained after them) as the
// statement at NextLine's place: the IF's text of statement line, or the kept text of a
// command-box line or of EXECUTE (ExecuteActive set while EXECUTE's parts run). Stops as
// a part list stops: at an error, a jump, a change of the run state or another call.
void RunKeptParts(const InlineContinuation& c, int line);
// The return of such a call (END SUB, EXIT SUB, RETURN, IRETURN) back to level: the IF's
// statement runs next, as its remaining parts.
void ResumeInlineContinuation(int64_t level, const InlineContinuation& c);
// Per call level, the continuation a return has brought back to it; the next statement
// run at that level takes it (and drops it when it is another statement than the IF).
inline InlineContinuation ReturnedContinuations[kScopeLevels];
// Whether statement index, at the current level, is an IF that a return came back to:
// its breakpoint fired already when the IF first ran.
inline bool ContinuationResumesAt(int64_t index) {
  return ReturnedContinuations[CallDepth].line == index;
}

int PauseProgram(); // 1 when nothing was paused
void ContinueRun();
void BreakOrContinue();
void StepProgram(int mode); // kStepOne, kStepOver, kSkipLine
int StepShouldStop();
void EndRun(const Text& message);
void StopRunningProgram();
int StopRunWithMessage(const Text& message); // 1 when nothing was stopped
void RunPendingAction();
void SetTrace(int on);

// Errors: a block error of a statement (before a run, or to the checker), and the
// error that ended a statement of the running program.
void ReportLineError(int lineIndex, const Text& message);
void ReportRunError();
void ShowErrorDialog(const Text& title, int sourceLine, const Text& statementText,
                     const Text& message);
void SetBreakOnFiredRow(int row);

// Console output of PRINT: the pending line, and multi-line texts on a channel.
void FlushPendingOutput();
void PrintTextLines(int channel, std::u16string_view text);

// The status text shown while a program runs.
inline constexpr const char16_t* kRunningStatus =
    u"Running   (Pause / Break on the toolbar, Esc = Break, Shift+F5 = Stop)";

} // namespace tav
