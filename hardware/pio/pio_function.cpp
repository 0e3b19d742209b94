// PIO( ): the three configuration words built from named fields, the FIFO status and
// levels of a block, and the addresses the last assembled program left.
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/hardware.h"
#include "hardware/pio/pio.h"
#include "hardware/pio/pio_assembler.h"
#include "interpreter/expression.h"

namespace tav {

namespace {

// One field argument: omitted (0), a GP pin, or a number used as it is.
int64_t PioPinArgument() {
  const char16_t c = PeekNextCode();
  // The comma or parenthesis stays unread for FieldArguments or the closing check in FuncPio.
  if (c == u',' || c == u')' || c == 0) return 0;
  const char16_t next = StatementCharAt(ParsePosition + 1);
  if ((c == u'G' || c == u'g') && (next == u'P' || next == u'p')) return ParsePinArgument();
  return EvaluateInteger();
}

// Up to count field arguments, the first directly after the word.
void FieldArguments(int64_t* a, int count) {
  // All fields are zeroed first because the loop stops at the first missing comma, while the
  // caller packs all of them.
  for (int i = 0; i < count; ++i) a[i] = 0;
  for (int i = 0; i < count && !ErrorPending; ++i) {
    if (i > 0 && !AcceptToken(",")) break;
    a[i] = PioPinArgument();
  }
}

} // namespace

void FuncPio(Value& result) {
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  Text word;
  if (AcceptToken(".")) word = u"." + ParseIdentifier();
  else word = ParseIdentifier();
  // Eight is the longest field list, that of SHIFTCTRL.
  int64_t a[8];
  double value = 0;
  bool set = true;
  if (word == u"PINCTRL") {
    FieldArguments(a, 7);
    // Arguments run from the top bits down: side-set, SET and OUT counts, then IN, side-set, SET
    // and OUT bases. "PINCTRL 1,,,,2" gives (1 << 29) | (2 << 10) = 0x20000800.
    value = double(((a[0] & 7) << 29) | ((a[1] & 7) << 26) | ((a[2] & 63) << 20) |
                   ((a[3] & 31) << 15) | ((a[4] & 31) << 10) | ((a[5] & 31) << 5) | (a[6] & 31));
  } else if (word == u"EXECCTRL") {
    FieldArguments(a, 5);
    // Arguments are the JMP pin, wrap target, wrap, bit 29 and the side-set enable. The target
    // comes before the wrap here but sits below it in the word.
    value = double(((a[4] & 1) << 30) | ((a[3] & 1) << 29) | ((a[0] & 31) << 24) |
                   ((a[2] & 31) << 12) | ((a[1] & 31) << 7));
  } else if (word == u"SHIFTCTRL") {
    FieldArguments(a, 8);
    // Arguments start with the push and pull thresholds, then autopush and autopull. A threshold
    // of 32 is masked to 0, which the machines read as 32.
    value = double(((a[7] & 1) << 31) | ((a[6] & 1) << 30) | ((a[1] & 31) << 25) |
                   ((a[0] & 31) << 20) | ((a[5] & 1) << 19) | ((a[4] & 1) << 18) |
                   ((a[3] & 1) << 17) | ((a[2] & 1) << 16));
  } else if (word == u"FSTAT" || word == u"FLEVEL" || word == u"FDEBUG") {
    const int pio = ParsePioNumber();
    if (pio < 0) return;
    int64_t bits = 0;
    if (word == u"FSTAT") {
      // One bit per machine in each group: RX full from bit 0, RX empty from 8, TX full from 16,
      // TX empty from 24.
      for (int s = 0; s < 4; ++s) {
        const int m = pio * 4 + s;
        bits |= int64_t(PioFifoFull(m, kPioRx)) << s;
        bits |= int64_t(PioFifoEmpty(m, kPioRx)) << (8 + s);
        bits |= int64_t(PioFifoFull(m, kPioTx)) << (16 + s);
        bits |= int64_t(PioFifoEmpty(m, kPioTx)) << (24 + s);
      }
    } else if (word == u"FLEVEL" && AcceptToken(",")) {
      // The machine number wraps into 0 to 3, so the index stays within the block.
      const int64_t sm = EvaluateInteger() & 3;
      if (ErrorPending) return;
      if (!AcceptToken(",")) {
        RaiseError(u"Use PIO(FLEVEL pio, sm, dir)");
        return;
      }
      const PioStateMachine& s = PioStateMachines[pio * 4 + sm];
      bool rx;
      if (MatchKeyword(std::string_view("RX"))) rx = true;
      else if (MatchKeyword(std::string_view("TX"))) rx = false;
      else rx = EvaluateNumber() != 0;
      if (ErrorPending) return;
      bits = rx ? s.rxLevel : s.txLevel;
    } else if (word == u"FLEVEL") {
      for (int s = 0; s < 4; ++s) {
        const PioStateMachine& sm = PioStateMachines[pio * 4 + s];
        // Each machine has a byte, TX level in the low half and RX in the high. Machine 1 with TX
        // 3 and RX 2 adds 0x2300.
        bits |= ((sm.txLevel & 15) << (8 * s)) | ((sm.rxLevel & 15) << (8 * s + 4));
      }
    }
    value = double(bits);
  } else if (word == u".WRAP") {
    value = double(MatchKeyword(std::string_view("TARGET")) ? PioWrapTarget : PioWrap);
  } else if (word == u".LINE" || word == u"NEXT") {
    // The result is ignored because the word LINE is optional here.
    MatchKeyword(std::string_view("LINE"));
    value = double(PioNextLine);
  } else {
    set = false;
    RaiseError(u"Use PIO(PINCTRL | EXECCTRL | SHIFTCTRL ... ), PIO(FSTAT | FLEVEL | FDEBUG pio) "
               u"or PIO(.WRAP [TARGET])");
  }
  if (ErrorPending || !set) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  // Reached only without an error, so result is left untouched on failure. A double holds these
  // 32-bit words exactly.
  InitValue(result, value);
}

} // namespace tav
