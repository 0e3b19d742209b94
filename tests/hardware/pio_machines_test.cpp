// The PIO state machines: one clock per instruction family, the instruction register
// (EXECUTE, OUT EXEC, MOV EXEC), autopush and autopull, FIFO joins, pins, IRQ flags and
// the tick's clock budget.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "core/clock.h"
#include "hardware/hardware.h"
#include "hardware/pio/pio.h"
#include "interpreter/interrupt_sources.h"

using namespace tav;

namespace {

int64_t FakeNow = 1000;
constexpr int64_t kWrapAll = 31 << 12; // WRAP_TOP 31, WRAP_BOTTOM 0
constexpr int64_t kShiftRight = (1 << 19) | (1 << 18);
constexpr int64_t kAutopull = 1 << 17, kAutopush = 1 << 16;

class PioMachines : public ::testing::Test {
protected:
  void SetUp() override {
    SetClockSourceForTests([] { return FakeNow; });
    ResetPinModel();
    ResetPio();
    for (auto& row : PioInstructionMemory)
      for (auto& w : row) w = 0;
    for (int m = 0; m < kPioMachines; ++m) {
      PioStateMachine& s = PioStateMachines[m];
      s.pc = 0;
      s.pinctrl = s.shiftctrl = 0;
      s.execctrl = kWrapAll;
      s.clockHz = 0;
    }
  }
  void TearDown() override { SetClockSourceForTests({}); }
  static PioStateMachine& Sm(int m = 0) { return PioStateMachines[m]; }
  static void Own(int gp, const char16_t* owner) {
    PinTable[gp].PinMode = kPinOwned;
    PinTable[gp].PinOwner = owner;
  }
};

std::string Snapshot(int result) {
  const PioStateMachine& s = PioStateMachines[0];
  char b[200];
  std::snprintf(b, sizeof b, "r%d pc%lld x%llX y%llX isr%llX/%lld osr%llX/%lld tx%lld rx%lld d%lld",
                result, (long long)s.pc, (long long)s.x, (long long)s.y, (long long)s.isr,
                (long long)s.isrCount, (long long)s.osr, (long long)s.osrCount,
                (long long)s.txLevel, (long long)s.rxLevel, (long long)s.delayLeft);
  return b;
}

struct Case {
  const char* name;
  int64_t word; // run as the fetched word at pc 5
  std::function<void(PioStateMachine&)> setup;
  const char* expected;
};

TEST_F(PioMachines, EachInstructionChangesTheMachineAsTheChipDoes) {
  const Case cases[] = {
      {"jmp always", 0x0007, [](auto&) {}, "r1 pc7 x0 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp !x taken", 0x0027, [](auto&) {}, "r1 pc7 x0 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp x-- at 0 falls through, x wraps", 0x0047, [](auto&) {},
       "r1 pc6 xFFFFFFFF y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp x-- at 3", 0x0047, [](auto& s) { s.x = 3; }, "r1 pc7 x2 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp y-- at 0", 0x0087, [](auto&) {}, "r1 pc6 x0 yFFFFFFFF isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp x!=y equal", 0x00A7, [](auto& s) { s.x = s.y = 1; },
       "r1 pc6 x1 y1 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp !osre on an empty osr", 0x00E7, [](auto&) {}, "r1 pc6 x0 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"jmp !osre after a pull", 0x00E7, [](auto& s) { s.osrCount = 0; },
       "r1 pc7 x0 y0 isr0/0 osr0/0 tx0 rx0 d0"},
      {"out x, 32 shift right", 0x6020, [](auto& s) { s.osr = 0x12345678; s.osrCount = 0; s.shiftctrl = kShiftRight; },
       "r1 pc6 x12345678 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"out x, 32 shift left", 0x6020, [](auto& s) { s.osr = 0x12345678; s.osrCount = 0; },
       "r1 pc6 x12345678 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"out x, 4 shift left", 0x6024, [](auto& s) { s.osr = 0x12345678; s.osrCount = 0; },
       "r1 pc6 x1 y0 isr0/0 osr23456780/4 tx0 rx0 d0"},
      {"out y, 4 shift right", 0x6044, [](auto& s) { s.osr = 0x12345678; s.osrCount = 0; s.shiftctrl = kShiftRight; },
       "r1 pc6 x0 y8 isr0/0 osr1234567/4 tx0 rx0 d0"},
      {"out isr, 3", 0x60C3, [](auto& s) { s.osr = 0xE0000000; s.osrCount = 0; },
       "r1 pc6 x0 y0 isr7/3 osr0/3 tx0 rx0 d0"},
      {"out pc, 5", 0x60A5, [](auto& s) { s.osr = 0x68000000; s.osrCount = 0; },
       "r1 pc13 x0 y0 isr0/0 osr0/5 tx0 rx0 d0"},
      {"pull noblock on an empty fifo copies x", 0x8080, [](auto& s) { s.x = 9; },
       "r1 pc6 x9 y0 isr0/0 osr9/0 tx0 rx0 d0"},
      {"pull block on an empty fifo stalls", 0x80A0, [](auto&) {},
       "r0 pc5 x0 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"pull block takes the oldest word", 0x80A0, [](auto&) { PioFifoAppend(0, kPioTx, 0xAA); PioFifoAppend(0, kPioTx, 0xBB); },
       "r1 pc6 x0 y0 isr0/0 osrAA/0 tx1 rx0 d0"},
      {"pull ifempty with a full osr", 0x80E0, [](auto& s) { s.osrCount = 0; PioFifoAppend(0, kPioTx, 0xAA); },
       "r1 pc6 x0 y0 isr0/0 osr0/0 tx1 rx0 d0"},
      {"push noblock on a full fifo loses the isr", 0x8000, [](auto& s) { s.isr = 5; s.isrCount = 8; s.rxLevel = 4; },
       "r1 pc6 x0 y0 isr0/0 osr0/32 tx0 rx4 d0"},
      {"push block on a full fifo stalls", 0x8020, [](auto& s) { s.isr = 5; s.isrCount = 8; s.rxLevel = 4; },
       "r0 pc5 x0 y0 isr5/8 osr0/32 tx0 rx4 d0"},
      {"push iffull below the threshold", 0x8040, [](auto& s) { s.isr = 5; s.isrCount = 8; },
       "r1 pc6 x0 y0 isr5/8 osr0/32 tx0 rx0 d0"},
      {"push", 0x8020, [](auto& s) { s.isr = 5; s.isrCount = 8; },
       "r1 pc6 x0 y0 isr0/0 osr0/32 tx0 rx1 d0"},
      {"in x, 8 shift left", 0x4028, [](auto& s) { s.isr = 0xAB; s.isrCount = 8; s.x = 0x1CD; },
       "r1 pc6 x1CD y0 isrABCD/16 osr0/32 tx0 rx0 d0"},
      {"in x, 8 shift right", 0x4028, [](auto& s) { s.x = 0x1CD; s.shiftctrl = kShiftRight; },
       "r1 pc6 x1CD y0 isrCD000000/8 osr0/32 tx0 rx0 d0"},
      {"in null, 32 saturates the count", 0x4060, [](auto& s) { s.isr = 7; s.isrCount = 8; },
       "r1 pc6 x0 y0 isr0/32 osr0/32 tx0 rx0 d0"},
      {"in reaching the autopush threshold pushes", 0x4028,
       [](auto& s) { s.x = 0xCD; s.shiftctrl = kAutopush | (8 << 20); },
       "r1 pc6 xCD y0 isr0/0 osr0/32 tx0 rx1 d0"},
      {"autopush into a full fifo stalls the whole in", 0x4028,
       [](auto& s) { s.x = 0xCD; s.isr = 1; s.isrCount = 4; s.rxLevel = 4; s.shiftctrl = kAutopush | (8 << 20); },
       "r0 pc5 xCD y0 isr1/4 osr0/32 tx0 rx4 d0"},
      {"mov x, ~y", 0xA02A, [](auto&) {}, "r1 pc6 xFFFFFFFF y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"mov x, ::y", 0xA032, [](auto& s) { s.y = 1; }, "r1 pc6 x80000000 y1 isr0/0 osr0/32 tx0 rx0 d0"},
      {"mov isr, x empties the count", 0xA0C1, [](auto& s) { s.x = 3; s.isrCount = 9; },
       "r1 pc6 x3 y0 isr3/0 osr0/32 tx0 rx0 d0"},
      {"mov osr, x fills it", 0xA0E1, [](auto& s) { s.x = 3; }, "r1 pc6 x3 y0 isr0/0 osr3/0 tx0 rx0 d0"},
      {"mov x, status below the tx level", 0xA025, [](auto& s) { s.execctrl |= 1; },
       "r1 pc6 xFFFFFFFF y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"mov x, status on rx", 0xA025, [](auto& s) { s.execctrl |= 0x11; s.rxLevel = 1; },
       "r1 pc6 x0 y0 isr0/0 osr0/32 tx0 rx1 d0"},
      {"mov pc, y", 0xA0A2, [](auto& s) { s.y = 0x23; }, "r1 pc3 x0 y23 isr0/0 osr0/32 tx0 rx0 d0"},
      {"set x, 31 [3]", 0xE33F, [](auto&) {}, "r1 pc6 x1F y0 isr0/0 osr0/32 tx0 rx0 d3"},
      {"set y, 2", 0xE042, [](auto&) {}, "r1 pc6 x0 y2 isr0/0 osr0/32 tx0 rx0 d0"},
      {"autopull: out on an empty osr refills and stalls", 0x6024,
       [](auto& s) { s.shiftctrl = kAutopull; PioFifoAppend(0, kPioTx, 0x12345678); },
       "r0 pc5 x0 y0 isr0/0 osr12345678/0 tx0 rx0 d0"},
      {"autopull: out on an empty osr waits for a word", 0x6024,
       [](auto& s) { s.shiftctrl = kAutopull; }, "r0 pc5 x0 y0 isr0/0 osr0/32 tx0 rx0 d0"},
      {"autopull: the out that empties the osr refills it", 0x6028,
       [](auto& s) { s.shiftctrl = kAutopull | (8 << 25); s.osr = 0xAB000000; s.osrCount = 0; PioFifoAppend(0, kPioTx, 0x77); },
       "r1 pc6 xAB y0 isr0/0 osr77/0 tx0 rx0 d0"},
      {"autopull: pull on a full osr does nothing", 0x80A0,
       [](auto& s) { s.shiftctrl = kAutopull; s.osr = 1; s.osrCount = 0; PioFifoAppend(0, kPioTx, 0x77); },
       "r1 pc6 x0 y0 isr0/0 osr1/0 tx1 rx0 d0"},
  };
  for (const Case& c : cases) {
    SetUp();
    Sm().pc = 5;
    c.setup(Sm());
    PioInstructionMemory[0][5] = c.word;
    const int result = PioStep(0);
    EXPECT_EQ(Snapshot(result), c.expected) << c.name;
  }
}

TEST_F(PioMachines, WrapOnlyWhenTheTopCompletesWithoutJumping) {
  Sm().execctrl = (3 << 12) | (1 << 7); // wrap 3 -> 1
  PioInstructionMemory[0][3] = 0xA042; // nop
  Sm().pc = 3;
  PioStep(0);
  EXPECT_EQ(Sm().pc, 1);
  PioInstructionMemory[0][3] = 0x0009; // jmp 9, beyond the wrap: runs there
  Sm().pc = 3;
  PioStep(0);
  EXPECT_EQ(Sm().pc, 9);
  PioInstructionMemory[0][9] = 0xA042;
  PioStep(0);
  EXPECT_EQ(Sm().pc, 10);
}

TEST_F(PioMachines, DelayBurnsClocksBeforeTheNextFetch) {
  PioInstructionMemory[0][0] = 0xE221; // set x, 1 [2]
  PioInstructionMemory[0][1] = 0xE022; // set x, 2
  PioStep(0);
  PioStep(0);
  PioStep(0);
  EXPECT_EQ(Sm().x, 1);
  PioStep(0);
  EXPECT_EQ(Sm().x, 2);
}

TEST_F(PioMachines, ExecuteRunsAtOnceWithoutMovingPcAndRetriesAStalledWord) {
  Sm().pc = 4;
  EXPECT_EQ(PioExecute(0, 0xE027), 1); // set x, 7
  EXPECT_EQ(Sm().x, 7);
  EXPECT_EQ(Sm().pc, 4);
  EXPECT_EQ(PioExecute(0, 0x0002), 1); // jmp 2 moves it
  EXPECT_EQ(Sm().pc, 2);
  EXPECT_EQ(PioExecute(0, 0x80A0), 0); // pull block: latched
  PioInstructionMemory[0][2] = 0xE021;  // set x, 1 is not fetched while the latch waits
  PioStep(0);
  EXPECT_EQ(Sm().x, 7);
  PioFifoAppend(0, kPioTx, 0x55);
  PioStep(0);
  EXPECT_EQ(Sm().osr, 0x55);
  EXPECT_EQ(Sm().pc, 2);
  PioStep(0); // the latch is empty again: fetch
  EXPECT_EQ(Sm().x, 1);
  EXPECT_EQ(Sm().pc, 3);
  // A later EXECUTE replaces a stalled word.
  EXPECT_EQ(PioExecute(0, 0x80A0), 0);
  EXPECT_EQ(PioExecute(0, 0xE043), 1); // set y, 3
  PioFifoAppend(0, kPioTx, 0x66);
  PioStep(0);
  EXPECT_EQ(Sm().osr, 0x55);
  EXPECT_EQ(Sm().y, 3);
}

TEST_F(PioMachines, OutExecCompletesAndItsExecuteeRunsNextClockAlone) {
  // out exec, 16 with the osr holding "pull block" and then "set x, 5"
  PioInstructionMemory[0][0] = 0x60F0 | (7 << 8); // its own delay [7] is ignored
  Sm().osr = 0x80A0E025;
  Sm().osrCount = 0;
  PioStep(0);
  EXPECT_EQ(Sm().pc, 1);
  EXPECT_EQ(Sm().delayLeft, 0);
  PioStep(0); // pull block stalls on the empty FIFO
  PioStep(0);
  EXPECT_EQ(Sm().pc, 1);
  EXPECT_EQ(Sm().osrCount, 16); // the OUT ran once
  PioFifoAppend(0, kPioTx, 0xE025);
  PioStep(0);
  EXPECT_EQ(Sm().osr, 0xE025);
  EXPECT_EQ(Sm().pc, 1);
}

TEST_F(PioMachines, MovExecOfAnExecRefillsTheLatchOncePerClock) {
  Sm().x = 0xA081; // mov exec, x
  EXPECT_EQ(PioExecute(0, 0xA081), 1);
  for (int i = 0; i < 5; ++i) PioStep(0);
  EXPECT_EQ(Sm().execPending, 1);
  EXPECT_EQ(Sm().pc, 0);
  // mov exec, y running "set x, 3 [2]": its own delay applies.
  Sm().y = 0xE223;
  PioExecute(0, 0xA082);
  PioStep(0);
  EXPECT_EQ(Sm().x, 3);
  EXPECT_EQ(Sm().delayLeft, 2);
  EXPECT_EQ(Sm().execPending, 0);
}

TEST_F(PioMachines, PinsAreDrivenOnlyWhenTheBlockOwnsThem) {
  for (int g = 0; g < 4; ++g) Own(g, u"PIO0");
  Own(4, u"PIO1");
  PinTable[5].PinMode = kPinDigitalOut;
  Sm().pinctrl = (6 << 26) | (0 << 5); // SET_COUNT 6 from GP0
  PioExecute(0, 0xE01F);               // set pins, 31
  EXPECT_EQ(PinTable[3].PinLevel, 1);
  EXPECT_EQ(PinTable[4].PinLevel, 0); // owned by PIO1
  EXPECT_EQ(PinTable[5].PinLevel, 0); // not owned
  EXPECT_EQ(PioPinsChanged, 1);
  // OUT PINS writes OUT_COUNT pins: the shifted bits, zeroes above.
  Sm().pinctrl = 3 << 20;
  Sm().osr = 0xFFFFFFFF;
  Sm().osrCount = 0;
  Sm().shiftctrl = kShiftRight;
  PioExecute(0, 0x6001); // out pins, 1
  EXPECT_EQ(PinTable[0].PinLevel, 1);
  EXPECT_EQ(PinTable[1].PinLevel, 0);
  EXPECT_EQ(PinTable[2].PinLevel, 0);
  // Side-set: two bits plus the enable bit, only when the enable bit is set; applied
  // also when the instruction stalls.
  Sm().pinctrl = (3 << 29) | (2 << 10);
  Sm().execctrl |= 1 << 30;
  PioExecute(0, 0x80A0 | (0b101 << 10)); // pull block side 1 (enable + 01): stalls
  EXPECT_EQ(PinTable[2].PinLevel, 1);
  EXPECT_EQ(PinTable[3].PinLevel, 0);
  PioExecute(0, 0xA042 | (0b010 << 10)); // enable bit clear: no side-set
  EXPECT_EQ(PinTable[2].PinLevel, 1);
  // WAIT GPIO and JMP PIN read any pin.
  PinTable[7].PinLevel = 1;
  Sm().execctrl = kWrapAll | (7 << 24);
  EXPECT_EQ(PioExecute(0, 0x00CC), 1); // jmp pin 12
  EXPECT_EQ(Sm().pc, 12);
  EXPECT_EQ(PioExecute(0, 0x2087), 1); // wait 1 gpio 7
  EXPECT_EQ(PioExecute(0, 0x2007), 0); // wait 0 gpio 7
  EXPECT_EQ(PioExecute(0, 0x209E), 0); // wait 1 gpio 30 never holds
}

TEST_F(PioMachines, IrqWaitHoldsUntilAnotherMachineClearsTheFlag) {
  PioInstructionMemory[0][0] = 0xC030; // irq wait 0 rel
  PioInstructionMemory[0][1] = 0x20D1; // wait 1 irq 1 rel (machine 1: flag 2)
  PioStateMachines[1].pc = 1;
  PioStep(0);
  EXPECT_EQ(PioIrqFlags[0], 1);
  EXPECT_EQ(Sm().pc, 0);
  PioStep(1); // machine 1 waits for flag 2
  EXPECT_EQ(PioStateMachines[1].pc, 1);
  PioStateMachines[1].pc = 5;
  PioInstructionMemory[0][5] = 0x20C0; // wait 1 irq 0: clears it
  PioStep(1);
  EXPECT_EQ(PioIrqFlags[0], 0);
  PioStep(0);
  EXPECT_EQ(Sm().pc, 1);
  EXPECT_EQ(Sm().irqWaiting, 0);
  // Relative numbers keep bit 2: machine 3, irq 6 rel -> 4 + (3 + 2) mod 4 = 5.
  PioExecute(3, 0xC016);
  EXPECT_EQ(PioIrqFlags[0], 1 << 5);
  PioExecute(3, 0xC056); // irq clear 6 rel
  EXPECT_EQ(PioIrqFlags[0], 0);
}

TEST_F(PioMachines, JoiningOneFifoDeepensItAndLeavesTheOtherAlone) {
  EXPECT_EQ(PioFifoDepth(0, kPioTx), 4);
  Sm().shiftctrl = 1 << 30;
  EXPECT_EQ(PioFifoDepth(0, kPioTx), 8);
  EXPECT_EQ(PioFifoDepth(0, kPioRx), 4);
  EXPECT_TRUE(!PioFifoFull(0, kPioRx) && PioFifoEmpty(0, kPioRx));
  PioFifoAppend(0, kPioRx, 5);
  EXPECT_EQ(Sm().rxLevel, 1);
  EXPECT_FALSE(PioFifoFull(0, kPioRx) || PioFifoEmpty(0, kPioRx));
  Sm().shiftctrl = 1u << 31;
  EXPECT_EQ(PioFifoDepth(0, kPioRx), 8);
  EXPECT_EQ(PioFifoDepth(0, kPioTx), 4);
  EXPECT_TRUE(!PioFifoFull(0, kPioTx) && PioFifoEmpty(0, kPioTx));
  Sm().shiftctrl = 3u << 30;
  EXPECT_EQ(PioFifoDepth(0, kPioRx), 8);
  EXPECT_EQ(PioFifoDepth(0, kPioTx), 8);
}

TEST_F(PioMachines, TickRunsClocksForTheElapsedTimeWithinItsBudget) {
  PioInstructionMemory[0][0] = 0x0000; // jmp 0
  Sm().running = 1;
  Sm().clockHz = 1;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 0); // the first tick only records the time
  // 1 Hz ticked every 16 ms: no clock until a whole second has gathered.
  for (int t = 16; t < 1000; t += 16) {
    FakeNow += 16;
    PioTick();
  }
  EXPECT_EQ(PioInstructionCount[0], 0);
  FakeNow += 16;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 1);
  Sm().clockHz = 125000000;
  FakeNow += 16;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 5001);
  EXPECT_EQ(PioCycleRemainder[0], 0);
  Sm().clockHz = 1500; // 1.5 clocks a millisecond: the fraction carries over
  FakeNow += 1;
  PioTick();
  FakeNow += 1;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 5004);
  // An unchecked clock from the program: no overflow, still within the budget.
  Sm().clockHz = 1e300;
  FakeNow += 100000000;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 10004);
  Sm().clockHz = std::nan(""); // taken as 1 Hz
  FakeNow += 1000;
  PioTick();
  EXPECT_EQ(PioInstructionCount[0], 10005);
}

TEST_F(PioMachines, TickRaisesTheRxThenTheTxInterruptOfTheLowestMachine) {
  PioStateMachines[1].running = PioStateMachines[2].running = 1;
  PioRxInterruptSub[1] = u"RXSUB";
  PioTxInterruptSub[1] = u"TXSUB";
  PioTxInterruptSub[2] = u"OTHER";
  PioTick();
  EXPECT_EQ(PioPendingSub, u"TXSUB");
  PioPendingSub.clear();
  PioFifoAppend(1, kPioRx, 1);
  PioTick();
  EXPECT_EQ(PioPendingSub, u"RXSUB");
  ResetPio();
  EXPECT_TRUE(PioPendingSub.empty() && PioRxInterruptSub[1].empty());
  EXPECT_EQ(PioStateMachines[1].running, 0);
}

TEST_F(PioMachines, TickIsDueWhenARunningMachineNextHasSomethingToShow) {
  // 3000 clocks a second (3 a millisecond); the first tick starts the machine's clock.
  const auto start = [](int m, int pc) {
    PioStateMachines[m].running = 1;
    PioStateMachines[m].clockHz = 3000;
    PioStateMachines[m].pc = pc;
  };
  EXPECT_EQ(PioTickDue(FakeNow), kNoTickDue); // nothing runs
  // mov isr, x / push noblock / jmp 0 [7]: a word every 10 clocks, the first at clock 2.
  PioInstructionMemory[0][0] = 0xA0C1;
  PioInstructionMemory[0][1] = 0x8000;
  PioInstructionMemory[0][2] = 0x0700;
  start(0, 0);
  EXPECT_EQ(PioTickDue(FakeNow), FakeNow); // never ticked
  PioTick();
  const int64_t begin = FakeNow;
  // Without an RX routine nothing shows: the machine needs its tick only before one tick
  // would have more clocks to run than it runs at most.
  EXPECT_EQ(PioTickDue(FakeNow), begin + 1667);
  // With one, each word's tick is due when the word comes (clock 2, 12, 22, ...), and the
  // look ahead leaves the machine as it was.
  PioRxInterruptSub[0] = u"GOT";
  for (int word = 0; word < 10; ++word) {
    const int64_t clock = 2 + 10 * word;
    const std::string before = Snapshot(0);
    const int64_t due = PioTickDue(FakeNow);
    EXPECT_EQ(Snapshot(0), before);
    EXPECT_EQ(due, begin + (clock + 2) / 3) << "word " << word;
    FakeNow = due;
    PioTick();
    ASSERT_EQ(Sm().rxLevel, 1) << "word " << word;
    ASSERT_EQ(PioPendingSub, u"GOT");
    // Pending, the level needs no tick; taken and left standing, the next tick raises it
    // again, not within the same millisecond.
    EXPECT_GT(PioTickDue(FakeNow), FakeNow);
    PioPendingSub.clear();
    EXPECT_EQ(PioTickDue(FakeNow), FakeNow + 1);
    PioFifoPop(0, kPioRx); // the routine reads the word
  }
  // A clock the tick cannot keep up with: ticked every few milliseconds, unexamined.
  Sm().clockHz = 125000000;
  EXPECT_EQ(PioTickDue(FakeNow), FakeNow + kBusyTickMs);
  Sm().running = 0;
  PioRxInterruptSub[0].clear();

  // Pins: set pins, 1 [31] / set pins, 0 [31] toggles GP4 every 32 clocks; the views show
  // a change no sooner than their next refresh.
  ResetPio();
  PioInstructionMemory[0][0] = 0xFF01;
  PioInstructionMemory[0][1] = 0xFF00;
  Own(4, u"PIO0");
  start(0, 0);
  Sm().pinctrl = (1 << 26) | (4 << 5); // SET_COUNT 1, SET_BASE GP4
  PioTick();
  PioPinRefreshDue = 0;
  EXPECT_EQ(PioTickDue(FakeNow), FakeNow + 1); // clock 1 sets the pin
  EXPECT_EQ(PinTable[4].PinLevel, 0);
  EXPECT_EQ(PioPinsChanged, 0);
  PioPinRefreshDue = FakeNow + 100;
  EXPECT_EQ(PioTickDue(FakeNow), FakeNow + 100);
  Sm().running = 0;

  // IRQ flags: machine 1 waits for flag 0, which machine 0 sets at its clock 33.
  ResetPio();
  PioInstructionMemory[0][0] = 0xBF42; // nop [31]
  PioInstructionMemory[0][1] = 0xC000; // irq 0
  PioInstructionMemory[0][2] = 0x0002; // jmp 2
  PioInstructionMemory[0][3] = 0x20C0; // wait 1 irq 0
  PioInstructionMemory[0][4] = 0x0004; // jmp 4
  start(0, 0);
  start(1, 3);
  PioTick();
  EXPECT_EQ(PioTickDue(FakeNow), FakeNow + 11);
  EXPECT_EQ(PioIrqFlags[0], 0);
}

TEST_F(PioMachines, RunUntilFifoSpendsOneBudgetForTheWholeStatement) {
  PioInstructionMemory[0][0] = 0x0000; // jmp 0: never pushes
  Sm().running = 1;
  int64_t budget = 100;
  EXPECT_EQ(PioRunUntilFifo(0, kPioRx, budget), 0);
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(PioRunUntilFifo(0, kPioTx, budget), 1); // room already
  PioInstructionMemory[0][0] = 0x4020; // in x, 32 (autopush at 32)
  Sm().shiftctrl = kAutopush;
  Sm().x = 42;
  budget = 100;
  EXPECT_EQ(PioRunUntilFifo(0, kPioRx, budget), 1);
  EXPECT_EQ(PioFifoPop(0, kPioRx), 42);
  EXPECT_EQ(budget, 99);
}

} // namespace
