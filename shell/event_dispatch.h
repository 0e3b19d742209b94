// HandleEvent: the one place where Tavrino reacts to the window toolkit. Every event of
// every window goes through it and is routed by kind, window and number to the procedure
// that owns the action.
//
// It is re-entrant: besides the main loop, the event pump of a user FUNCTION running
// inside an expression and the loop that holds a program paused inside such a FUNCTION
// call it while a statement is half done. Those nested loops do not end on a quit
// result; they set QuitRequested, stop the program and leave, and the main loop ends.
#pragma once
#include <cstdint>

#include "core/host.h"
#include "core/text.h"
#include "platform/ui/ui.h"

namespace tav {

// QuitRequested (set by a nested loop that saw a quit) is in core/host.h.
// Timer 2's throttle of the Variables and Watch refresh while a program runs.
inline int64_t NextSlowRefresh = 0;  // ms clock: earliest next refresh
inline int64_t SlowRefreshStart = 0; // ms clock: when the last refresh began
// False without windows on a screen (basrun, the headless tests): nobody sees the
// Variables and Watch views, so a running program spends no time on them.
inline bool ViewsOnScreen = true;

// Handles one event (taken by value: a nested call may replace the toolkit's current
// event). Returns 1 when Tavrino must quit (the main window's close request or
// File > Exit, after ConfirmSaveChanges agreed, or the system's Quit), else 0.
int HandleEvent(WindowEvent event);

// The system asks Tavrino to end (SIGTERM, SIGINT): it ends as File > Exit does but
// without asking: a running program stops and unsaved program text is kept in the
// backup file (KeepUnsavedProgram); the exit sequence then writes the settings. Done
// once however many loops see the request; returns 1 (quit).
int EndAtSystemRequest();
// Its first part, done at once when the signal is seen (whatever loop runs then): the
// unsaved program kept in a new file, once.
void KeepUnsavedProgramAtSystemRequest();

// The work of the two timers of window 0, in their order.
void FastTimerWork(); // timer 1, every 60 ms
void SlowTimerWork(); // timer 2, every 300 ms
// The console, the Variables view, the Watch and Display windows brought up to date and
// drawn at once (the timers would do it later): before a dialog that stops them.
void ShowRunOutputNow();

// After a change of the code editor's text: the program is modified exactly while the
// text differs from the text last loaded or saved (so undoing back clears it). Called
// with every notification of the editor; changes Tavrino makes itself are ignored.
void NoteProgramTextChange(const EditorNotification& note);

// Tells the user in the status bar that a feature is not in this build yet. Every
// route whose owner is missing ends here, so nothing is silently ignored.
void FeatureNotAvailable(const Text& feature);

// Back to the start state; tests.
void ResetEventDispatch();

} // namespace tav
