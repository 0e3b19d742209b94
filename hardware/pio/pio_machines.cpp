// The state machines: one clock at a time, one function per instruction family.
#include "hardware/pio/pio.h"

#include <algorithm>
#include <iterator>

#include "core/clock.h"
#include "core/rounding.h"
#include "hardware/hardware.h"
#include "hardware/pio/pio_assembler.h"
#include "interpreter/interrupt_sources.h"
#include "core/run_state.h"

namespace tav {

namespace {

constexpr int64_t kWord = 0xFFFFFFFFLL;

// What an instruction did: stalled, completed (pc advances or wraps), jumped, or
// completed and handed a word to the instruction register (OUT EXEC, MOV EXEC).
enum class Outcome { Stall, Done, Jump, Exec };
struct Result {
  Outcome outcome = Outcome::Done;
  int64_t value = 0; // jump target or executee
};

int64_t Bits(int64_t word, int high, int low) {
  return (word >> low) & ((int64_t(1) << (high - low + 1)) - 1);
}
int64_t Mask(int count) { return count >= 32 ? kWord : (int64_t(1) << count) - 1; }

int BlockOf(int m) { return m / 4; }
int64_t Threshold(int64_t field) { return field == 0 ? 32 : field; }
int64_t PullThreshold(const PioStateMachine& s) { return Threshold(Bits(s.shiftctrl, 29, 25)); }
int64_t PushThreshold(const PioStateMachine& s) { return Threshold(Bits(s.shiftctrl, 24, 20)); }
bool Autopull(const PioStateMachine& s) { return Bits(s.shiftctrl, 17, 17) != 0; }
bool Autopush(const PioStateMachine& s) { return Bits(s.shiftctrl, 16, 16) != 0; }
int BitCount(int64_t word) { return word & 31 ? int(word & 31) : 32; }

// A flag number of WAIT IRQ and IRQ: bit 4 makes it relative to the machine.
int IrqFlagNumber(int m, int64_t index) {
  int n = int(index & 7);
  if (index & 0x10) n = (n & 4) | ((m % 4 + n) & 3);
  return n;
}

int PinLevel(int gp) { return gp >= 0 && gp < kPinCount ? int(PinTable[gp].PinLevel) : 0; }

void ApplySideSet(int m, int64_t word) {
  const PioStateMachine& s = PioStateMachines[m];
  const int n = int(Bits(s.pinctrl, 31, 29));
  if (n < 1) return;
  const int d = std::max(0, 5 - n);
  const int64_t field = Bits(word, 12, 8);
  const int base = int(Bits(s.pinctrl, 14, 10));
  if (!Bits(s.execctrl, 30, 30))
    PioWritePins(BlockOf(m), base, n, field >> d);
  else if (field & 0x10)
    PioWritePins(BlockOf(m), base, n - 1, (field >> d) & Mask(n - 1));
}

int64_t DelayOf(int m, int64_t word) {
  const int n = int(Bits(PioStateMachines[m].pinctrl, 31, 29));
  const int d = std::max(0, 5 - n);
  return Bits(word, 12, 8) & Mask(d);
}

void RefillOsr(int m) {
  PioStateMachine& s = PioStateMachines[m];
  s.osr = PioFifoPop(m, kPioTx);
  s.osrCount = 0;
}

// Autopull on a clock that runs no OUT: an empty OSR refills whenever a word waits.
void BackgroundPull(int m) {
  PioStateMachine& s = PioStateMachines[m];
  if (Autopull(s) && s.osrCount >= PullThreshold(s) && !PioFifoEmpty(m, kPioTx)) RefillOsr(m);
}

Result Jmp(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  bool take = false;
  switch (Bits(word, 7, 5)) {
    case 0: take = true; break;
    case 1: take = s.x == 0; break;
    case 2: take = s.x != 0; s.x = (s.x - 1) & kWord; break;
    case 3: take = s.y == 0; break;
    case 4: take = s.y != 0; s.y = (s.y - 1) & kWord; break;
    case 5: take = s.x != s.y; break;
    case 6: take = PinLevel(int(Bits(s.execctrl, 28, 24))) == 1; break;
    default: take = s.osrCount < PullThreshold(s); break;
  }
  if (take) return {Outcome::Jump, Bits(word, 4, 0)};
  return {};
}

Result Wait(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  const int polarity = int(Bits(word, 7, 7));
  const int64_t index = Bits(word, 4, 0);
  bool ok = false;
  switch (Bits(word, 6, 5)) {
    case 0: ok = index <= 29 && PinLevel(int(index)) == polarity; break;
    case 1: {
      const int g = int((index + Bits(s.pinctrl, 19, 15)) % 32);
      ok = g <= 29 && PinLevel(g) == polarity;
      break;
    }
    default: {
      const int flag = IrqFlagNumber(m, index);
      int64_t& flags = PioIrqFlags[BlockOf(m)];
      ok = int((flags >> flag) & 1) == polarity;
      if (ok && polarity == 1) flags &= ~(int64_t(1) << flag);
      break;
    }
  }
  return {ok ? Outcome::Done : Outcome::Stall};
}

void PushIsr(int m) {
  PioStateMachine& s = PioStateMachines[m];
  PioFifoAppend(m, kPioRx, s.isr);
  s.isr = 0;
  s.isrCount = 0;
}

Result In(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  const int count = BitCount(word);
  const int64_t newCount = std::min<int64_t>(32, s.isrCount + count);
  // The IN that reaches the threshold pushes in the same clock; with the RX FIFO full
  // it stalls whole, the ISR untouched.
  const bool push = Autopush(s) && newCount >= PushThreshold(s);
  if (push && PioFifoFull(m, kPioRx)) return {Outcome::Stall};
  int64_t data = 0;
  switch (Bits(word, 7, 5)) {
    case 0: data = PioReadPins(BlockOf(m), int(Bits(s.pinctrl, 19, 15)), count); break;
    case 1: data = s.x; break;
    case 2: data = s.y; break;
    case 6: data = s.isr; break;
    case 7: data = s.osr; break;
    default: data = 0; break;
  }
  data &= Mask(count);
  if (!Bits(s.shiftctrl, 18, 18))
    s.isr = count >= 32 ? data : ((s.isr << count) | data) & kWord;
  else
    s.isr = count >= 32 ? data : ((s.isr >> count) | (data << (32 - count))) & kWord;
  s.isrCount = newCount;
  if (push) PushIsr(m);
  return {};
}

Result Out(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  if (Autopull(s) && s.osrCount >= PullThreshold(s)) {
    // An empty OSR: the refill takes this clock, or the OUT waits for a word.
    if (!PioFifoEmpty(m, kPioTx)) RefillOsr(m);
    return {Outcome::Stall};
  }
  const int count = BitCount(word);
  int64_t data;
  if (Bits(s.shiftctrl, 19, 19)) {
    data = s.osr & Mask(count);
    s.osr = count >= 32 ? 0 : s.osr >> count;
  } else {
    data = count >= 32 ? s.osr : (s.osr >> (32 - count)) & Mask(count);
    s.osr = count >= 32 ? 0 : (s.osr << count) & kWord;
  }
  s.osrCount = std::min<int64_t>(32, s.osrCount + count);
  // The OUT that empties the OSR refills it at once when a word waits.
  BackgroundPull(m);
  switch (Bits(word, 7, 5)) {
    case 0: {
      // OUT_COUNT pins: the shifted-out bits, zeroes above them.
      PioWritePins(BlockOf(m), int(Bits(s.pinctrl, 4, 0)), int(Bits(s.pinctrl, 25, 20)), data);
      break;
    }
    case 1: s.x = data; break;
    case 2: s.y = data; break;
    case 5: return {Outcome::Jump, data & 31};
    case 6: s.isr = data; s.isrCount = count; break;
    case 7: return {Outcome::Exec, data & 0xFFFF};
    default: break; // NULL, PINDIRS
  }
  return {};
}

Result Push(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  if (Bits(word, 6, 6) && s.isrCount < PushThreshold(s)) return {};
  if (!PioFifoFull(m, kPioRx)) {
    PushIsr(m);
  } else {
    if (Bits(word, 5, 5)) return {Outcome::Stall};
    s.isr = 0;
    s.isrCount = 0;
  }
  return {};
}

Result Pull(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  // With autopull on, PULL does nothing while the OSR is full.
  if (Autopull(s) && s.osrCount == 0) return {};
  if (Bits(word, 6, 6) && s.osrCount < PullThreshold(s)) return {};
  if (!PioFifoEmpty(m, kPioTx)) {
    RefillOsr(m);
  } else {
    if (Bits(word, 5, 5)) return {Outcome::Stall};
    s.osr = s.x;
    s.osrCount = 0;
  }
  return {};
}

Result Mov(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  int64_t value = 0;
  switch (Bits(word, 2, 0)) {
    case 0: value = PioReadPins(BlockOf(m), int(Bits(s.pinctrl, 19, 15)), 32); break;
    case 1: value = s.x; break;
    case 2: value = s.y; break;
    case 5: {
      const int64_t level = Bits(s.execctrl, 4, 4) ? s.rxLevel : s.txLevel;
      value = level < Bits(s.execctrl, 3, 0) ? kWord : 0;
      break;
    }
    case 6: value = s.isr; break;
    case 7: value = s.osr; break;
    default: value = 0; break;
  }
  switch (Bits(word, 4, 3)) {
    case 1: value = ~value & kWord; break;
    case 2: value = ReverseBits32(uint32_t(value)); break;
    default: break;
  }
  switch (Bits(word, 7, 5)) {
    case 0:
      PioWritePins(BlockOf(m), int(Bits(s.pinctrl, 4, 0)), int(Bits(s.pinctrl, 25, 20)), value);
      break;
    case 1: s.x = value; break;
    case 2: s.y = value; break;
    case 4: return {Outcome::Exec, value & 0xFFFF};
    case 5: return {Outcome::Jump, value & 31};
    case 6: s.isr = value; s.isrCount = 0; break;
    case 7: s.osr = value; s.osrCount = 0; break;
    default: break;
  }
  return {};
}

Result Irq(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  const int flag = IrqFlagNumber(m, Bits(word, 4, 0));
  int64_t& flags = PioIrqFlags[BlockOf(m)];
  const int64_t bit = int64_t(1) << flag;
  if (Bits(word, 6, 6)) {
    flags &= ~bit;
    return {};
  }
  if (s.irqWaiting) {
    if (flags & bit) return {Outcome::Stall};
    s.irqWaiting = 0;
    return {};
  }
  flags |= bit;
  if (Bits(word, 5, 5)) {
    s.irqWaiting = 1;
    return {Outcome::Stall};
  }
  return {};
}

Result Set(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  const int64_t data = Bits(word, 4, 0);
  switch (Bits(word, 7, 5)) {
    case 0: PioWritePins(BlockOf(m), int(Bits(s.pinctrl, 9, 5)), int(Bits(s.pinctrl, 28, 26)), data); break;
    case 1: s.x = data; break;
    case 2: s.y = data; break;
    default: break; // PINDIRS and the reserved destinations
  }
  return {};
}

Result Operate(int m, int64_t word) {
  switch (Bits(word, 15, 13)) {
    case 0: return Jmp(m, word);
    case 1: return Wait(m, word);
    case 2: return In(m, word);
    case 3: return Out(m, word);
    case 4: return Bits(word, 7, 7) ? Pull(m, word) : Push(m, word);
    case 5: return Mov(m, word);
    case 6: return Irq(m, word);
    default: return Set(m, word);
  }
}

// Runs one word. A fetched word (fromLatch false) advances pc or wraps when it does not
// jump; a latched word leaves pc alone unless it jumps. An OUT or MOV to EXEC completes
// (its own delay ignored) and latches its executee for the next clock.
int RunWord(int m, int64_t word, bool fromLatch) {
  PioStateMachine& s = PioStateMachines[m];
  ApplySideSet(m, word);
  if (Bits(word, 15, 13) != 3) BackgroundPull(m);
  const Result r = Operate(m, word);
  if (r.outcome == Outcome::Stall) return 0;
  if (r.outcome == Outcome::Jump) {
    s.pc = r.value;
  } else if (!fromLatch) {
    s.pc = s.pc == Bits(s.execctrl, 16, 12) ? Bits(s.execctrl, 11, 7) : (s.pc + 1) % 32;
  }
  if (r.outcome == Outcome::Exec) {
    s.execPending = 1;
    s.execWord = r.value;
    s.delayLeft = 0;
    return 1;
  }
  if (fromLatch) s.execPending = 0;
  s.delayLeft = DelayOf(m, word);
  return 1;
}

} // namespace

int PioFifoDepth(int m, PioDirection direction) {
  // Each direction has its own 8 cells, so joining one never shrinks the other.
  const int64_t c = PioStateMachines[m].shiftctrl;
  return Bits(c, direction == kPioRx ? 31 : 30, direction == kPioRx ? 31 : 30) ? 8 : 4;
}

int PioFifoFull(int m, PioDirection direction) {
  const PioStateMachine& s = PioStateMachines[m];
  return (direction == kPioRx ? s.rxLevel : s.txLevel) >= PioFifoDepth(m, direction);
}

int PioFifoEmpty(int m, PioDirection direction) {
  const PioStateMachine& s = PioStateMachines[m];
  return (direction == kPioRx ? s.rxLevel : s.txLevel) == 0;
}

void PioFifoAppend(int m, PioDirection direction, int64_t value) {
  PioStateMachine& s = PioStateMachines[m];
  int64_t& level = direction == kPioRx ? s.rxLevel : s.txLevel;
  int64_t* cells = direction == kPioRx ? PioRxFifo[m] : PioTxFifo[m];
  if (level >= kPioFifoCells) return;
  cells[level++] = value & kWord;
}

int64_t PioFifoPop(int m, PioDirection direction) {
  PioStateMachine& s = PioStateMachines[m];
  int64_t& level = direction == kPioRx ? s.rxLevel : s.txLevel;
  int64_t* cells = direction == kPioRx ? PioRxFifo[m] : PioTxFifo[m];
  if (level <= 0) return 0;
  const int64_t value = cells[0];
  std::copy(cells + 1, cells + level, cells);
  --level;
  return value;
}

int64_t PioReadPins(int block, int base, int count) {
  (void)block;
  int64_t mask = 0;
  for (int i = 0; i < count && i < 32; ++i) {
    const int g = (base + i) % 32;
    if (g <= 29 && PinTable[g].PinLevel == 1) mask |= int64_t(1) << i;
  }
  return mask;
}

void PioWritePins(int block, int base, int count, int64_t value) {
  const Text owner = u"PIO" + Text(1, char16_t(u'0' + block));
  for (int i = 0; i < count && i < 32; ++i) {
    const int g = (base + i) % 32;
    if (g > 29) continue;
    PinRecord& pin = PinTable[g];
    if (pin.PinMode != kPinOwned || pin.PinOwner != owner) continue;
    const int64_t level = (value >> i) & 1;
    if (pin.PinLevel != level) {
      pin.PinLevel = level;
      PioPinsChanged = 1;
    }
  }
}

uint32_t ReverseBits32(uint32_t word) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i) r |= ((word >> i) & 1u) << (31 - i);
  return r;
}

void ResetPioStateMachine(int m) {
  PioStateMachine& s = PioStateMachines[m];
  s.x = s.y = s.isr = s.isrCount = s.osr = 0;
  s.osrCount = 32;
  s.delayLeft = s.irqWaiting = 0;
  s.txLevel = s.rxLevel = 0;
  s.execPending = s.execWord = 0;
}

int PioStep(int m) {
  PioStateMachine& s = PioStateMachines[m];
  if (s.delayLeft > 0) {
    --s.delayLeft;
    BackgroundPull(m);
    return 1;
  }
  if (s.execPending) return RunWord(m, s.execWord, true);
  return RunWord(m, PioInstructionMemory[BlockOf(m)][s.pc % 32], false);
}

int PioExecute(int m, int64_t word) {
  PioStateMachine& s = PioStateMachines[m];
  s.execPending = 1;
  s.execWord = word & 0xFFFF;
  return RunWord(m, s.execWord, true);
}

int PioRunUntilFifo(int m, PioDirection direction, int64_t& budget) {
  for (;;) {
    if (direction == kPioRx ? !PioFifoEmpty(m, kPioRx) : !PioFifoFull(m, kPioTx)) return 1;
    if (!PioStateMachines[m].running || budget <= 0) return 0;
    PioStep(m);
    ++PioInstructionCount[m];
    --budget;
  }
}

namespace {

// The most clocks one tick runs a machine for; time beyond it is dropped.
constexpr int64_t kTickClocks = 5000;

// Clocks per second as the tick counts them: whole, at least 1, and far from overflow.
int64_t ClockRate(const PioStateMachine& s) {
  return s.clockHz >= 1 ? FloorToInt64(std::min(s.clockHz, 1e12)) : 1;
}

// The level that raises the machine's PIO interrupt in the tick.
bool InterruptLevel(int m) {
  return (!PioRxInterruptSub[m].empty() && PioStateMachines[m].rxLevel >= 1) ||
         (!PioTxInterruptSub[m].empty() && !PioFifoFull(m, kPioTx));
}

// The ms clock at which a tick first runs machine m for clocks clocks (1 to kTickClocks)
// since its last tick: never the last tick's own millisecond.
int64_t TickTimeFor(int m, int64_t clocks) {
  const int64_t rate = ClockRate(PioStateMachines[m]);
  const int64_t need = clocks * 1000 - PioCycleRemainder[m];
  return PioLastTickMs[m] + std::max<int64_t>(1, (need + rate - 1) / rate);
}

// Everything a machine's clocks change, kept while the look ahead runs them.
struct PioSavedState {
  PioStateMachine machines[kPioMachines];
  int64_t tx[kPioMachines][kPioFifoCells];
  int64_t rx[kPioMachines][kPioFifoCells];
  int64_t irqFlags[kPioBlocks];
  int64_t pinLevels[kPinCount];
  int pinsChanged;
};

void SavePioState(PioSavedState& saved) {
  std::copy(std::begin(PioStateMachines), std::end(PioStateMachines), saved.machines);
  std::copy(&PioTxFifo[0][0], &PioTxFifo[0][0] + kPioMachines * kPioFifoCells, &saved.tx[0][0]);
  std::copy(&PioRxFifo[0][0], &PioRxFifo[0][0] + kPioMachines * kPioFifoCells, &saved.rx[0][0]);
  std::copy(std::begin(PioIrqFlags), std::end(PioIrqFlags), saved.irqFlags);
  for (int g = 0; g < kPinCount; ++g) saved.pinLevels[g] = PinTable[g].PinLevel;
  saved.pinsChanged = PioPinsChanged;
}

void RestorePioState(const PioSavedState& saved) {
  std::copy(std::begin(saved.machines), std::end(saved.machines), PioStateMachines);
  std::copy(&saved.tx[0][0], &saved.tx[0][0] + kPioMachines * kPioFifoCells, &PioTxFifo[0][0]);
  std::copy(&saved.rx[0][0], &saved.rx[0][0] + kPioMachines * kPioFifoCells, &PioRxFifo[0][0]);
  std::copy(std::begin(saved.irqFlags), std::end(saved.irqFlags), PioIrqFlags);
  for (int g = 0; g < kPinCount; ++g) PinTable[g].PinLevel = saved.pinLevels[g];
  PioPinsChanged = saved.pinsChanged;
}

// When running machine m next needs a tick (ms clock): when its interrupt comes due,
// the pins it drives change (for the pin views, no sooner than their next refresh) or
// an IRQ flag changes that another machine of its block may wait on; else when a tick
// could run it no further without dropping clocks. Found by running its next clocks
// and putting everything back. A machine whose clock outruns the tick anyway (one tick
// every few ms already runs its most) is ticked that often, unexamined.
int64_t MachineDue(int m, int64_t now) {
  const PioStateMachine& s = PioStateMachines[m];
  if (PioLastTickMs[m] == 0) return now; // the first tick starts its clock
  // The level holds now: the next tick raises it (the one after the last, not in the
  // same millisecond, so a routine that leaves it standing cannot keep the loop awake).
  const bool raising = PioPendingSub.empty();
  if (InterruptLevel(m) && raising) return std::max(now, PioLastTickMs[m] + 1);
  const int64_t busy = PioLastTickMs[m] + kBusyTickMs;
  if (ClockRate(s) * kBusyTickMs >= kTickClocks * 1000) return busy;
  const bool watchInterrupt =
      raising && (!PioRxInterruptSub[m].empty() || !PioTxInterruptSub[m].empty());
  const int block = m / 4;
  bool watchIrq = false;
  for (int other = block * 4; other < block * 4 + 4; ++other)
    if (other != m && PioStateMachines[other].running) watchIrq = true;
  static PioSavedState saved; // (kept off the stack: a few kilobytes)
  SavePioState(saved);
  const int64_t irqBefore = PioIrqFlags[block];
  PioPinsChanged = 0;
  int64_t due = TickTimeFor(m, kTickClocks);
  for (int64_t k = 1; k <= kTickClocks; ++k) {
    PioStep(m);
    if ((watchInterrupt && InterruptLevel(m)) || (watchIrq && PioIrqFlags[block] != irqBefore)) {
      due = std::min(due, TickTimeFor(m, k));
      break;
    }
    if (PioPinsChanged) {
      // The views show the pins no sooner than their next refresh.
      due = std::min(due, std::max(TickTimeFor(m, k), PioPinRefreshDue));
      PioPinsChanged = 0;
    }
    if (TickTimeFor(m, k) >= due) break;
  }
  RestorePioState(saved);
  return due;
}

} // namespace

void PioTick() {
  const int64_t now = NowMs();
  for (int m = 0; m < kPioMachines; ++m) {
    PioStateMachine& s = PioStateMachines[m];
    if (!s.running) continue;
    if (PioLastTickMs[m] == 0) PioLastTickMs[m] = now;
    // The clock is the program's number, unchecked: a huge, negative or NaN value and a
    // long gap between ticks are kept to a range whose product cannot overflow.
    const int64_t elapsed = std::clamp<int64_t>(now - PioLastTickMs[m], 0, 1000000);
    PioLastTickMs[m] = now;
    // The clock is a rate: the part of a clock a tick leaves over waits for the next, so
    // a slow machine runs its clocks per second however often the tick comes.
    PioCycleRemainder[m] += ClockRate(s) * elapsed;
    int64_t clocks = PioCycleRemainder[m] / 1000;
    PioCycleRemainder[m] %= 1000;
    if (clocks > kTickClocks) {
      clocks = kTickClocks;
      PioCycleRemainder[m] = 0;
    }
    for (int64_t i = 0; i < clocks; ++i) PioStep(m);
    PioInstructionCount[m] += clocks;
    if (PioPendingSub.empty()) {
      if (!PioRxInterruptSub[m].empty() && s.rxLevel >= 1)
        PioPendingSub = PioRxInterruptSub[m];
      else if (!PioTxInterruptSub[m].empty() && !PioFifoFull(m, kPioTx))
        PioPendingSub = PioTxInterruptSub[m];
      if (!PioPendingSub.empty()) SignalInterrupt();
    }
  }
  if (PioPinsChanged && now >= PioPinRefreshDue) {
    PioPinsChanged = 0;
    PioPinRefreshDue = now + 100;
    RefreshPinViews();
  }
}

int64_t PioTickDue(int64_t now) {
  int64_t due = kNoTickDue;
  if (PioPinsChanged) due = std::max(now, PioPinRefreshDue);
  for (int m = 0; m < kPioMachines; ++m)
    if (PioStateMachines[m].running) due = std::min(due, MachineDue(m, now));
  return due;
}

void ResetPio() {
  for (int m = 0; m < kPioMachines; ++m) {
    PioStateMachines[m].running = 0;
    ResetPioStateMachine(m);
    PioRxInterruptSub[m].clear();
    PioTxInterruptSub[m].clear();
    PioCycleRemainder[m] = PioLastTickMs[m] = PioInstructionCount[m] = 0;
  }
  for (int64_t& flags : PioIrqFlags) flags = 0;
  PioPendingSub.clear();
  PioAssembling = 0;
  PioOrigin = 0;
}

namespace {
const bool kHooksRegistered = [] {
  HardwareHooks.PioTick = PioTick;
  HardwareHooks.ResetPio = ResetPio;
  return true;
}();
} // namespace

} // namespace tav
