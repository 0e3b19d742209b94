// A program waiting in PAUSE leaves the processor at rest: the main loop sleeps until the
// next thing is due (the end of the wait, a SETTICK, a window event) instead of coming
// round every few milliseconds, and the views do no work while nothing changes. Measured
// as the processor time the whole process uses, which a busy machine does not inflate.
#include <time.h>

#include "gui_fixture.h"
#include "interpreter/variables.h"

namespace tav {
namespace {

int64_t ProcessCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

class PauseRestGui : public GuiTavrinoTest {};

TEST_F(PauseRestGui, WaitingProgramUsesAlmostNoProcessorTime) {
  struct Case {
    const char16_t* program;
    int minTicks, maxTicks; // SETTICK routines run while measuring
  };
  // The big array is the one of the report: the views must not redo it while it rests.
  const Case cases[] = {
      {u"DIM a(5000)\nFOR i = 0 TO 5000 : a(i) = i : NEXT\nticks = 0\nPAUSE 100000\n", 0, 0},
      {u"DIM a(5000)\nFOR i = 0 TO 5000 : a(i) = i : NEXT\nticks = 0\n"
       u"SETTICK 100, Tick\nPAUSE 100000\nSUB Tick\n  ticks = ticks + 1\nEND SUB\n",
       10, 31},
  };
  constexpr int64_t kMeasureMs = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(TextToUtf8(c.program));
    Run(c.program);
    ASSERT_TRUE(WaitFor([] { return RunState == kTimedWait && !Paused; }));
    // The start of the wait settles (the first view refreshes after the run began).
    RunMainLoopUntil([] { return false; }, 500, -1);
    const Variable* counter = FindVariableAt(0, u"TICKS");
    ASSERT_NE(counter, nullptr);
    const double ticksBefore = counter->number;
    const int64_t cpuBefore = ProcessCpuMicroseconds();
    const int64_t wallBefore = NowMs();
    // The program's own loop: no cap on how long a pass may sleep.
    RunMainLoopUntil([] { return RunState == kStopped; }, kMeasureMs, -1);
    const int64_t cpu = ProcessCpuMicroseconds() - cpuBefore;
    const int64_t wall = NowMs() - wallBefore;
    ASSERT_EQ(RunState, kTimedWait) << "the wait ended early";
    counter = FindVariableAt(0, u"TICKS");
    ASSERT_NE(counter, nullptr);
    const double ticks = counter->number - ticksBefore;
    StopRunningProgram();
    // A loop coming round every few milliseconds uses a tenth of a core or more; resting it
    // uses well under one hundredth.
    const double percent = 100.0 * double(cpu) / (double(wall) * 1000.0);
    std::printf("[ cpu      ] %.2f %% of one core over %lld ms, %.0f ticks\n", percent,
                (long long)wall, ticks);
    EXPECT_LT(percent, 10.0);
    EXPECT_GE(ticks, c.minTicks);
    EXPECT_LE(ticks, c.maxTicks);
  }
}

} // namespace
} // namespace tav
