// The millisecond counter since Tavrino started: every time in the interpreter.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>

namespace tav {

int64_t NowMs();
// The same monotonic clock in nanoseconds, for time steps finer than a millisecond
// (a test's clock source still counts in whole milliseconds).
int64_t NowNs();

// A cheaper reading of the same clock for bounding slices of work, read after every
// statement: it advances in steps of a few milliseconds (the system tick), so a
// 20 ms budget measured with it ends between 16 and 24 ms. A test's clock source
// replaces it too.
int64_t SliceClockMs();

// Tests replace the clock; an empty function restores the real one.
void SetClockSourceForTests(std::function<int64_t()> source);

// The furthest a deadline may lie ahead: 100 years. A longer wait never ends in practice,
// and the cap keeps every sum and difference of deadlines far from the 64-bit limit.
constexpr int64_t kMaxWaitMs = int64_t(100) * 365 * 24 * 3600 * 1000;

// The clock reading ms after now, with ms taken as 0 to kMaxWaitMs.
inline int64_t DeadlineAfter(int64_t now, int64_t ms) {
    return now + std::clamp<int64_t>(ms, 0, kMaxWaitMs);
}

// Sleeps the calling thread (the platform's stand-in for a timed wait).
void SleepMs(int64_t ms);

} // namespace tav
