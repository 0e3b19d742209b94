// The PIO assembler: directives, labels, the two passes of .end and the encoding of
// each instruction line.
#include "hardware/pio/pio_assembler.h"

#include <cstdio>

#include "core/console_state.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "hardware/pio/pio.h"
#include "language/builtin_library.h"

namespace tav {

namespace {

// Turns PIO source text into 16-bit instruction words and stores them in the chosen block's
// instruction memory. PioAssembleLine takes one line per call: it acts on most directives at once
// but only collects instruction and .wrap lines, so no word is encoded before .end.
// PioAssembleProgram then walks the collected lines twice, first to give labels and wrap points
// their addresses, then to encode each line with PioAssembleInstruction. Target block, origin and
// side-set layout live in the header's shared variables, so the lines of one program must arrive
// in order, from .program to .end.
Text Trimmed(std::u16string_view text) { return Text(TrimSpaces(text)); }

Text Ascii(const char* text) {
  Text t;
  for (const char* p = text; *p; ++p) t += char16_t(*p);
  return t;
}

Text Decimal(int64_t n) { return Ascii(std::to_string(n).c_str()); }

// Raising an error does not leave the calling function, so callers return right after it.
void Fail(std::u16string_view what) { RaiseError(u"PIO ASSEMBLE: " + Text(what)); }

std::vector<Text> Words(std::u16string_view text) {
  std::vector<Text> words;
  Text word;
  for (char16_t c : text) {
    if (c == u' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so clear() is what makes the next word start
      // empty.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Directive numbers: decimal, "$" hexadecimal, "%" binary, and the "&H" forms of VAL.
int64_t DirectiveNumber(std::u16string_view text) {
  // "$1F" becomes "&H1F" and "%101" becomes "&B101" before ValOfText reads them.
  if (!text.empty() && (text[0] == u'$' || text[0] == u'%'))
    return int64_t(ValOfText(Text(text[0] == u'$' ? u"&H" : u"&B") + Text(text.substr(1))));
  return int64_t(ValOfText(text));
}

// The text before the first ":" is a label when it holds no blank: removes it and
// returns it (empty when the line has none).
Text CutLabel(Text& line) {
  // The test for a blank keeps "mov x, ::y" whole: its first colon belongs to the bit-reverse
  // prefix and has blanks before it.
  const size_t colon = line.find(u':');
  if (colon == Text::npos || line.substr(0, colon).find(u' ') != Text::npos) return {};
  Text label = line.substr(0, colon);
  line = Trimmed(std::u16string_view(line).substr(colon + 1));
  return label;
}

// The position in the list is the encoding: callers shift the result straight into the instruction
// word, so the order of names must not change. An empty name holds the place of a code that has no
// word, and it also matches a missing operand.
int IndexOf(const Text& word, std::initializer_list<const char16_t*> names) {
  int i = 0;
  for (const char16_t* name : names) {
    if (word == name) return i;
    ++i;
  }
  return -1;
}

} // namespace

int64_t PioNumber(std::u16string_view text, int& ok) {
  const Text t = LowerText(text);
  ok = 0;
  // Reads digits until the first character that is no digit in this base, so "0b102" gives 2. At
  // least one digit is needed: a bare "0x" leaves ok at 0.
  auto digits = [&](size_t from, int base) -> int64_t {
    uint64_t n = 0;
    size_t i = from;
    for (; i < t.size(); ++i) {
      const char16_t c = t[i];
      int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : 99;
      if (d >= base) break;
      n = n * uint64_t(base) + uint64_t(d);
    }
    ok = i > from;
    return ok ? int64_t(n) : 0;
  };
  // The prefixes are tested before plain decimals because "0x1f" also starts with a decimal digit
  // and would otherwise be read as one.
  if (t.rfind(u"0x", 0) == 0) return digits(2, 16);
  if (t.rfind(u"0b", 0) == 0) return digits(2, 2);
  if (!t.empty() && t[0] >= u'0' && t[0] <= u'9') {
    ok = 1;
    return int64_t(LeadingDecimalNumber(t));
  }
  return 0;
}

int64_t PioAssembleInstruction(std::u16string_view source, const PioLabels& labels) {
  Text line = LowerText(TrimSpaces(source));
  int64_t delay = 0;
  bool hasDelayOrSide = false;
  // The delay is cut out first, so "[2]" may stand before or after the side-set.
  const size_t open = line.find(u'[');
  if (open != Text::npos) {
    const size_t close = line.find(u']', open);
    if (close == Text::npos) {
      Fail(u"delay needs ]");
      return -1;
    }
    int ok;
    delay = PioNumber(TrimSpaces(std::u16string_view(line).substr(open + 1, close - open - 1)), ok);
    line = Trimmed(line.substr(0, open) + line.substr(close + 1));
    hasDelayOrSide = true;
  }
  bool hasSide = false;
  int64_t side = 0;
  {
    // The added blanks let "side" match at either end of the line, yet only as a whole word.
    const Text padded = u" " + line + u" ";
    const size_t at = padded.find(u" side ");
    if (at != Text::npos) {
      hasSide = hasDelayOrSide = true;
      size_t from = at + 6;
      while (from < padded.size() && padded[from] == u' ') ++from;
      size_t to = from;
      while (to < padded.size() && padded[to] != u' ') ++to;
      int ok;
      side = PioNumber(std::u16string_view(padded).substr(from, to - from), ok);
      line = Trimmed(padded.substr(0, at) + u" " + padded.substr(to));
    }
  }
  // With commas as blanks, "out pins,8" and "out pins, 8" split into the same words.
  for (char16_t& c : line)
    if (c == u',') c = u' ';
  const std::vector<Text> words = Words(line);
  if (words.empty()) {
    if (hasDelayOrSide) Fail(u"a delay or side-set needs an instruction");
    return -1;
  }
  const Text& mnemonic = words[0];
  // Operands start at o[1]. Missing ones stay empty, so the branches below can read them without
  // checking how many words there are.
  Text o[9];
  for (size_t i = 1; i < words.size() && i <= 8; ++i) o[i] = words[i];

  auto number = [&](const Text& text, int& ok) { return PioNumber(text, ok); };
  int64_t word = 0;
  if (mnemonic == u"nop") {
    // The same word as "mov y, y": 0xA000, destination 2 in bits 7 to 5 and source 2.
    word = 0xA042;
  } else if (mnemonic == u"jmp") {
    int64_t condition = 0;
    Text target = o[1];
    // Three words mean a condition and a target; otherwise o[1] is the target and condition 0
    // always jumps. "jmp x-- loop" with loop at 3 gives (2 << 5) | 3 = 0x43.
    if (words.size() == 3) {
      const int c = IndexOf(o[1], {u"", u"!x", u"x--", u"!y", u"y--", u"x!=y", u"pin", u"!osre"});
      if (c < 1) {
        Fail(u"jmp condition " + o[1] + u" not known");
        return -1;
      }
      condition = c;
      target = o[2];
    }
    int ok;
    int64_t address = number(target, ok);
    if (!ok) {
      // The whole line was lowered above and PioAssembleProgram stores labels in lower case, so
      // labels match whatever their case.
      const auto it = labels.find(target);
      if (it == labels.end()) {
        Fail(u"label " + target + u" not found");
        return -1;
      }
      address = it->second;
    }
    word = (condition << 5) | (address & 31);
  } else if (mnemonic == u"wait") {
    int ok;
    word = 0x2000;
    if (number(o[1], ok) & 1) word |= 0x80;
    const int source = IndexOf(o[2], {u"gpio", u"pin", u"irq"});
    if (source < 0) {
      Fail(u"wait needs gpio, pin or irq");
      return -1;
    }
    word |= int64_t(source) << 5;
    word |= number(o[3], ok) & 31;
    if (o[4] == u"rel") word |= 0x10;
  } else if (mnemonic == u"in" || mnemonic == u"out" || mnemonic == u"set") {
    word = mnemonic == u"in" ? 0x4000 : mnemonic == u"out" ? 0x6000 : 0xE000;
    // Code 7 is not in the list because its name depends on the instruction: osr for IN, exec for
    // OUT.
    int d = IndexOf(o[1], {u"pins", u"x", u"y", u"null", u"pindirs", u"pc", u"isr"});
    if (d < 0 && ((mnemonic == u"in" && o[1] == u"osr") || (mnemonic == u"out" && o[1] == u"exec"))) d = 7;
    if (d < 0) {
      Fail(mnemonic + u" can't use " + o[1]);
      return -1;
    }
    int ok;
    const int64_t count = number(o[2], ok);
    if (!ok) {
      Fail(mnemonic + u" needs a number after " + o[1]);
      return -1;
    }
    // A count of 32 is stored as 0, which the machines' BitCount turns back into 32. For SET these
    // five bits are the value itself.
    word |= (int64_t(d) << 5) | (count & 31);
  } else if (mnemonic == u"push" || mnemonic == u"pull") {
    // Blocking is the default: bit 5 is set here and only "noblock" clears it.
    word = (mnemonic == u"push" ? 0x8000 : 0x8080) | 0x20;
    for (int i = 1; i <= 3; ++i) {
      if (o[i] == u"iffull" || o[i] == u"ifempty") word |= 0x40;
      if (o[i] == u"noblock") word &= ~int64_t(0x20);
    }
  } else if (mnemonic == u"mov") {
    const int d = IndexOf(o[1], {u"pins", u"x", u"y", u"", u"exec", u"pc", u"isr", u"osr"});
    if (d < 0 || d == 3) {
      Fail(u"mov can't write to " + o[1]);
      return -1;
    }
    Text source = o[2];
    int64_t operation = 0;
    size_t prefix = 0;
    if (!source.empty() && (source[0] == u'!' || source[0] == u'~')) {
      operation = 0x08;
      prefix = 1;
    } else if (source.rfind(u"::", 0) == 0) {
      operation = 0x10;
      prefix = 2;
    }
    source = source.substr(prefix);
    // The prefix may stand apart from its register: "mov x, ! y" has "!" in o[2] and the register
    // in o[3].
    if (prefix && source.empty()) source = o[3];
    const int s = IndexOf(source, {u"pins", u"x", u"y", u"null", u"", u"status", u"isr", u"osr"});
    if (s < 0 || s == 4) {
      Fail(u"mov can't read " + source);
      return -1;
    }
    // "mov x, !y" gives 0xA000 | 0x20 | 0x08 | 2 = 0xA02A.
    word = 0xA000 | (int64_t(d) << 5) | operation | s;
  } else if (mnemonic == u"irq") {
    word = 0xC000;
    int at = 1;
    const int mode = IndexOf(o[1], {u"set", u"nowait", u"wait", u"clear"});
    // A mode word moves the flag number one operand on. "set" and "nowait" add no bit, since
    // setting the flag without waiting is the plain form.
    if (mode >= 0) {
      at = 2;
      if (mode == 2) word |= 0x20;
      if (mode == 3) word |= 0x40;
    }
    int ok;
    const int64_t n = number(o[at], ok);
    if (!ok) {
      Fail(u"irq needs a number");
      return -1;
    }
    word |= n & 7;
    if (o[at + 1] == u"rel") word |= 0x10;
  } else {
    Fail(mnemonic + u" is not a PIO instruction");
    return -1;
  }

  const int64_t c = PioSideSetCount, opt = PioSideSetOpt;
  // Side-set bits, the opt enable bit and the delay share five bits, and d is what remains for the
  // delay. The machines split the field by the side-set count in PINCTRL, so that count must
  // include the opt bit.
  const int64_t d = std::max<int64_t>(0, 5 - c - opt);
  const int64_t limit = int64_t(1) << d;
  if (delay >= limit || delay < 0) {
    Fail(u"delay " + Decimal(delay) + u" is too big (" + Decimal(limit - 1) + u" at most here)");
    return -1;
  }
  int64_t field = delay;
  if (!hasSide) {
    // Without an enable bit the side-set pins are written on every instruction, so leaving out
    // "side" would drive them to 0.
    if (c >= 1 && opt == 0) {
      Fail(u"every instruction needs side (or use .side_set n opt)");
      return -1;
    }
  } else {
    if (c == 0) {
      Fail(u"side needs .side_set first");
      return -1;
    }
    // With ".side_set 1 opt", "side 1 [2]" has d = 3: 2 | (1 << 3) | 0x10 = 0x1A, which lands in
    // bits 12 to 8 as 0x1A00.
    field = delay | ((side & ((int64_t(1) << c) - 1)) << d);
    if (opt) field |= 0x10;
  }
  return word | ((field & 31) << 8);
}

void PioAssembleProgram(int list) {
  const int64_t first = PioOrigin;
  int64_t address = first;
  PioWrapTarget = first;
  int64_t wrap = -1;
  PioLabels labels;
  for (const Text& source : PioSourceLines) {
    Text line = source;
    const Text label = CutLabel(line);
    // A label alone on its line takes no address of its own and names the next instruction.
    if (!label.empty()) labels[LowerText(label)] = address;
    const Text lower = LowerText(line);
    if (lower == u".wrap target")
      PioWrapTarget = address;
    else if (lower == u".wrap")
      wrap = address - 1;
    else if (!line.empty())
      ++address;
  }
  // address is one past the last instruction, so 32 still fits. The origin counts too: three
  // instructions from 30 end at 33 and are refused.
  if (address > 32) {
    Fail(u"the program doesn't fit in the 32 instructions");
    return;
  }
  // Without .wrap the program wraps after its last instruction.
  PioWrap = wrap >= 0 ? wrap : address - 1;
  if (list) Host.FlushConsoleOutput();
  address = first;
  for (const Text& source : PioSourceLines) {
    Text line = source;
    CutLabel(line);
    if (line.empty() || line[0] == u'.') continue;
    const int64_t word = PioAssembleInstruction(line, labels);
    if (word < 0) {
      // Words stored before the failing line stay in instruction memory, and PioNextLine keeps its
      // earlier value.
      if (ErrorPending) return;
      continue;
    }
    PioInstructionMemory[PioAssemblyPio][address] = word;
    if (list) {
      // The prefix takes ten characters and a terminator: the address is at most 31 and the word
      // fits in four hex digits.
      char b[16];
      std::snprintf(b, sizeof b, "%02d: %04X  ", int(address), unsigned(word));
      Host.ConsoleWriteNow(Ascii(b) + line);
    }
    ++address;
  }
  PioNextLine = address;
  Host.LogActivity(u"PIO ASSEMBLE: " + Decimal(address - first) + u" instructions into PIO" +
                   Decimal(PioAssemblyPio) + u" from line " + Decimal(first));
}

void PioAssembleLine(int block, std::u16string_view source) {
  Text line(source);
  if (const size_t at = line.find(u';'); at != Text::npos) line.resize(at);
  if (const size_t at = line.find(u"//"); at != Text::npos) line.resize(at);
  for (char16_t& c : line)
    if (c == u'\t') c = u' ';
  line = Trimmed(line);
  if (line.empty()) return;
  if (line[0] != u'.') {
    if (!PioAssembling) {
      Fail(u"start with .program name");
      return;
    }
    PioSourceLines.push_back(line);
    return;
  }
  const std::vector<Text> words = Words(line);
  const Text directive = LowerText(words[0]);
  const Text rest = LowerText(line.substr(words[0].size()));
  if (directive == u".program") {
    // PioOrigin is not reset here, so .line may come before .program, and an earlier origin holds
    // until .line, .origin or ResetPio changes it.
    PioSourceLines.clear();
    PioAssembling = 1;
    PioAssemblyPio = block;
    PioSideSetCount = 0;
    PioSideSetOpt = 0;
  } else if (directive == u".line" || directive == u".origin") {
    PioOrigin = (words.size() > 1 ? DirectiveNumber(words[1]) : 0) & 31;
  } else if (directive == u".side_set") {
    // Encoding waits for .end, so the last .side_set applies to the whole program, including lines
    // above it.
    PioSideSetCount = words.size() > 1 ? DirectiveNumber(words[1]) : 0;
    PioSideSetOpt = rest.find(u"opt") != Text::npos;
  } else if (directive == u".wrap") {
    if (!PioAssembling) {
      Fail(u"start with .program name");
      return;
    }
    // Kept among the instructions because its address is known only when the first pass counts
    // them.
    PioSourceLines.push_back(line);
  } else if (directive == u".end") {
    if (!PioAssembling) {
      Fail(u".end program without .program");
      return;
    }
    // Cleared before assembling, so a program that fails is closed as well and needs a new
    // .program.
    PioAssembling = 0;
    PioAssembleProgram(rest.find(u"list") != Text::npos);
  }
}

} // namespace tav
