// Times one simulation tick of twelve PIO state machines at 125 MHz in a tight loop:
// 5000 clocks each, 60,000 in all, must stay well under the 20 ms slice (target 5 ms).
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/clock.h"
#include "hardware/pio/pio.h"

using namespace tav;

int main() {
  int64_t now = 1000;
  SetClockSourceForTests([&now] { return now; });
  ResetPio();
  // Each block: set x, 31 / loop: in x, 8 / push noblock / jmp x-- loop / jmp 0.
  const int64_t program[] = {0xE03F, 0x4028, 0x8000, 0x0041, 0x0000};
  for (auto& block : PioInstructionMemory) std::copy(std::begin(program), std::end(program), block);
  for (PioStateMachine& s : PioStateMachines) {
    s.execctrl = 0x1F000;
    s.shiftctrl = 0xC0000;
    s.clockHz = 125000000;
    s.running = 1;
  }
  PioTick(); // the first tick only records the time
  double best = 1e18, total = 0;
  const int ticks = 200;
  for (int i = 0; i < ticks; ++i) {
    now += 16;
    const auto start = std::chrono::steady_clock::now();
    PioTick();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
    total += ms;
  }
  int64_t clocks = 0;
  for (int m = 0; m < kPioMachines; ++m) clocks += PioInstructionCount[m];
  std::printf("pio: one tick of 12 machines at 125 MHz (%lld clocks a tick): best %.3f ms, "
              "mean %.3f ms (target under 5 ms)\n",
              (long long)(clocks / ticks), best, total / ticks);
  return total / ticks < 5 ? 0 : 1;
}
