/*
 * Turns SIGTERM and SIGINT into a stored number and a byte in a pipe, so ordinary code can poll
 * the number or wait on the descriptor.
 */
#include "platform/ui/quit_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace tav {

namespace {

volatile sig_atomic_t Signalled = 0;
int WakePipe[2] = {-1, -1};
void (*Keeper)() = nullptr;

// Only async-signal-safe work: the number noted, one byte into the pipe (a full pipe
// already wakes the wait).
void OnQuitSignal(int signal) {
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    Signalled = signal;
    if (WakePipe[1] >= 0) {
        const char byte = 1;
        ssize_t ignored = write(WakePipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

} // namespace

void CatchQuitSignals(bool interruptBlockingCalls) {
    if (WakePipe[0] >= 0)
        return;
    // Opened before the handlers are installed, and non-blocking so that a full pipe cannot stall
    // the handler nor an empty one the drain loop.
    if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        WakePipe[0] = WakePipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = interruptBlockingCalls ? 0 : SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int QuitSignalNumber() { return Signalled; }

void SetQuitSignalKeeper(void (*keeper)()) { Keeper = keeper; }

void RunQuitSignalKeeper() {
    // The signal stays noted, so further calls run the keeper again until ResetQuitSignal.
    if (Keeper && Signalled != 0)
        Keeper();
}

int QuitSignalWakeFd() { return WakePipe[0]; }

void DrainQuitSignalPipe() {
    if (WakePipe[0] < 0)
        return;
    char bytes[64];
    while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

void ResetQuitSignal() {
    Signalled = 0;
    DrainQuitSignalPipe();
}

void RaiseQuitSignalForTest(int signal) { OnQuitSignal(signal); }

} // namespace tav
