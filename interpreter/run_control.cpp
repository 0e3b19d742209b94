// Run control: slices, pause, step, stop and the error reporting of a run.
#include "interpreter/run_control.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "interpreter/block_linking.h"
#include "interpreter/calls.h"
#include "interpreter/executor.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/program_table.h"
#include "core/host.h"
#include "interpreter/run_glue.h"
#include "hardware/hardware.h"
#include "hardware/servos.h"
#include "hardware/ws2812.h"
#include "interpreter/trace_sync.h"
#include "interpreter/variables.h"
#include "language/print.h"
#include "core/console_state.h"

namespace tav {

namespace {

Text Num(int64_t n) { return Utf8ToText(std::to_string(n)); }

void RunInlineParts(std::u16string_view t, size_t pos,
                    const std::shared_ptr<const InlineContinuation>& tail = nullptr);

// No return brings a single-line IF's remaining parts back (the start and end of a run).
void DropInlineContinuations() {
  for (InlineContinuation& c : ReturnedContinuations) c = {};
  InterruptContinuation = {};
  ContinuationDue = 0;
}

bool InTable(int64_t index) { return index >= 1 && index <= ProgramLineCount; }

// The IF whose remaining parts are running after a wait or a call (line 0: none), and
// whether ON ERROR SKIP covered its beginning: a wait or call among those parts keeps the
// rest with the same cover.
struct ResumedStatement {
  int line = 0;
  int64_t depth = 0;
  bool skipCovered = false;
};
ResumedStatement Resumed;

// Whether the errors of the statement running now at call level depth (CurrentLine) are
// ignored by an ON ERROR SKIP count it has used up or will use up at its end.
bool StatementSkipCovered(int64_t depth) {
  return OnErrorSkipCount > 0 ||
         (Resumed.skipCovered && Resumed.line == CurrentLine && Resumed.depth == depth);
}

int SourceLineOf(int64_t index) {
  return InTable(index) ? ProgramLines[size_t(index)].sourceLine : 0;
}

} // namespace

// ---- Console output ----

void FlushPendingOutput() {
  if (PendingConsoleOutput.empty()) return;
  Text line = std::move(PendingConsoleOutput);
  PendingConsoleOutput.clear();
  Host.ConsolePrintLine(line);
}

void PrintTextLines(int channel, std::u16string_view text) {
  FlushPendingOutput();
  int64_t count = CountTextLines(text);
  size_t pos = 0;
  for (int64_t i = 0; i < count; ++i) {
    size_t lf = text.find(u'\n', pos);
    std::u16string_view line =
        text.substr(pos, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - pos);
    PrintLineToChannel(channel, line);
    pos = lf == std::u16string_view::npos ? text.size() : lf + 1;
  }
}

// ---- Errors ----

void ShowErrorDialog(const Text& title, int sourceLine, const Text& statementText,
                     const Text& message) {
  Text text = FormatLineNumber(sourceLine) + u":\n    " + Text(TrimSpaces(statementText)) +
              u"\n\n" + message;
  Host.MessageDialog(u"Tavrino - " + title, text, MessageIconError);
}

void ReportLineError(int lineIndex, const Text& message) {
  const int sourceLine = SourceLineOf(lineIndex);
  if (CheckingMode) {
    Host.AddCheckProblem(sourceLine, message);
    return;
  }
  Host.MarkExecutingLine(sourceLine);
  Host.SetStatusText(u"Error in line " + Num(sourceLine) + u": " + message);
  Host.ShowRunOutputNow();
  ShowErrorDialog(u"Error", sourceLine, InTable(lineIndex) ? ProgramLines[size_t(lineIndex)].text : Text(),
                  message);
}

void ReportRunError() {
  int64_t index = InTable(ErrorLineIndex) ? ErrorLineIndex : CurrentLine;
  const int sourceLine = SourceLineOf(index);
  const Text message = ErrorMessage;
  FlushPendingOutput();
  Host.HighlightStatement(int(index));
  EndRun(u"Error in " + LowerText(FormatLineNumber(sourceLine)) + u": " + message);
  // The dialog stops every window while it waits: the output and the values that led to
  // the error are on screen behind it first.
  Host.ShowRunOutputNow();
  ShowErrorDialog(u"Error", sourceLine, InTable(index) ? ProgramLines[size_t(index)].text : Text(),
                  message);
}

void SetBreakOnFiredRow(int row) {
  if (row == BreakOnFiredRow) return;
  BreakOnFiredRow = row;
  Host.DrawBreakOnLamps();
}

// ---- Starting and ending a run ----

void RunProgram() {
  if (RunState == kStopped) {
    if (StatementTableBusy()) {
      // A FUNCTION's statement is still executing under a nested event loop.
      Host.SetStatusText(u"Run is not available while a FUNCTION is running - Stop ends the run");
      return;
    }
    Host.StopRealPicoMonitor("the simulation started");
    WatchdogDeadline = 0;
    ResetBreakOnState();
    if (BootselMode) {
      Host.SetStatusText(u"The Pico is in BOOTSEL mode: use Reset (or Copy UF2 File) in the Pico "
                    u"Device window");
      return;
    }
    if (!Host.SaveBeforeRunIfAsked()) {
      Host.SetStatusText(u"Run cancelled: the program wasn't saved (Options > Save On Run)");
      return;
    }
    Host.MarkExecutingLine(0);
    if (!Host.CheckBeforeRun()) return;
    if (!KeepVariablesOnRun) Host.ClearConsole();

    MmCmdLine = NextRunCommandLine;
    NextRunCommandLine.clear();
    RunningProgramText = Host.EditorGetAllText();
    LoadProgram(RunningProgramText);
    if (ProgramLineCount == 0) {
      Host.SetStatusText(u"Nothing to run");
      return;
    }

    ResetVariables(KeepVariablesOnRun != 0);
    ForStackCount = 0;
    GosubCount = 0;
    SelectDepth = 0;
    BranchTaken = 0;
    InlineMode = 0;
    PendingConsoleOutput.clear();
    ClearError();
    Paused = 0;
    StepMode = kStepNone;
    LastBreakLine = -1;
    NextTraceTime = 0;
    InInterrupt = 0;
    LabelInterrupt = 0;
    InterruptedWait = 0;
    DropInlineContinuations();
    OnErrorMode = 0;
    OnErrorSkipCount = 0;
    OnErrorSkipArmed = 0;
    MmErrNo = 0;
    MmErrMsg.clear();
    MmErrLine = 0;
    ConsoleCursorLine = -1;
    ConsoleCursorLineText.clear();
    if (!KeepVariablesOnRun) ResetPinModel();
    ResetRunResources();

    if (!BuildBlockLinks()) return;
    CollectDataItems();
    KeptGlobals.clear();
    if (!KeepVariablesOnRun)
      PrescanDeclarations();
    else if (!LibraryText.empty())
      for (const auto& slot : Scopes[0].variables.slots)
        if (slot.node) KeptGlobals.insert(slot.node->key);
    ReportHardwareUse(0);
    ClearPulseReading();
    ClearWs2812Strings();
    RefreshPinViews();
    ServoLastKey.clear(); // a new run draws the servos anew
    RefreshServoWindowIfChanged();

    Host.SetConsoleInputLabel(u"Input:");
    Host.EnableConsoleInput(true);
    CurrentLine = 1;
    TimerBase = NowMs();
    RunState = kRunning;
    Host.UpdateRunButtons();
    Host.SetStatusText(kRunningStatus);
    return;
  }
  if (Paused) {
    StepMode = kStepNone;
    ContinueRun();
  }
}

void EndRun(const Text& message) {
  FlushPendingOutput();
  ResetRunResources();
  DropInlineContinuations();
  KeptGlobals.clear(); // a declaration typed after the run is refused as ever
  Host.SetConsoleInputLabel(u"Input:");
  Host.EnableConsoleInput(false);
  RunState = kStopped;
  Paused = 0;
  StepMode = kStepNone;
  Host.UpdateRunButtons();
  Host.SetStatusText(message);
}

void StopRunningProgram() {
  WatchdogDeadline = 0;
  if (RunState == kStopped) return;
  FlushPendingOutput();
  Host.MarkExecutingLine(0);
  EndRun(u"Stopped");
}

int StopRunWithMessage(const Text& message) {
  if (RunState == kStopped || (CommandBoxActive && CommandBoxWhileStopped)) return 1;
  FlushPendingOutput();
  Host.MarkExecutingLine(0);
  EndRun(message);
  return 0;
}

void RunPendingAction() {
  const int action = PendingAction;
  const int arg = PendingActionArg;
  PendingAction = kActionNone;
  PendingActionArg = 0;
  switch (action) {
  case kActionRestartRun:
    if (RunState != kStopped) StopRunWithMessage(u"Stopped");
    KeepVariablesOnRun = arg;
    RunProgram();
    KeepVariablesOnRun = 0;
    break;
  case kActionFocusEditor: Host.FocusCodeEditor(); break;
  case kActionSimulatedReset: SimulatedPicoReset(); break;
  case kActionPrescan: PrescanEditorProgram(); break;
  default: break;
  }
}

// ---- Executing statements ----

namespace {

// Statement index of the table (in range) as the current statement.
inline void ExecuteTableStatement(int index) {
  TraceRecordStatement(ProgramLines[size_t(index)], index);
  NextLine = index + 1;
  EnteredByBranch = BranchTaken;
  BranchTaken = 0;
  ExecuteProgramStatement(index);
}

// An error ON ERROR takes: MM.ERRNO, MM.ERRMSG$ and MM.ERRLINE hold it and the run goes
// on. A FUNCTION the error ended half way must not leave its level open.
void TakeErrorOnError(int64_t depth) {
  MmErrNo = 16;
  MmErrMsg = ErrorMessage;
  MmErrLine = SourceLineOf(CurrentLine);
  ClearError();
  AbandonRoutineLevels(depth);
}

// A return has brought a continuation back to this level (ReturnedContinuations): when
// the current statement is its IF, the IF's remaining parts run as the statement, its
// condition not tested again. Any other statement drops it (Skip Line passed the IF).
// Those parts are the rest of a statement that began earlier: ON ERROR SKIP counted it
// then, so they use up no count, and an error in them is ignored when the statement's
// beginning was.
[[gnu::noinline]] bool RunReturnedContinuation() {
  InlineContinuation& slot = ReturnedContinuations[CallDepth];
  const InlineContinuation c = std::move(slot);
  slot = {};
  if (c.line != CurrentLine || !InTable(c.line)) return false;
  const ProgramLine& line = ProgramLines[size_t(c.line)];
  const size_t size = c.text ? c.text->size() : line.text.size();
  if (c.start < 0 || c.start > c.end || size_t(c.end) > size) return false;
  TraceRecordStatement(line, c.line);
  NextLine = c.line + 1;
  EnteredByBranch = BranchTaken;
  BranchTaken = 0;
  const int64_t depth = CallDepth;
  const ResumedStatement outer = std::exchange(Resumed, {c.line, depth, c.skipCovered});
  RunKeptParts(c, c.line);
  Resumed = outer;
  if (RunState != kStopped) {
    if (ErrorPending && c.skipCovered && OnErrorMode != 1 && OnErrorSkipCount == 0)
      TakeErrorOnError(depth);
    if (OnErrorSkipCount > 0) OnErrorSkipArmed = 1; // (as for the ON ERROR statement)
  }
  return true;
}

inline void ExecuteCurrentStatement() {
  if (InTable(CurrentLine)) {
    if (ReturnedContinuations[CallDepth].line != 0 && RunReturnedContinuation()) return;
    ExecuteTableStatement(int(CurrentLine));
    return;
  }
  NextLine = int(CurrentLine) + 1;
  EnteredByBranch = BranchTaken;
  BranchTaken = 0;
  RaiseError(u"Syntax error");
}

// After a statement that left an error pending or stopped the run: ON ERROR, the
// report, the skip count. The usual case (no error, no skip count) never comes here.
void FinishStatementSlowly(int64_t depth) {
  if (RunState == kStopped) {
    ClearError();
    return;
  }
  if (ErrorPending && (OnErrorMode == 1 || OnErrorSkipCount > 0)) TakeErrorOnError(depth);
  if (OnErrorSkipArmed)
    OnErrorSkipArmed = 0;
  else if (OnErrorSkipCount > 0)
    --OnErrorSkipCount;
  if (ErrorPending) {
    ReportRunError();
    return;
  }
  if (RunState != kStopped) CurrentLine = NextLine;
}

// The current statement with what follows it: ON ERROR, the report of an error, the
// step to the next statement.
inline void RunStatement() {
  ClearError();
  const int64_t depth = CallDepth;
  ExecuteCurrentStatement();
  if (ErrorPending || RunState == kStopped || OnErrorSkipArmed || OnErrorSkipCount > 0) {
    FinishStatementSlowly(depth);
    return;
  }
  CurrentLine = NextLine;
}

} // namespace

void ExecuteCurrentLine() { ExecuteCurrentStatement(); }

void RunCurrentStatement() { RunStatement(); }

bool IsInlineLineNumber(std::u16string_view t) {
  if (t.empty() || !IsDigitChar(t[0])) return false;
  bool digitsOnly = t.size() <= 18;
  for (char16_t c : t) digitsOnly = digitsOnly && IsDigitChar(c);
  return digitsOnly && (t.size() == 1 || t[0] != u'0');
}

bool NextInlinePart(std::u16string_view t, size_t& pos, std::u16string_view& part) {
  while (pos <= t.size()) {
    bool inQuotes = false;
    size_t i = pos;
    for (; i < t.size(); ++i) {
      if (t[i] == u'"')
        inQuotes = !inQuotes;
      else if (!inQuotes && t[i] == u':')
        break;
    }
    part = TrimSpaces(t.substr(pos, i - pos));
    pos = i + 1;
    if (part.empty()) continue;
    if (part.size() >= 3 && EqualsNoCase(part.substr(0, 3), u"REM") &&
        (part.size() == 3 || !IsNameChar(part[3]))) {
      pos = t.size() + 1;
      return false;
    }
    return true;
  }
  return false;
}

namespace {

// The parts of t from pos on, one at a time, until one leaves an error, jumps or changes
// the run state; a SUB or GOSUB that a part calls keeps the parts after it (and tail) for
// its return.
void RunInlineParts(std::u16string_view t, size_t pos,
                    const std::shared_ptr<const InlineContinuation>& tail) {
  const int savedInline = InlineMode;
  const int startNext = NextLine;
  const int startState = RunState;
  const int64_t depth = CallDepth;
  const int gosubs = GosubCount;
  std::u16string_view part;
  while (NextInlinePart(t, pos, part)) {
    const bool kept = ReturnedContinuations[CallDepth].line != 0;
    InlineMode = 1;
    EnteredByBranch = 0;
    ExecuteStatement(part);
    InlineMode = savedInline;
    if (ErrorPending || NextLine != startNext || RunState != startState) {
      const std::u16string_view rest = t.substr(std::min(pos, t.size()));
      if (!ErrorPending && RunState == startState && (pos < t.size() || tail))
        KeepInlineContinuation(rest, startNext, depth, gosubs, tail);
      else
        KeepPartsAfterWait(t.substr(size_t(part.data() - t.data())), rest, startNext, startState,
                           kept, tail);
      return;
    }
  }
}

} // namespace

int RunInlineStatements(std::u16string_view text) {
  std::u16string_view t = TrimSpaces(text);
  if (t.empty()) return 1;
  if (IsInlineLineNumber(t)) {
    GotoLabel(t);
    if (!ErrorPending) CloseSelectsLeftByJump(NextLine);
    return 0;
  }
  RunInlineParts(t, 0);
  return 0;
}

namespace {

// head with c chained after its last continuation.
InlineContinuation Chained(const InlineContinuation& head, InlineContinuation c) {
  InlineContinuation out = head;
  out.next = std::make_shared<const InlineContinuation>(
      head.next ? Chained(*head.next, std::move(c)) : std::move(c));
  return out;
}

// Where rest stands: in the table statement, else in ImmediateText; line 0 when in neither.
InlineContinuation ContinuationOf(std::u16string_view rest) {
  InlineContinuation c;
  int start = StatementOffsetOfView(rest);
  if (start >= 0) {
    c.line = int(CurrentLine);
  } else if (ImmediateText && rest.data() >= ImmediateText->data() &&
             rest.data() + rest.size() <= ImmediateText->data() + ImmediateText->size()) {
    start = int(rest.data() - ImmediateText->data());
    c.line = InTable(CurrentLine) ? int(CurrentLine) : kCommandBoxLine;
    c.text = ImmediateText;
    c.execute = ExecuteActive != 0;
  } else {
    return c;
  }
  c.start = start;
  c.end = start + int(rest.size());
  return c;
}

} // namespace

void KeepInlineContinuation(std::u16string_view rest, int startNext, int64_t depth, int gosubs,
                            const std::shared_ptr<const InlineContinuation>& tail) {
  InlineContinuation* record = nullptr;
  if (CallDepth == depth + 1 && Scopes[CallDepth].returnLine == startNext)
    record = &Scopes[CallDepth].continuation;
  else if (GosubCount == gosubs + 1 && GosubStack[GosubCount - 1] == startNext)
    record = &GosubContinuations[GosubCount - 1];
  if (!record) return;
  size_t pos = 0;
  std::u16string_view part;
  InlineContinuation c;
  if (NextInlinePart(rest, pos, part)) c = ContinuationOf(rest); // else nothing (or a comment)
  if (c.line == 0) {
    if (!tail) return;
    c = *tail;
  } else {
    c.next = tail;
  }
  // A part list run inside the part (EXECUTE's command) has kept its own parts for this
  // call already: they come first.
  *record = record->line != 0 ? Chained(*record, std::move(c)) : std::move(c);
  record->skipCovered = StatementSkipCovered(depth);
}

void KeepPartsAfterWait(std::u16string_view self, std::u16string_view rest, int startNext,
                        int startState, bool kept,
                        const std::shared_ptr<const InlineContinuation>& tail) {
  if (ErrorPending || startState != kRunning ||
      (RunState != kTimedWait && RunState != kWaitingInput))
    return;
  InlineContinuation& slot = ReturnedContinuations[CallDepth];
  // A part list inside the part (EXECUTE's command) has kept its own parts already.
  const bool inner = !kept && slot.line != 0;
  std::u16string_view from;
  if (inner) {
    if (NextLine != slot.line && !(slot.line == kCommandBoxLine && NextLine == startNext)) return;
    from = rest;
  } else if (NextLine == startNext) {
    from = rest;
  } else if (NextLine == CurrentLine && RunState == kTimedWait) {
    from = self; // the part waits to run again (a COM line not there yet, a full buffer)
  } else {
    return; // a jump
  }
  size_t pos = 0;
  std::u16string_view part;
  InlineContinuation c;
  if (NextInlinePart(from, pos, part)) c = ContinuationOf(from);
  if (c.line == 0) {
    if (!tail) return;
    c = *tail;
  } else {
    c.next = tail;
  }
  slot = inner ? Chained(slot, std::move(c)) : std::move(c);
  slot.skipCovered = StatementSkipCovered(CallDepth);
  // The IF's statement runs next, as its remaining parts. A command-box line has no
  // statement to come back to: the line waits and runs them itself.
  if (slot.line != kCommandBoxLine) NextLine = slot.line;
}

void ExecuteImmediateStatement(const std::shared_ptr<const Text>& text) {
  std::shared_ptr<const Text> outer = std::exchange(ImmediateText, text);
  ExecuteStatement(*text);
  ImmediateText = std::move(outer);
}

void RunKeptParts(const InlineContinuation& c, int line) {
  std::shared_ptr<const InlineContinuation> keep; // the continuation that node is in
  const InlineContinuation* node = &c;
  const int startNext = NextLine;
  const int startState = RunState;
  for (;;) {
    const std::u16string_view text =
        node->text ? std::u16string_view(*node->text)
                   : InTable(line) ? std::u16string_view(ProgramLines[size_t(line)].text)
                                   : std::u16string_view();
    if (node->start < 0 || node->start > node->end || size_t(node->end) > text.size()) return;
    const int savedExecute = ExecuteActive;
    std::shared_ptr<const Text> outer = ImmediateText;
    if (node->text) {
      ImmediateText = node->text;
      ExecuteActive = node->execute ? 1 : 0;
    }
    RunInlineParts(text.substr(0, size_t(node->end)), size_t(node->start), node->next);
    ImmediateText = std::move(outer);
    ExecuteActive = savedExecute;
    if (ErrorPending || NextLine != startNext || RunState != startState || !node->next) return;
    keep = node->next;
    node = keep.get();
  }
}

void ResumeInlineContinuation(int64_t level, const InlineContinuation& c) {
  NextLine = c.line;
  ReturnedContinuations[level] = c;
  ContinuationDue = 1;
}

// ---- Slices ----

namespace {

// The checks before a statement that the usual statement needs none of: an interrupt
// to start, a wait an interrupt cut short, a breakpoint, a step that ends, Trace mode.
// False when the slice ends here.
[[gnu::noinline]] bool LookBeforeStatement(bool tracing) {
  if (InterruptSignal || InterruptedWait) {
    // A wait that is the program's last statement is cut short too: the routine returns
    // to the end of the table, and the run finishes when the wait is over.
    if (InterruptSignal && !InInterrupt &&
        (InTable(CurrentLine) || (InterruptedWait && CurrentLine == ProgramLineCount + 1))) {
      if (AnyInterruptPending())
        StartNextInterrupt();
      else if (!TcpInterruptPending) // an answer not yet due keeps the sources watched
        InterruptSignal = 0;
    }
    if (!InInterrupt && InterruptedWait) {
      // The interrupt that cut the wait short could not start: the wait goes on.
      ResumeInterruptedWait();
      return false;
    }
  }
  const int64_t ran = CurrentLine;
  if (!InTable(ran)) return true; // the run loop ends the run
  if (HasBreakpoints || StepMode != kStepNone || tracing) {
    const ProgramLine& line = ProgramLines[size_t(ran)];
    if (HasBreakpoints && ran != LastBreakLine && !ContinuationResumesAt(ran) &&
        Host.LineHasBreakpoint(line.sourceLine) &&
        (ran == 1 || ProgramLines[size_t(ran - 1)].sourceLine != line.sourceLine)) {
      PauseProgram();
      Host.SetStatusText(u"Breakpoint at line " + Num(line.sourceLine) +
                         u" - Run to continue, or step");
      return false;
    }
    if (StepMode != kStepNone && StepShouldStop()) {
      PauseProgram();
      return false;
    }
    if (tracing) {
      Host.HighlightStatement(int(ran));
      Host.SetStatusText(u"Trace: line " + Num(line.sourceLine));
    }
  }
  return true;
}

// After a statement that left something to look at (see RunSlice): the error or
// ON ERROR skip of the statement, the step to the next one, a stop or pause, Break On
// and the slice's clock. False when the slice ends here.
[[gnu::noinline]] bool LookAfterStatement(int64_t ran, int64_t depth, int count, int limit,
                                          int64_t sliceStart) {
  if ((ErrorPending | OnErrorSkipArmed | OnErrorSkipCount) != 0 || RunState == kStopped)
    FinishStatementSlowly(depth);
  else
    CurrentLine = NextLine;
  ++StepStatementCount;
  if (ran == LastBreakLine) LastBreakLine = -1;
  // A Pause handled by a FUNCTION's event pump during the statement holds here too.
  if (RunState != kRunning || Paused) return false;
  if (BreakOnActive) {
    Text message;
    int row = Host.CheckBreakOn(message);
    if (row >= 0) {
      PauseProgram();
      SetBreakOnFiredRow(row);
      Host.HighlightStatement(int(ran));
      if (InTable(ran))
        Host.SetStatusText(message + u" at line " + Num(SourceLineOf(ran)) +
                           u" - Run to continue, or step");
      else
        Host.SetStatusText(message + u" - Run to continue, or step");
      return false;
    }
  }
  if (count >= limit) return false;
  // The clock is read every few dozen statements, and after any that may have taken
  // long (see SliceClockDue), so a slice still ends soon after its 20 ms.
  if (SliceClockDue || count % kSliceClockStride == 0) {
    SliceClockDue = 0;
    if (SliceClockMs() - sliceStart > kSliceTimeMs) return false;
  }
  return true;
}

// The conditions no statement raises without also raising a flag the usual test reads:
// those changed only between slices or while window events are handled (every handled
// event raises InterruptSignal, a FUNCTION's own event pump leaves SliceClockDue set),
// a skip count (set with OnErrorSkipArmed), TRACE ON (no quiet statement: it raises
// InterruptSignal) and InlineMode (whoever sets it restores it). Read at the start of a
// slice and after every full look; while any holds, every statement takes the full look.
int HeldConditions() {
  return Paused | BreakOnActive | HasBreakpoints | StepMode | TraceOn | InterruptedWait |
         OnErrorSkipCount | TraceStatementOn | InlineMode;
}

// Statement ran (in the table) with what goes before it: its trace ring entry, the
// step to the statement after it, the branch flags. A statement after the full look
// that is the one the run continued from (LastBreakLine) leaves it behind: an interrupt
// routine run before it does not (see StartNextInterrupt). The usual statement knows
// TRACE ON to be off and InlineMode 0 (see HeldConditions).
template <bool kLooked>
[[gnu::always_inline]] inline void RunTableStatement(const ProgramLine& line, int64_t ran) {
  if (kLooked)
    TraceRecordStatement(line, ran);
  else
    TraceRecordUntraced(line, ran);
  NextLine = int(ran) + 1;
  EnteredByBranch = BranchTaken;
  BranchTaken = 0;
  try {
    if (kLooked)
      RunProgramStatement(line, int(ran));
    else if (line.fastEpoch == StatementCacheEpoch)
      line.fastRun(line);
    else
      ExecuteProgramStatement(int(ran));
  } catch (...) {
    RaiseStatementFault();
  }
  if (kLooked && ran == LastBreakLine) LastBreakLine = -1;
}

// A timed wait ends at its deadline, or a pending interrupt cuts it short (not inside
// an interrupt routine: the others wait for its return). False while it goes on.
bool TimedWaitEnds() {
  if (NowMs() >= WakeTime) {
    RunState = kRunning;
    return true;
  }
  if (InInterrupt || !AnyInterruptPending()) return false;
  InterruptedWait = 1;
  InterruptedWakeTime = WakeTime;
  RunState = kRunning;
  SignalInterrupt();
  return true;
}

// The statements stopped at a timed wait (a wait begun, or resumed by an interrupt
// routine's return): while the slice has time and statements left, the wait's end or an
// interrupt due meanwhile is served at once, as between statements, not a pass of the
// main loop later. True when the slice goes on.
[[gnu::noinline]] bool WaitEndsInSlice(int count, int limit, int64_t sliceStart) {
  return RunState == kTimedWait && !Paused && count < limit &&
         SliceClockMs() - sliceStart <= kSliceTimeMs && TimedWaitEnds();
}

} // namespace

void RunSlice() {
  SimulationTick();
  // The tick, and the events handled since the last slice, may have raised anything.
  SignalInterrupt();
  if (Paused) return;
  if (RunState == kTimedWait && !TimedWaitEnds()) return;
  if (RunState != kRunning) return;

  int limit = kSliceStatementLimit;
  const bool tracing = TraceOn != 0;
  if (tracing) {
    const int64_t now = NowMs();
    if (now < NextTraceTime) return;
    NextTraceTime = now + kTraceIntervalMs;
    limit = 1;
  }
  const int64_t sliceStart = SliceClockMs();
  Host.UpdateHasBreakpoints();

  // Every condition that takes a statement off the usual path is a flag that whoever
  // raises it sets: an interrupt or a cut-short wait, a breakpoint, a step, Trace mode
  // (before the statement); an error or ON ERROR skip, a stop, a wait or a pause,
  // Break On, a statement that may have taken long (after it). The usual statement
  // tests those a statement can raise after it runs (the others are held, see
  // HeldConditions), and the clock is read only at the stride. After any of them, the
  // next statement takes the full look before it.
  int count = 0;
  int clockCount = std::min(kSliceClockStride, limit); // count at which the clock is read
  int held = HeldConditions();
  for (;;) {
    // The full look, and the statement after it.
    if (!LookBeforeStatement(tracing)) {
      if (!WaitEndsInSlice(count, limit, sliceStart)) return;
      held = HeldConditions();
      continue;
    }
    ErrorPending = 0; // (after the usual statement there is none)
    ContinuationDue = 0;
    int64_t depth = CallDepth;
    int64_t ran = CurrentLine;
    if (ReturnedContinuations[CallDepth].line != 0 && RunReturnedContinuation()) {
      if (ran == LastBreakLine) LastBreakLine = -1;
    } else {
      if (uint64_t(ran - 1) >= uint64_t(ProgramLineCount)) { // not in the table
        EndRun(u"Program finished");
        return;
      }
      RunTableStatement<true>(ProgramLines[size_t(ran)], ran);
    }
    // The usual statements, while none leaves anything to look at. They are added to
    // StepStatementCount together (only a step reads it, and a step is held).
    const int looked = count + 1; // count after the statement above
    for (;;) {
      ++count;
      if (__builtin_expect((ErrorPending | OnErrorSkipArmed | (RunState ^ kRunning) |
                            SliceClockDue | InterruptSignal | ContinuationDue | held) != 0,
                           0))
        break;
      if (count >= clockCount) break;
      CurrentLine = ran = NextLine;
      depth = CallDepth;
      if (uint64_t(ran - 1) >= uint64_t(ProgramLineCount)) { // not in the table
        StepStatementCount += count - looked + 1;
        EndRun(u"Program finished");
        return;
      }
      RunTableStatement<false>(ProgramLines[size_t(ran)], ran);
    }
    StepStatementCount += count - looked;
    if (!LookAfterStatement(ran, depth, count, limit, sliceStart)) {
      if (!WaitEndsInSlice(count, limit, sliceStart)) return;
      held = HeldConditions();
      continue;
    }
    if (count >= clockCount) clockCount = std::min(count + kSliceClockStride, limit);
    held = HeldConditions();
  }
}

// ---- Pause, continue, step ----

int PauseProgram() {
  if (RunState == kStopped || Paused) return 1;
  PausedAtMs = NowMs();
  Paused = 1;
  StepMode = kStepNone;
  if (RunState == kTimedWait) PausedWaitRemaining = std::max<int64_t>(0, WakeTime - PausedAtMs);
  if (InTable(CurrentLine)) {
    Host.HighlightStatement(int(CurrentLine));
    Host.SetStatusText(u"Paused at line " + Num(SourceLineOf(CurrentLine)) +
                  u" - press Run to continue");
  } else {
    Host.SetStatusText(u"Paused - press Run to continue");
  }
  Host.UpdateRunButtons();
  return 0;
}

void ContinueRun() {
  if (!Paused) return;
  if (!Host.ApplyLiveEdit()) return;
  Paused = 0;
  LastBreakLine = int(CurrentLine);
  const int64_t now = NowMs();
  const int64_t pausedMs = std::clamp<int64_t>(now - PausedAtMs, 0, kMaxWaitMs);
  if (RunState == kTimedWait) WakeTime = now + PausedWaitRemaining;
  // A pause stops the clock of the wait an interrupt routine cut short, too, and those of
  // the program's timed interrupts: a step enters a tick routine only as often as the
  // program's own running time makes it due, however long the user reads each line.
  if (InterruptedWait) InterruptedWakeTime += pausedMs;
  DelayProgramTimers(pausedMs);
  Host.MarkExecutingLine(0);
  SetBreakOnFiredRow(-1);
  Host.UpdateRunButtons();
  Host.SetStatusText(u"Running");
}

void BreakOrContinue() {
  if (RunState == kStopped) return;
  if (Paused) {
    StepMode = kStepNone;
    ContinueRun();
    return;
  }
  FlushPendingOutput();
  PauseProgram();
  if (InTable(CurrentLine))
    Host.SetStatusText(u"Break at line " + Num(SourceLineOf(CurrentLine)) +
                  u" - Continue (Esc) or Run carries on; Simulate > Stop Program ends it");
}

void StepProgram(int mode) {
  if (RunState == kStopped) {
    RunProgram();
    if (RunState != kStopped) PauseProgram();
    return;
  }
  if (!Paused) {
    PauseProgram();
    return;
  }
  if (!Host.ApplyLiveEdit()) return;
  if (!InTable(CurrentLine)) {
    EndRun(u"Program finished");
    return;
  }
  const int n = SourceLineOf(CurrentLine);
  if (mode == kSkipLine) {
    StepStartSourceLine = n;
    while (InTable(CurrentLine) && SourceLineOf(CurrentLine) == n) ++CurrentLine;
    if (!InTable(CurrentLine)) {
      EndRun(u"Skipped line " + Num(n) + u" - end of program");
      return;
    }
    PausedWaitRemaining = 0;
    if (RunState == kTimedWait) RunState = kRunning;
    Host.HighlightStatement(int(CurrentLine));
    Host.SetStatusText(u"Skipped line " + Num(n) + u", now at line " + Num(SourceLineOf(CurrentLine)));
    return;
  }
  StepStartSourceLine = n;
  StepStartDepth = CallDepth;
  StepStatementCount = 0;
  ContinueRun();
  if (RunState != kStopped && !Paused) {
    StepMode = mode;
    Host.SetStatusText(u"Stepping from line " + Num(n));
  }
}

int StepShouldStop() {
  if (StepStatementCount < 1) return 0;
  if (StepMode == kStepOne) return 1;
  if (StepMode == kStepOver) {
    if (CallDepth > StepStartDepth) return 0;
    return SourceLineOf(CurrentLine) != StepStartSourceLine ? 1 : 0;
  }
  return 0;
}

void SetTrace(int on) {
  TraceOn = on ? 1 : 0;
  ShowTraceState(TraceOn);
  if (!TraceOn) {
    // A paused program is not running: its "Paused at line n" notice stays.
    if (RunState != kStopped && !Paused) {
      Host.SetStatusText(u"Running");
      Host.MarkExecutingLine(0);
    }
  }
}

} // namespace tav
