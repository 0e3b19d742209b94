// Where run control and the executor meet services of subsystems that are not built
// yet: the editor and debugger (line marks, breakpoints, Break On, live edit, the
// checker), the board's hardware, the board command sets and the drawing statements.
// Each stand-in below keeps the interpreter's behaviour for a program that does not
// use that service (no breakpoints, no board restriction...). When its owner lands the real service, the owner removes
// the stand-in here and the interpreter calls the real one unchanged.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

// Editor and debugger.
inline int HasBreakpoints = 0; // 1 when any editor line carries a breakpoint
inline int BreakOnActive = 0;  // 1 when any Break On row is in use
// Breakpoints are marker 0 of the code editor's lines (none when there is no editor).
void UpdateHasBreakpoints();
int LineHasBreakpoint(int sourceLine);
// Inside a user FUNCTION's own loop: 1 when the statement about to run must stop (a
// breakpoint on its line, a step come to its end, or a Pause that arrived meanwhile).
int ShouldBreakInFunction();
// Holds the program paused inside FUNCTION name, handing window events on, until the
// user continues or steps (running again) or stops (RunState 0).
void PauseInsideFunction(std::u16string_view name);
inline int FunctionPauseDepth = 0; // pauses inside a FUNCTION now open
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
// The Variables view's content at its last rebuild; emptied (CLEAR, ERASE) to force one.
inline Text VariablesViewSignature;
// The program in the code editor (gadget 13) with LF line ends.
Text EditorGetAllText();

// The run buttons, made from the shell's toolbar and menu.
void UpdateRunButtons();

// Board, hardware and devices.
inline int BootselMode = 0;          // the simulated board waits in BOOTSEL mode
void SimulationTick();
void ResetPinModel();
void ReportHardwareUse(int mode); // 0 at a run, 1 at a prescan
void RefreshPinViews();
void RefreshVariablesWindow();

} // namespace tav
