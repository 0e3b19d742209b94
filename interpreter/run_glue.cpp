// Stand-ins for services of subsystems that are not built yet (see run_glue.h).
#include "interpreter/run_glue.h"

#include "editor/code_editor.h"


namespace tav {

void UpdateHasBreakpoints() {}
int LineHasBreakpoint(int) { return 0; }
int CheckBreakOn(Text&) { return -1; }
void DrawBreakOnLamps() {}
void ReadBreakOnTable() {}
int ApplyLiveEdit() { return 1; }
void MarkExecutingLine(int) {}
void HighlightStatement(int) {}
void UpdateRunButtons() { ApplyEditorReadOnly(); } // the run buttons are still to come
bool SaveBeforeRunIfAsked() { return true; }
void FocusCodeEditor() {}
void ShowTraceState(int) {}
void TraceRecordLine(int) {}

void SimulatedPicoReset() {}
void ReportHardwareUse(int) {}
void RefreshVariablesWindow() {}
int AnyInterruptPending() { return 0; }
int StartNextInterrupt() { return 0; }

} // namespace tav
