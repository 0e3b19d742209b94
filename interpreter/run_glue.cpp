// Stand-ins for services of subsystems that are not built yet (see run_glue.h).
#include "interpreter/run_glue.h"

#include "editor/code_editor.h"
#include "core/ids.h"
#include "core/run_state.h"
#include "platform/ui/ui.h"
#include "shell/toolbars.h"


namespace tav {

void UpdateHasBreakpoints() {}
int LineHasBreakpoint(int) { return 0; }
int CheckBreakOn(Text&) { return -1; }
void DrawBreakOnLamps() {}
void ReadBreakOnTable() {}
int ApplyLiveEdit() { return 1; }
void MarkExecutingLine(int) {}
void HighlightStatement(int) {}
bool SaveBeforeRunIfAsked() { return true; }
void FocusCodeEditor() {}
void TraceRecordLine(int) {}

void SimulatedPicoReset() {}
void ReportHardwareUse(int) {}
void RefreshVariablesWindow() {}
int AnyInterruptPending() { return 0; }
int StartNextInterrupt() { return 0; }

// The run buttons of the toolbar and their menu items follow the run state.
void UpdateRunButtons() {
  ApplyRunButtonStates(RunState != kStopped, Paused);
  ApplyEditorReadOnly();
}

// Toolbar button and menu item 113 show whether Trace is on.
void ShowTraceState(int on) {
  if (ToolBarExists(ToolbarMain)) SetToolBarButtonState(ToolbarMain, MenuIdTrace, on != 0);
  if (MenuExists(MenuBarMain)) SetMenuItemState(MenuBarMain, MenuIdTrace, on != 0);
}

} // namespace tav
