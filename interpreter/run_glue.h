// Where run control and the executor meet services of subsystems that are not built
// yet: the editor and debugger (line marks, breakpoints, Break On, live edit, the
// checker), the board's hardware and reset, the board command sets, interrupts and
// the drawing statements. Each stand-in below keeps the interpreter's behaviour for a
// program that does not use that service (no breakpoints, no interrupts pending, no
// board restriction...). When its owner lands the real service, the owner removes
// the stand-in here and the interpreter calls the real one unchanged.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

// Editor and debugger.
inline int HasBreakpoints = 0; // 1 when any editor line carries a breakpoint
inline int BreakOnActive = 0;  // 1 when any Break On row is in use
void UpdateHasBreakpoints();
int LineHasBreakpoint(int sourceLine);
int CheckBreakOn(Text& message); // the row that fired, or -1
void DrawBreakOnLamps();
void ReadBreakOnTable();
int ApplyLiveEdit(); // 1 when the paused program may go on
void MarkExecutingLine(int line);
void HighlightStatement(int lineIndex);
// The checker before a run: false when it found problems and the user chose not to run.
bool CheckBeforeRun();
// Options > Save On Run: false when the program had to be saved and was not.
bool SaveBeforeRunIfAsked();
void FocusCodeEditor();
inline Text EditorTextStandIn; // the editor's text until the code editor is built
// The program in the code editor (gadget 13) with LF line ends.
Text EditorGetAllText();
void TraceRecordLine(int sourceLine);

// The run buttons and the Trace button, made from the shell's toolbar and menu.
void UpdateRunButtons();
void ShowTraceState(int on); // toolbar button and menu item 113

// Board, hardware and devices.
inline int64_t WatchdogDeadline = 0; // ms clock; 0 = off
inline int BootselMode = 0;          // the simulated board waits in BOOTSEL mode
void SimulatedPicoReset();
void SimulationTick();
void ResetPinModel();
void ReportHardwareUse(int mode); // 0 at a run, 1 at a prescan
void RefreshPinViews();
void RefreshVariablesWindow();
int AnyInterruptPending();
int StartNextInterrupt();

} // namespace tav
