// The millisecond counter since Tavrino started: every time in the interpreter.
#pragma once
#include <cstdint>
#include <functional>

namespace tav {

int64_t NowMs();
// The same monotonic clock in nanoseconds, for time steps finer than a millisecond
// (a test's clock source still counts in whole milliseconds).
int64_t NowNs();

// Tests replace the clock; an empty function restores the real one.
void SetClockSourceForTests(std::function<int64_t()> source);

// Sleeps the calling thread (the platform's stand-in for a timed wait).
void SleepMs(int64_t ms);

} // namespace tav
