/*
 * Gives the program its clock readings, each of which asks the source set by a test first and the
 * system's monotonic clock otherwise. NowMs and NowNs count from StartTime.
 */
#include "core/clock.h"

#include <chrono>
#include <thread>
#include <time.h>

namespace tav {

namespace {
const auto StartTime = std::chrono::steady_clock::now();
std::function<int64_t()> &ClockOverride() {
    static std::function<int64_t()> f;
    return f;
}
} // namespace

int64_t NowMs() {
    if (auto &f = ClockOverride())
        return f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 StartTime)
        .count();
}

int64_t SliceClockMs() {
    if (auto &f = ClockOverride())
        return f();
#ifdef CLOCK_MONOTONIC_COARSE
    // This clock has its own starting point, not StartTime, so compare a reading only with others
    // from SliceClockMs. 3 s and 250,000,000 ns give 3250.
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return NowMs();
}

int64_t NowNs() {
    if (auto &f = ClockOverride())
        return f() * 1000000;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                StartTime)
        .count();
}

void SetClockSourceForTests(std::function<int64_t()> source) { ClockOverride() = std::move(source); }

// Sleeps in real time even under a test's clock; zero or less returns at once.
void SleepMs(int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace tav
