// The PIO statement: loads programs, configures, starts and stops the state machines,
// runs single instructions, feeds and drains the FIFOs, names FIFO interrupts, imitates
// DMA and makes ring-buffer arrays.
#include <cmath>

#include "core/board_commands.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/hardware.h"
#include "hardware/pio/pio.h"
#include "hardware/pio/pio_assembler.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"
#include "core/run_state.h"

namespace tav {

namespace {

// Parses PIO statements and carries them out on simulated state machines. CmdPio takes the first
// word and hands over to one handler, which goes on reading from the same shared parse position.
// Errors are not thrown but noted in ErrorPending, so handlers test it before using a parsed
// value. Most handlers change the machine tables only once the whole statement has parsed; WRITE
// and DMA move data before they reach the end of theirs. The FIFO transfers run the machine
// themselves until there is room or a word, within a clock budget.
constexpr char16_t kUsage[] =
    u"Use PIO ASSEMBLE | PROGRAM | CLEAR | INIT MACHINE | START | STOP | EXECUTE | WRITE | READ | "
    u"INTERRUPT | DMA | CONFIGURE";

Text Num(double n) { return FormatNumber(n); }

// The highest valid PIO index, not the number of PIOs.
int MaxPio() { return IsRp2350Board ? 2 : 1; }

} // namespace

// Returns -1 with the error already raised, so callers just return. The range is tested on the
// 64-bit value, before narrowing to int could turn a huge number into a valid one.
int ParsePioNumber() {
  const int64_t pio = EvaluateInteger();
  if (ErrorPending) return -1;
  if (pio < 0 || pio > MaxPio()) {
    RaiseError(u"PIO must be 0 to " + Num(MaxPio()));
    return -1;
  }
  return int(pio);
}

namespace {

// "pio, sm" -> the machine index, -1 after an error.
int ParsePioMachine(std::u16string_view usage) {
  const int64_t pio = EvaluateInteger();
  if (ErrorPending || !ExpectComma(usage)) return -1;
  const int64_t sm = EvaluateInteger();
  if (ErrorPending) return -1;
  if (pio < 0 || pio > MaxPio() || sm < 0 || sm > 3) {
    RaiseError(u"PIO must be 0 to " + Num(MaxPio()) + u" and the state machine 0 to 3");
    return -1;
  }
  // Machines of all PIOs share flat tables with four entries per PIO: PIO 1, machine 2 gives 6.
  // Other code gets the pair back with m / 4 and m % 4.
  return int(pio * 4 + sm);
}

// Rounds, then keeps the low 32 bits as a non-negative number: -1 becomes 4294967295.
int64_t Word32(double v) { return RoundToInt64(v) & 0xFFFFFFFFLL; }

// Leaves the machine stopped, so INIT MACHINE and CONFIGURE must be followed by a START before it
// runs by itself.
void StopAndReset(int m) {
  PioStateMachines[m].running = 0;
  ResetPioStateMachine(m);
}

void Assemble() {
  const Text usage = u"Use PIO ASSEMBLE pio, line$";
  const int pio = ParsePioNumber();
  if (pio < 0 || !ExpectComma(usage)) return;
  const Text line = EvaluateString();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (!ErrorPending) PioAssembleLine(pio, line);
}

void ProgramLine() {
  const Text usage = u"Use PIO PROGRAM LINE pio, line, instruction";
  const int pio = ParsePioNumber();
  if (pio < 0 || !ExpectComma(usage)) return;
  const int64_t line = EvaluateInteger();
  if (ErrorPending || !ExpectComma(usage)) return;
  const int64_t word = EvaluateInteger();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (!ErrorPending) PioInstructionMemory[pio][line & 31] = word & 0xFFFF;
}

void Program() {
  const int pio = ParsePioNumber();
  if (pio < 0 || !ExpectComma(u"Use PIO PROGRAM pio, array%()")) return;
  std::vector<double> values;
  const int64_t count = NumericArrayArgument(values);
  if (count < 0 || ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Eight elements of four instructions fill the 32 slots. A shorter array leaves the remaining
  // slots as they were, and further elements are ignored.
  for (int64_t i = 0; i < 8 && i < count; ++i) {
    const uint64_t packed = uint64_t(RoundToInt64(values[size_t(i)]));
    // The lowest 16 bits come first: if element 1 is 0x0004000300020001, slots 4 to 7 receive 1,
    // 2, 3 and 4.
    for (int k = 0; k < 4; ++k) PioInstructionMemory[pio][4 * i + k] = (packed >> (16 * k)) & 0xFFFF;
  }
}

void Clear() {
  const int pio = ParsePioNumber();
  if (pio < 0) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  for (int64_t& w : PioInstructionMemory[pio]) w = 0;
  // The four machines of this PIO in the flat tables, for example 4 to 7 for PIO 1. Their
  // interrupt names go too, so no handler from an earlier program stays attached.
  for (int m = pio * 4; m < pio * 4 + 4; ++m) {
    StopAndReset(m);
    PioRxInterruptSub[m].clear();
    PioTxInterruptSub[m].clear();
  }
  PioIrqFlags[pio] = 0;
}

// After a comma: 1 when an argument follows (not another comma or the end).
bool ArgumentFollows() {
  const char16_t c = PeekNextCode();
  return c != u',' && c != 0;
}

void InitMachine() {
  const Text usage =
      u"Use PIO INIT MACHINE pio, sm, clock [, pinctrl] [, execctrl] [, shiftctrl] [, start]";
  if (!MatchKeyword(std::string_view("MACHINE"))) {
    RaiseError(usage);
    return;
  }
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  const double clock = EvaluateNumber();
  if (ErrorPending) return;
  // Defaults for pinctrl, execctrl, shiftctrl and start, in argument order. An argument left blank
  // between commas keeps its default.
  int64_t values[4] = {0, 0x1F000, 0xC0000, 0};
  // With "0, 1, 2000000,,,,5" the first three passes find a comma next and skip, and the fourth
  // stores 5 as the start line. A fifth comma is left for the end-of-statement check.
  for (int i = 0; i < 4 && AcceptToken(","); ++i) {
    if (!ArgumentFollows()) continue;
    const int64_t v = EvaluateInteger();
    if (ErrorPending) return;
    // The start line wraps into the 32 instruction slots; the others are cut to 32-bit register
    // values.
    values[i] = i == 3 ? v & 31 : v & 0xFFFFFFFFLL;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Nothing is stored before this point, so a faulty statement leaves the machine's old setup and
  // running state alone.
  PioStateMachine& s = PioStateMachines[m];
  s.clockHz = clock;
  s.pinctrl = values[0];
  s.execctrl = values[1];
  s.shiftctrl = values[2];
  s.pc = values[3];
  StopAndReset(m);
}

void Configure() {
  const Text usage = u"Use PIO CONFIGURE pio, sm, clock [, start] [, ...]";
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  const double clock = EvaluateNumber();
  if (ErrorPending) return;
  int64_t p[21];
  for (int64_t& v : p) v = -1;
  for (int i = 0; i < 21 && AcceptToken(","); ++i) {
    if (!ArgumentFollows()) continue;
    SkipBlanks();
    // Two characters are enough to tell a pin name such as GP5 from a numeric expression. The
    // blanks must be skipped first, or the test would look at a space.
    const bool pin = (CurrentChar() == u'G' || CurrentChar() == u'g') &&
                     (StatementCharAt(ParsePosition + 1) == u'P' ||
                      StatementCharAt(ParsePosition + 1) == u'p');
    if (pin) {
      const int gp = ParsePinArgument();
      if (gp < 0 || ErrorPending) return;
      p[i] = gp;
    } else {
      const double v = EvaluateNumber();
      if (ErrorPending) return;
      // Rounds down, so 3.7 gives 3, and any negative value counts as not given in the tests
      // below.
      p[i] = int64_t(std::floor(v));
    }
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  int64_t pinctrl = 0;
  // The fields follow the PINCTRL register layout of the real chip. A pin group is written only
  // when its count is at least 1, so a base without a count has no effect. Side-set base 22 with
  // count 1 gives (1 << 29) | (22 << 10).
  if (p[2] >= 1) pinctrl |= ((p[2] & 7) << 29) | ((p[1] & 31) << 10);
  if (p[5] >= 1) pinctrl |= ((p[5] & 7) << 26) | ((p[4] & 31) << 5);
  if (p[7] >= 1) pinctrl |= ((p[7] & 63) << 20) | (p[6] & 31);
  // The input base has no count beside it, so 0 is already a real choice and the test is >= 0.
  if (p[8] >= 0) pinctrl |= (p[8] & 31) << 15;
  int64_t execctrl = 0x1F000;
  // The wrap changes only when both ends are given: bottom 0 and top 3 give 3 << 12. This
  // assignment replaces the whole value, so the fields that are ORed in must come after it.
  if (p[10] >= 0 && p[11] >= 0) execctrl = ((p[11] & 31) << 12) | ((p[10] & 31) << 7);
  if (p[9] >= 0) execctrl |= (p[9] & 31) << 24;
  // The >= 1 test is needed because -1, the mark for a missing argument, also has its lowest bit
  // set.
  if (p[3] >= 1 && (p[3] & 1)) execctrl |= int64_t(1) << 30;
  PioStateMachine& s = PioStateMachines[m];
  s.clockHz = clock;
  s.pinctrl = pinctrl & 0xFFFFFFFFLL;
  s.execctrl = execctrl;
  s.shiftctrl = 0xC0000;
  s.pc = p[0] >= 0 ? p[0] & 31 : 0;
  StopAndReset(m);
}

void StartStop(const Text& word) {
  const int m = ParsePioMachine(u"Use PIO " + word + u" pio, sm");
  if (m < 0) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  PioStateMachine& s = PioStateMachines[m];
  const bool start = word == u"START";
  s.running = start;
  // Timing is cleared on both START and STOP, so no leftover part of a cycle carries into the next
  // run.
  PioLastTickMs[m] = 0;
  PioCycleRemainder[m] = 0;
  const Text where = Num(m / 4) + u", " + Num(m % 4);
  // The count is zeroed only on START, so that STOP can report the instructions since then. START
  // doesn't touch pc, x or the delay here, so a stopped machine goes on from where it stood.
  if (start) {
    PioInstructionCount[m] = 0;
    Host.LogActivity(u"PIO START " + where + u" at " + Num(std::floor(s.clockHz)) +
                     u" Hz from line " + Num(double(s.pc)));
  } else {
    Host.LogActivity(u"PIO STOP " + where + u": " + Num(double(PioInstructionCount[m])) +
                     u" instructions run, stopped at line " + Num(double(s.pc)) + u", X=" +
                     Num(double(s.x)) + u", delay " + Num(double(s.delayLeft)));
  }
}

void Execute() {
  const Text usage = u"Use PIO EXECUTE pio, sm, instruction";
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  const int64_t word = EvaluateInteger();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (!ErrorPending) PioExecute(m, word & 0xFFFF);
}

// Puts one word into the TX FIFO, running the machine to make room; 0 after the message.
bool WriteWord(int m, double value, int64_t& budget) {
  // The budget is passed by reference, so all words of one statement draw on the same allowance
  // instead of each getting a fresh one.
  if (!PioRunUntilFifo(m, kPioTx, budget)) {
    RaiseError(u"PIO WRITE: the TX FIFO is full and state machine " + Num(m % 4) +
               u" isn't emptying it (a real Pico would wait for ever)");
    return false;
  }
  PioFifoAppend(m, kPioTx, Word32(value));
  return true;
}

// Sets word only when it returns true; on false the error has been raised and the caller must
// stop.
bool ReadWord(int m, int64_t& budget, int64_t& word) {
  if (!PioRunUntilFifo(m, kPioRx, budget)) {
    RaiseError(u"PIO READ: the RX FIFO is empty and state machine " + Num(m % 4) +
               u" isn't filling it (a real Pico would wait for ever)");
    return false;
  }
  word = PioFifoPop(m, kPioRx);
  return true;
}

void Write() {
  const Text usage = u"Use PIO WRITE pio, sm, count, data [, data ...]";
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  const int64_t count = EvaluateInteger();
  if (ErrorPending) return;
  int64_t written = 0, budget = kPioWaitClocks;
  // Stops at count words or when the data runs out, whichever is first; too little data is no
  // error. Data arguments beyond count fail the end-of-statement check, but the words already
  // queued stay in the FIFO.
  while (written < count && AcceptToken(",")) {
    if (IsWholeArrayArgument()) {
      std::vector<double> values;
      const int64_t n = NumericArrayArgument(values);
      if (n < 0 || ErrorPending) return;
      for (int64_t i = 0; i < n && written < count; ++i, ++written)
        if (!WriteWord(m, values[size_t(i)], budget)) return;
    } else {
      const double v = EvaluateNumber();
      if (ErrorPending || !WriteWord(m, v, budget)) return;
      ++written;
    }
  }
  ExpectEndOfStatement();
}

void Read() {
  const Text usage = u"Use PIO READ pio, sm, count, variable or array%()";
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  const int64_t count = EvaluateInteger();
  if (ErrorPending || !ExpectComma(usage)) return;
  int64_t budget = kPioWaitClocks;
  if (IsWholeArrayArgument()) {
    // The array's size is checked before any word is taken: a too-small array leaves
    // the FIFO as it was.
    ArrayTarget t;
    if (!ParseArrayTarget(t)) return;
    if (t.count < count) {
      RaiseError(t.name + u"() is too small for " + Num(double(count)) + u" values");
      return;
    }
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // If the machine stops delivering halfway, the elements already stored keep their new values.
    for (int64_t k = 0; k < count; ++k) {
      int64_t word;
      if (!ReadWord(m, budget, word)) return;
      SetFlatNumber(t, k, double(word));
      if (ErrorPending) return;
    }
    return;
  }
  // The variable and the end of the statement are checked before the word is popped, so a syntax
  // error loses no data.
  const VarRef v = ParseVariableRef();
  if (!v || ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  int64_t word;
  if (!ReadWord(m, budget, word)) return;
  AssignNumber(v, double(word));
}

void Interrupt() {
  const int m = ParsePioMachine(u"Use PIO INTERRUPT pio, sm [, rx_interrupt] [, tx_interrupt]");
  if (m < 0) return;
  // With no names at all, both interrupts are switched off.
  if (!AcceptToken(",")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    PioRxInterruptSub[m].clear();
    PioTxInterruptSub[m].clear();
    return;
  }
  // Starting from the current names lets a blank argument keep its setting: "0, 1, , txsub"
  // changes only the TX name. Both are stored together once the statement has proved valid.
  Text rx = PioRxInterruptSub[m], tx = PioTxInterruptSub[m];
  if (ArgumentFollows()) rx = ParseInterruptTarget();
  if (ErrorPending) return;
  if (AcceptToken(",") && ArgumentFollows()) tx = ParseInterruptTarget();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  PioRxInterruptSub[m] = rx;
  PioTxInterruptSub[m] = tx;
}

void Dma() {
  const Text usage = u"Use PIO DMA RX | TX pio, sm, count, array%() [, interrupt]";
  const bool rx = MatchKeyword(std::string_view("RX"));
  if (!rx && !MatchKeyword(std::string_view("TX"))) {
    RaiseError(usage);
    return;
  }
  // Transfers are finished within the DMA statement itself, so there is nothing left to switch
  // off.
  if (MatchKeyword(std::string_view("OFF"))) return;
  const int m = ParsePioMachine(usage);
  if (m < 0 || !ExpectComma(usage)) return;
  int64_t count = EvaluateInteger();
  if (ErrorPending || !ExpectComma(usage)) return;
  int64_t budget = kPioWaitClocks;
  if (rx) {
    ArrayTarget t;
    if (!ParseArrayTarget(t)) return;
    if (t.count < count) {
      RaiseError(t.name + u"() is too small for " + Num(double(count)) + u" values");
      return;
    }
    // Unlike READ, running out of budget ends the transfer without an error, and the rest of the
    // array keeps its old values.
    for (int64_t k = 0; k < count && PioRunUntilFifo(m, kPioRx, budget); ++k) {
      SetFlatNumber(t, k, double(PioFifoPop(m, kPioRx)));
      if (ErrorPending) return;
    }
  } else {
    std::vector<double> values;
    const int64_t n = NumericArrayArgument(values);
    if (n < 0 || ErrorPending) return;
    // A count larger than the array is cut to its size, so 10 words from a 4-element array sends
    // 4. RX raises an error in that case.
    count = std::min(count, n);
    for (int64_t k = 0; k < count && PioRunUntilFifo(m, kPioTx, budget); ++k)
      PioFifoAppend(m, kPioTx, Word32(values[size_t(k)]));
  }
  if (AcceptToken(",") && ArgumentFollows()) {
    const Text name = ParseInterruptTarget();
    if (!ErrorPending && !name.empty()) {
      // The name must be in place before the signal. It is raised even when the transfer ended
      // short of count.
      PioPendingSub = name;
      SignalInterrupt();
    }
  }
}

void MakeRingBuffer() {
  const Text usage = u"Use PIO MAKE RING BUFFER name, size";
  if (!MatchKeyword(std::string_view("RING")) || !MatchKeyword(std::string_view("BUFFER"))) {
    RaiseError(usage);
    return;
  }
  const Text name = ParseIdentifier();
  if (name.empty()) {
    RaiseError(usage);
    return;
  }
  if (!ExpectComma(usage)) return;
  const int64_t size = EvaluateInteger();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // A power of 2 has a single bit set: 64 & 63 is 0, while 48 & 47 is 32 and is refused. The lower
  // limit also rejects 0, which would pass the bit test.
  if (size < 8 || size > 32768 || (size & (size - 1)) != 0) {
    RaiseError(u"PIO MAKE RING BUFFER: the size must be a power of 2 from 8 to 32768 bytes");
    return;
  }
  // Each integer takes 8 bytes, and the declared number is the upper bound, not the length: 64
  // bytes gives name(7) with OPTION BASE 0 and name(8) with base 1, both 8 elements.
  DeclareVariables(u"INTEGER " + name + u"(" + Num(double(size / 8 + OptionBase - 1)) + u")", 0);
  if (ErrorPending) return;
  Host.LogActivity(u"PIO MAKE RING BUFFER " + name + u": " + Num(double(size / 8)) +
                   u" integers (" + Num(double(size)) + u" bytes)");
}

void SetBase() {
  if (!MatchKeyword(std::string_view("BASE"))) {
    RaiseError(u"Use PIO SET BASE pio, base");
    return;
  }
  // The values are evaluated and dropped, so the statement is checked for errors but changes no
  // PIO state.
  EvaluateNumber();
  if (!ErrorPending && AcceptToken(",")) EvaluateNumber();
  if (!ErrorPending) ExpectEndOfStatement();
}

} // namespace

void CmdPio(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text word = ParseIdentifier();
  if (word == u"ASSEMBLE") return Assemble();
  if (word == u"PROGRAM") {
    // LINE must be tried first; otherwise Program would read it as the start of the PIO number.
    if (MatchKeyword(std::string_view("LINE"))) return ProgramLine();
    return Program();
  }
  if (word == u"CLEAR") return Clear();
  if (word == u"INIT") return InitMachine();
  if (word == u"CONFIGURE") return Configure();
  if (word == u"START" || word == u"STOP") return StartStop(word);
  if (word == u"EXECUTE") return Execute();
  if (word == u"WRITE" || word == u"WRITEFIFO") return Write();
  if (word == u"READ" || word == u"READFIFO") return Read();
  if (word == u"INTERRUPT") return Interrupt();
  if (word == u"DMA") return Dma();
  if (word == u"MAKE") return MakeRingBuffer();
  if (word == u"SET") return SetBase();
  RaiseError(kUsage);
}

} // namespace tav
