// The PIO assembler: every instruction's encoding, the delay/side-set field, directives,
// labels and wrap addresses, and each of its messages.
#include <gtest/gtest.h>

#include "core/parse_state.h"
#include "hardware/pio/pio.h"
#include "hardware/pio/pio_assembler.h"

using namespace tav;

namespace {

// One source line with the side-set settings in force and the 16-bit word it must give.
struct Encoding {
  int sideSetCount, sideSetOpt;
  const char16_t* line;
  int64_t word;
};

// The assembler keeps its progress and the side-set settings in globals, so each test starts with
// them cleared and no error pending.
class PioAssembler : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    PioAssembling = 0;
    PioOrigin = 0;
    PioSideSetCount = PioSideSetOpt = 0;
  }
  void TearDown() override { ClearError(); }
  // Assembles a whole program into block 0; the message raised, "" when none.
  static Text Program(std::initializer_list<const char16_t*> lines) {
    // Stops at the first line that raises an error, so the message returned belongs to that line.
    // The text is copied before the error is cleared.
    ClearError();
    for (const char16_t* line : lines) {
      PioAssembleLine(0, line);
      if (ErrorPending) break;
    }
    Text message = ErrorPending ? ErrorMessage : Text();
    ClearError();
    return message;
  }
};

// The top three bits hold the instruction, the next five the delay and side-set, the low eight the
// operands. So "set pins, 1 [31]" is 0xE001 + (31 << 8) = 0xFF01. A bit count of 32 is stored as 0
// in its five bits, and nop is "mov y, y".
TEST_F(PioAssembler, EveryInstructionEncodesAsTheChipReadsIt) {
  // Label names are in lower case, with the address each stands for: "jmp x-- two" is 0x0040 plus
  // 2.
  const PioLabels labels = {{u"loop", 0}, {u"two", 2}};
  const Encoding cases[] = {
      {0, 0, u"nop", 0xA042},
      {0, 0, u"jmp loop", 0x0000},
      {0, 0, u"jmp x-- loop", 0x0040},
      {0, 0, u"jmp x-- two", 0x0042},
      {0, 0, u"jmp !x 5", 0x0025},
      {0, 0, u"jmp !y, 0x1f", 0x007F},
      {0, 0, u"jmp y-- 1", 0x0081},
      {0, 0, u"jmp x!=y 1", 0x00A1},
      {0, 0, u"jmp pin two", 0x00C2},
      {0, 0, u"jmp !osre two", 0x00E2},
      {0, 0, u"wait 1 gpio 5", 0x2085},
      {0, 0, u"wait 0 pin 3", 0x2023},
      {0, 0, u"wait 1 irq 2 rel", 0x20D2},
      {0, 0, u"in pins, 8", 0x4008},
      {0, 0, u"in osr, 32", 0x40E0},
      {0, 0, u"in isr, 0b101", 0x40C5},
      {0, 0, u"out pc, 5", 0x60A5},
      {0, 0, u"out exec, 16", 0x60F0},
      {0, 0, u"out pindirs, 1", 0x6081},
      {0, 0, u"out null, 32", 0x6060},
      {0, 0, u"set pindirs, 1", 0xE081},
      {0, 0, u"set y, 0x10", 0xE050},
      {0, 0, u"set pc, 1", 0xE0A1},
      {0, 0, u"push", 0x8020},
      {0, 0, u"push iffull noblock", 0x8040},
      {0, 0, u"pull block", 0x80A0},
      {0, 0, u"pull ifempty", 0x80E0},
      {0, 0, u"pull noblock", 0x8080},
      {0, 0, u"mov isr, ::osr", 0xA0D7},
      {0, 0, u"mov x, ~y", 0xA02A},
      {0, 0, u"mov x, ~ y", 0xA02A},
      {0, 0, u"mov y, !status", 0xA04D},
      {0, 0, u"mov exec, x", 0xA081},
      {0, 0, u"mov pc, null", 0xA0A3},
      {0, 0, u"mov pins, isr", 0xA006},
      {0, 0, u"irq 3", 0xC003},
      {0, 0, u"irq set 1 rel", 0xC011},
      {0, 0, u"irq nowait 9", 0xC001},
      {0, 0, u"irq wait 0 rel", 0xC030},
      {0, 0, u"irq clear 7", 0xC047},
      {0, 0, u"set pins, 1 [31]", 0xFF01},
      {1, 1, u"nop side 1", 0xB842},
      {1, 1, u"nop [7]", 0xA742},
      {1, 0, u"set pins, 1 side 1 [3]", 0xF301},
      {2, 0, u"jmp loop side 2", 0x1000},
      {5, 0, u"nop side 0x1f", 0xBF42},
  };
  for (const Encoding& c : cases) {
    // Side-set takes the upper bits of the five-bit field and leaves the rest to the delay. With
    // one optional bit, "side 1" sets an enable bit and the value bit, 0x1800, so nop becomes
    // 0xB842; three bits remain for a delay of up to 7.
    PioSideSetCount = c.sideSetCount;
    PioSideSetOpt = c.sideSetOpt;
    ClearError();
    EXPECT_EQ(PioAssembleInstruction(c.line, labels), c.word) << Text(c.line).size();
    EXPECT_FALSE(ErrorPending) << ErrorMessage.size();
  }
}

// Names appear in the messages in lower case, whatever the source used. The last three cases of
// all fail on order: code, or a directive, outside a .program.
TEST_F(PioAssembler, EachMistakeGetsItsMessage) {
  const struct {
    int sideSetCount, sideSetOpt;
    const char16_t* line;
    const char16_t* message;
  } cases[] = {
      {0, 0, u"jmp z-- loop", u"PIO ASSEMBLE: jmp condition z-- not known"},
      {0, 0, u"jmp Nowhere", u"PIO ASSEMBLE: label nowhere not found"},
      {0, 0, u"wait 1 pins 3", u"PIO ASSEMBLE: wait needs gpio, pin or irq"},
      {0, 0, u"in exec, 1", u"PIO ASSEMBLE: in can't use exec"},
      {0, 0, u"set osr, 1", u"PIO ASSEMBLE: set can't use osr"},
      {0, 0, u"out x, many", u"PIO ASSEMBLE: out needs a number after x"},
      {0, 0, u"mov null, x", u"PIO ASSEMBLE: mov can't write to null"},
      {0, 0, u"mov x, exec", u"PIO ASSEMBLE: mov can't read exec"},
      {0, 0, u"irq wait", u"PIO ASSEMBLE: irq needs a number"},
      {0, 0, u"Halt", u"PIO ASSEMBLE: halt is not a PIO instruction"},
      {1, 1, u"nop [8]", u"PIO ASSEMBLE: delay 8 is too big (7 at most here)"},
      {1, 0, u"nop", u"PIO ASSEMBLE: every instruction needs side (or use .side_set n opt)"},
      {0, 0, u"nop side 1", u"PIO ASSEMBLE: side needs .side_set first"},
      {0, 0, u"[3]", u"PIO ASSEMBLE: a delay or side-set needs an instruction"},
      {0, 0, u"nop [3", u"PIO ASSEMBLE: delay needs ]"},
  };
  for (const auto& c : cases) {
    PioSideSetCount = c.sideSetCount;
    PioSideSetOpt = c.sideSetOpt;
    ClearError();
    // The label list is empty, so any jump to a name fails. A word is never negative, which keeps
    // -1 free to mean failure.
    EXPECT_EQ(PioAssembleInstruction(c.line, {}), -1);
    EXPECT_EQ(ErrorMessage, c.message);
  }
  EXPECT_EQ(Program({u"nop"}), u"PIO ASSEMBLE: start with .program name");
  EXPECT_EQ(Program({u".wrap"}), u"PIO ASSEMBLE: start with .program name");
  EXPECT_EQ(Program({u".end"}), u"PIO ASSEMBLE: .end program without .program");
}

TEST_F(PioAssembler, ProgramsLandAtTheirOriginAndMustFit) {
  // Exactly as many instructions as a PIO block holds.
  std::vector<const char16_t*> nops(32, u"nop");
  ClearError();
  PioAssembleLine(0, u".program full");
  PioAssembleLine(0, u".line 0");
  for (auto* n : nops) PioAssembleLine(0, n);
  PioAssembleLine(0, u".end");
  EXPECT_FALSE(ErrorPending);
  // The next line is one past the last address, and without a .wrap the wrap falls on the last
  // instruction.
  EXPECT_EQ(PioNextLine, 32);
  EXPECT_EQ(PioWrap, 31);
  // A marker to detect a partial store. The same 32 instructions from address 1 would need address
  // 32, and the program must be refused before any word is written.
  PioInstructionMemory[0][1] = 0x1234;
  PioAssembleLine(0, u".program full");
  PioAssembleLine(0, u".origin 1");
  for (auto* n : nops) PioAssembleLine(0, n);
  PioAssembleLine(0, u".end");
  EXPECT_EQ(ErrorMessage, u"PIO ASSEMBLE: the program doesn't fit in the 32 instructions");
  EXPECT_EQ(PioInstructionMemory[0][1], 0x1234); // nothing stored
  // Directive numbers use the language's conversion: $10 is 16, 0x10 is 0.
  EXPECT_EQ(Program({u".program a", u".origin $10", u"LOOP:", u"jmp loop", u".end"}), u"");
  // The label stands at address 16, so the jump holds 0x10. It also shows that LOOP and loop are
  // the same label.
  EXPECT_EQ(PioInstructionMemory[0][16], 0x0010);
  EXPECT_EQ(Program({u".program a", u".origin 0x10", u".wrap_target", u"set x, 1", u"jmp 0", u".end"}), u"");
  // As the origin reads as 0, the wrap target is 0 and the jump lands at address 1.
  EXPECT_EQ(PioWrapTarget, 0);
  EXPECT_EQ(PioInstructionMemory[0][1], 0x0000);
  // .side_set applies to the program that follows it and ends with the next .program.
  EXPECT_EQ(Program({u".program b", u".side_set 2", u"nop side 3", u".end"}), u"");
  // Two side-set bits without opt: 3 << 11 is 0x1800, added to 0xA042.
  EXPECT_EQ(PioInstructionMemory[0][0], 0xB842);
  // If the setting had carried over, this nop would be refused for its missing side.
  EXPECT_EQ(Program({u".program c", u"nop", u".end"}), u"");
  EXPECT_EQ(PioInstructionMemory[0][0], 0xA042);
}

} // namespace
