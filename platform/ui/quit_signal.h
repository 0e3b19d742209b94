// The system's request to end: SIGTERM (log-out, shut-down, kill) and SIGINT (Ctrl+C in
// the terminal that started Tavrino). The handler only notes the signal and wakes the
// event wait through a pipe; the event queue then hands out a Quit event, which the
// dispatcher answers as File > Exit does, without asking.
#pragma once

namespace tav {

// Installs the handler for SIGTERM and SIGINT (once; later calls do nothing). With
// interruptBlockingCalls a blocking read (a console tool waiting on its standard input)
// comes back at the signal instead of going on waiting.
void CatchQuitSignals(bool interruptBlockingCalls = false);
// The signal that asked Tavrino to end, 0 while none came.
int QuitSignalNumber();
// The read end of the wake-up pipe (-1 before CatchQuitSignals): readable once a quit
// signal came. The toolkit's event wait watches it; DrainQuitSignalPipe empties it.
int QuitSignalWakeFd();
void DrainQuitSignalPipe();
// What must not wait until the loops unwind: the toolkit's watch calls the keeper (on the
// main thread) as soon as it sees a quit signal, whatever loop runs then (a requester, a
// menu, a message box), before it makes those loops give way. The application keeps the
// unsaved program there; it must be safe to call more than once.
void SetQuitSignalKeeper(void (*keeper)());
void RunQuitSignalKeeper();
// Forgets a signal that came (tests).
void ResetQuitSignal();
// As if the signal had come (tests): the same path as the handler's.
void RaiseQuitSignalForTest(int signal);

} // namespace tav
