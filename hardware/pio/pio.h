// The programmable I/O blocks: two (RP2040) or three (RP2350) blocks of four state
// machines sharing 32 instruction words each, emulated one clock at a time and run in
// the simulation tick at the clock the program gave them.
#pragma once
#include <cstdint>

#include "core/text.h"

namespace tav {

constexpr int kPioBlocks = 3;
constexpr int kPioMachines = kPioBlocks * 4;
constexpr int kPioFifoCells = 8;
// The most clocks PIO WRITE, READ and DMA run the machines for in one statement.
constexpr int64_t kPioWaitClocks = 200000;

struct PioStateMachine {
  int64_t pc = 0;
  int64_t x = 0, y = 0;
  int64_t isr = 0, isrCount = 0;  // 0 = empty
  int64_t osr = 0, osrCount = 32; // 32 = empty
  int64_t running = 0;
  double clockHz = 0;
  int64_t pinctrl = 0, execctrl = 0, shiftctrl = 0;
  int64_t delayLeft = 0;
  int64_t txLevel = 0, rxLevel = 0;
  int64_t irqWaiting = 0;
  // The instruction register written by PIO EXECUTE, OUT EXEC and MOV EXEC: while
  // execPending is 1 it runs in place of the next fetch (and again while it stalls).
  int64_t execPending = 0;
  int64_t execWord = 0;
};

inline PioStateMachine PioStateMachines[kPioMachines];
inline int64_t PioInstructionMemory[kPioBlocks][32] = {};
inline int64_t PioTxFifo[kPioMachines][kPioFifoCells] = {};
inline int64_t PioRxFifo[kPioMachines][kPioFifoCells] = {};
inline int64_t PioIrqFlags[kPioBlocks] = {};
inline Text PioRxInterruptSub[kPioMachines];
inline Text PioTxInterruptSub[kPioMachines];
inline int64_t PioCycleRemainder[kPioMachines] = {};
inline int64_t PioLastTickMs[kPioMachines] = {};
inline int64_t PioInstructionCount[kPioMachines] = {};
inline int PioPinsChanged = 0;
inline int64_t PioPinRefreshDue = 0;

enum PioDirection { kPioRx = 0, kPioTx = 1 };

// One clock of a machine: burns a delay cycle, or runs the latched word, or fetches.
// 0 when the instruction stalled.
int PioStep(int m);
// A write to the machine's instruction register (PIO EXECUTE): the word runs at once
// with its side-set, effect and delay and does not advance pc unless it jumps; a word
// that stalls stays latched and is retried on the machine's next clocks. 1 = completed.
int PioExecute(int m, int64_t word);
// Runs every started machine for the time since the previous tick; raises PIO interrupts.
void PioTick();
// While the program waits, when PioTick next has work (ms clock; kNoTickDue for none):
// a running machine's next PIO interrupt, pin change or IRQ flag change, found by
// running its next clocks ahead and putting them back, or the time its clocks need a
// tick; changed pins waiting for the pin views' next refresh.
int64_t PioTickDue(int64_t now);
// Steps a running machine until its FIFO in that direction is ready (RX holds a word,
// TX has room), spending the statement's clock budget. 1 = ready.
int PioRunUntilFifo(int m, PioDirection direction, int64_t& budget);
int PioFifoDepth(int m, PioDirection direction); // 4, or 8 when joined
int PioFifoFull(int m, PioDirection direction);
int PioFifoEmpty(int m, PioDirection direction);
void PioFifoAppend(int m, PioDirection direction, int64_t value);
int64_t PioFifoPop(int m, PioDirection direction);
int64_t PioReadPins(int block, int base, int count);
void PioWritePins(int block, int base, int count, int64_t value);
uint32_t ReverseBits32(uint32_t word);
void ResetPioStateMachine(int m);
// A block number at the cursor (0 to 1, or 0 to 2 on an RP2350 board), -1 after an error.
int ParsePioNumber();
// Before each RUN: stops every machine and clears their state, flags and interrupts.
void ResetPio();

} // namespace tav
