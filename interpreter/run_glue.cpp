// Stand-ins for services of subsystems that are not built yet (see run_glue.h).
#include "interpreter/run_glue.h"


namespace tav {

void UpdateHasBreakpoints() {}
int LineHasBreakpoint(int) { return 0; }
int CheckBreakOn(Text&) { return -1; }
void DrawBreakOnLamps() {}
void ReadBreakOnTable() {}
int ApplyLiveEdit() { return 1; }
void MarkExecutingLine(int) {}
void HighlightStatement(int) {}
void UpdateRunButtons() {}
bool CheckBeforeRun() { return true; }
bool SaveBeforeRunIfAsked() { return true; }
void FocusCodeEditor() {}
Text EditorGetAllText() {
  Text t;
  t.reserve(EditorTextStandIn.size());
  for (size_t i = 0; i < EditorTextStandIn.size(); ++i) {
    char16_t c = EditorTextStandIn[i];
    if (c == u'\r') {
      t += u'\n';
      if (i + 1 < EditorTextStandIn.size() && EditorTextStandIn[i + 1] == u'\n') ++i;
    } else {
      t += c;
    }
  }
  return t;
}
int LoadProgramText(const Text& text, const Text&) {
  EditorTextStandIn = text;
  return 1;
}

void ShowTraceState(int) {}
void TraceRecordLine(int) {}

void StopRealPicoMonitor(const Text&) {}
void SimulatedPicoReset() {}
void SimulationTick() {}
void ResetPinModel() {}
void ReportHardwareUse(int) {}
void RefreshPinViews() {}
void RefreshVariablesWindow() {}
int AnyInterruptPending() { return 0; }
int StartNextInterrupt() { return 0; }
int BoardRestrictionActive() { return 0; }
bool BoardHasCommand(std::u16string_view) { return true; }
Text SelectedBoardName() { return Text(); }
void ClearDisplay(std::u16string_view) {}

} // namespace tav
