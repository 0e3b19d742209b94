// Where run control meets the debugger's state and the board's hardware. Stand-ins keep
// the interpreter's behaviour for a program that does not use a service whose owner is
// not built yet; when its owner lands, the owner removes the stand-in here.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/text.h"

namespace tav {

// Editor and debugger. Line marks, breakpoints, Break On, live edit, the checker and the
// Variables view are the host's (Host in core/host.h); run control keeps these.
inline int HasBreakpoints = 0; // 1 when any editor line carries a breakpoint
inline int BreakOnActive = 0;  // 1 when any Break On row is in use
// Inside a user FUNCTION's own loop: 1 when the statement about to run must stop (a
// breakpoint on its line, a step come to its end, or a Pause that arrived meanwhile).
int ShouldBreakInFunction();
// Holds the program paused inside FUNCTION name, handing window events on, until the
// user continues or steps (running again) or stops (RunState 0).
void PauseInsideFunction(std::u16string_view name);
inline int FunctionPauseDepth = 0; // pauses inside a FUNCTION now open
inline Text EditorTextStandIn; // the program text when there is no code editor gadget
// The Variables view's content at its last rebuild; emptied (CLEAR, ERASE) to force one.
inline Text VariablesListSignature;

// Board, hardware and devices.
inline int BootselMode = 0;          // the simulated board waits in BOOTSEL mode
void SimulationTick();
void ResetPinModel();
void RefreshPinViews();

} // namespace tav
