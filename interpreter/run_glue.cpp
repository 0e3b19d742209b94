// Run control's side of breakpoints inside a FUNCTION (see run_glue.h).
#include "interpreter/run_glue.h"

#include "core/host.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "platform/ui/ui.h"
#include "interpreter/program_table.h"
#include "interpreter/run_control.h"


namespace tav {

namespace {

bool StatementInTable(int64_t index) { return index >= 1 && index <= ProgramLineCount; }

int SourceLineOfStatement(int64_t index) {
  return StatementInTable(index) ? ProgramLines[size_t(index)].sourceLine : 0;
}

Text LineNumberText(int n) { return Utf8ToText(std::to_string(n)); }

} // namespace

int ShouldBreakInFunction() {
  if (CommandBoxActive || RunState == kStopped) return 0;
  if (Paused) return 1; // Pause or Break pressed while the FUNCTION ran
  if (HasBreakpoints && CurrentLine != LastBreakLine && StatementInTable(CurrentLine) &&
      !ContinuationResumesAt(CurrentLine)) {
    const int line = SourceLineOfStatement(CurrentLine);
    if (Host.LineHasBreakpoint(line) &&
        (CurrentLine == 1 || SourceLineOfStatement(CurrentLine - 1) != line))
      return 1;
  }
  return StepMode != kStepNone && StepShouldStop() ? 1 : 0;
}

void PauseInsideFunction(std::u16string_view name) {
  FlushPendingOutput();
  const bool stepping = StepMode != kStepNone || Paused;
  PauseProgram();
  if (StatementInTable(CurrentLine)) {
    const Text n = LineNumberText(SourceLineOfStatement(CurrentLine));
    if (stepping)
      Host.SetStatusText(u"Inside FUNCTION " + Text(name) + u" at line " + n +
                    u" - Step, or Run to continue");
    else
      Host.SetStatusText(u"Breakpoint at line " + n + u" inside FUNCTION " + Text(name) +
                    u" - Step, or Run to continue");
  }
  VariablesListSignature.clear();
  Host.RefreshVariablesWindow();
  ++FunctionPauseDepth;
  while (RunState != kStopped && Paused && !QuitRequested) {
    const WindowEvent event = WaitWindowEvent(-1);
    if (event.Kind == EventKind::None) {
      // A blocking wait that gives nothing means no event can ever come (the headless
      // back end without timers): nobody can continue, so the run ends.
      StopRunningProgram();
      break;
    }
    if (Host.HandleEvent(event) == 1) QuitRequested = 1;
  }
  --FunctionPauseDepth;
  Host.UpdateHasBreakpoints();
  if (QuitRequested && RunState != kStopped) EndRun(u"Stopped");
}

} // namespace tav
