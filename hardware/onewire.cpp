// The 1-Wire bus with one simulated DS18B20 on every pin: the raw ONEWIRE statement
// (ROM and function commands, byte or bit at a time, SEARCH ROM), TEMPR START and
// TEMPR( ), and the DS18B20 Temperature window (12) that sets what the sensor measures.
#include <algorithm>
#include <deque>

#include "core/clock.h"
#include "core/host.h"
#include "core/ids.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "hardware/buses.h"
#include "hardware/hardware.h"
#include "interpreter/calls.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "language/number_format.h"
#include "platform/ui/ui.h"

namespace tav {

namespace {

const char16_t* const kUsage = u"Use ONEWIRE RESET pin, ONEWIRE WRITE pin, flag, length, data ... "
                               u"or ONEWIRE READ pin, flag, length, var ...";

// The bus as the sensor sees it (one state for all pins).
struct OnewireBus {
  // Zero means the next byte is a ROM command, one means it is a function command. Only a fresh
  // OnewireBus sets it back to zero, so a program has to reset the bus before it can address the
  // sensor again.
  int RomPhaseDone = 0;
  int SkipCount = 0;
  std::deque<uint8_t> Bytes; // what the sensor will send, oldest first
  // The byte being shifted out by bit reads, lowest bit first; zero bits left makes the next bit
  // read fetch another byte from the queue.
  int ReadByte = 0, ReadBitsLeft = 0;
  int WriteByte = 0, WriteBits = 0;
  // SearchPhase 0 expects a read of the ROM bit, 1 a read of its complement, and 2 a write of the
  // chosen direction.
  int Searching = 0, SearchBitIndex = 0, SearchPhase = 0, SearchLost = 0;
};
OnewireBus Bus;

// The first seven ROM bytes. The eighth is their CRC, computed wherever the ROM is used, so a
// change here needs no second edit.
const uint8_t kRomBytes[7] = {0x28, 'T', 'A', 'V', 'R', 'I', 0};

Text Hex(int value) { return HexDigits(value, 1); }

// The CRC is queued behind the data, so callers pass the bare bytes: seven ROM bytes become eight
// to read.
void QueueBytes(const uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) Bus.Bytes.push_back(bytes[i]);
  Bus.Bytes.push_back(uint8_t(DallasCrc8(bytes, count)));
}

// Defined for its side effect: the initializer runs at start-up and hands ResetOnewire to code
// that calls it through the hook.
const bool kHookSet = [] {
  HardwareHooks.ResetOnewire = ResetOnewire;
  return true;
}();


int TemprTimeout(int precision) {
  static const int kTimeouts[4] = {100, 200, 400, 800};
  return kTimeouts[std::clamp(precision, 0, 3)];
}

} // namespace

// Bits enter lowest first into a register that starts at zero, with 0x8C folded in whenever the
// outgoing bit differs from the data bit. The single byte 0x01 gives 0x5E; a count of zero gives
// 0.
int DallasCrc8(const uint8_t* bytes, int count) {
  int crc = 0;
  for (int i = 0; i < count; ++i) {
    int b = bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      const int mix = (crc ^ b) & 1;
      crc >>= 1;
      if (mix) crc ^= 0x8C;
      b >>= 1;
    }
  }
  return crc;
}

// Bit n counts from the lowest bit of the first byte. The family byte 0x28 has bits 3 and 5 set,
// so n = 3 gives 1 and n = 4 gives 0; n = 56 is the first bit of the CRC.
int Ds18b20RomBit(int n) {
  uint8_t rom[8];
  std::copy(kRomBytes, kRomBytes + 7, rom);
  rom[7] = uint8_t(DallasCrc8(rom, 7));
  return (rom[(n / 8) & 7] >> (n % 8)) & 1;
}

// Drops queued replies, half-written bytes and a running search. The scratchpad is kept on
// purpose, because a program resets the bus between the conversion (0x44) and reading the result
// (0xBE).
void OnewireBusReset(int pin) {
  Bus = OnewireBus();
  MmOnewire = Ds18b20NoSensor ? 0 : 1;
  ClaimPin(pin, u"ONEWIRE");
}

void ResetOnewire() {
  Bus = OnewireBus();
  // 0x550 is 1360 sixteenths, or 85 degrees, the sensor's power-on reading, seen until a
  // conversion replaces it.
  Ds18b20Scratchpad = 0x550;
}

void OnewireWriteByte(int b) {
  b &= 0xFF;
  // This test must come before the command decoding, or an address or data byte such as 0x44 would
  // be taken for a command.
  if (Bus.SkipCount > 0) {
    --Bus.SkipCount;
    return;
  }
  if (!Bus.RomPhaseDone) {
    switch (b) {
    case 0xCC: break;
    case 0x55: Bus.SkipCount = 8; break;
    case 0xF0:
    case 0xEC:
      Bus.SearchLost = b == 0xEC && Ds18b20Scratchpad < 0x550 ? 1 : 0;
      Bus.Searching = 1;
      Bus.SearchBitIndex = 0;
      Bus.SearchPhase = 0;
      Host.LogActivity(u"ONEWIRE: SEARCH ROM started");
      return; // the ROM phase stays open until the search ends
    case 0x33: QueueBytes(kRomBytes, 7); break;
    default: Host.LogActivity(u"ONEWIRE: ROM command &H" + Hex(b) + u" is not simulated"); break;
    }
    // Unknown ROM commands end up here too: they are logged, and the next byte is still read as a
    // function command.
    Bus.RomPhaseDone = 1;
    return;
  }
  switch (b) {
  // The conversion is instant and stores a snapshot in sixteenths of a degree: 25 degrees becomes
  // 400 (0x190). Moving the slider later has no effect on ONEWIRE until the next 0x44.
  case 0x44: Ds18b20Scratchpad = int(RoundToInt64(Ds18b20Temperature * 16)); break;
  case 0xBE: {
    // Low byte first, in two's complement: -10 degrees is -160, sent as 0x60 and 0xFF.
    const uint8_t pad[8] = {uint8_t(Ds18b20Scratchpad & 0xFF), uint8_t((Ds18b20Scratchpad >> 8) & 0xFF),
                            0x4B, 0x46, 0x7F, 0xFF, 0x0C, 0x10};
    QueueBytes(pad, 8);
    break;
  }
  // The three bytes that follow are swallowed, so the constants in the scratchpad reply stay as
  // they are.
  case 0x4E: Bus.SkipCount = 3; break;
  case 0x48:
  case 0xB8: break;
  case 0xB4: Bus.Bytes.push_back(0xFF); break;
  default: Host.LogActivity(u"ONEWIRE: function command &H" + Hex(b) + u" is not simulated"); break;
  }
}

int OnewireReadBit() {
  if (Bus.Searching) {
    // A deselected sensor stays silent (the bus idles at 1) while the search goes on.
    const int b = Bus.SearchLost ? 1 : Ds18b20RomBit(Bus.SearchBitIndex);
    if (Bus.SearchPhase == 0) {
      Bus.SearchPhase = 1;
      return b;
    }
    if (Bus.SearchPhase == 1) {
      Bus.SearchPhase = 2;
      return Bus.SearchLost ? 1 : 1 - b;
    }
    // Both bits are out, so further reads give 1 and do not advance; only a written direction
    // moves the search to the next ROM bit.
    return 1;
  }
  if (Bus.ReadBitsLeft == 0) {
    // An empty queue reads as ones, like an idle bus.
    if (Bus.Bytes.empty()) {
      Bus.ReadByte = 0xFF;
    } else {
      Bus.ReadByte = Bus.Bytes.front();
      Bus.Bytes.pop_front();
    }
    Bus.ReadBitsLeft = 8;
  }
  const int bit = Bus.ReadByte & 1;
  Bus.ReadByte >>= 1;
  --Bus.ReadBitsLeft;
  return bit;
}

void OnewireWriteBit(int bit) {
  bit &= 1;
  if (Bus.Searching) {
    // A direction written before both reads is ignored and leaves the search where it was.
    if (Bus.SearchPhase != 2) return;
    // Choosing the other direction deselects the sensor, yet the count still runs through all 64
    // bits, as the program expects.
    if (bit != Ds18b20RomBit(Bus.SearchBitIndex)) Bus.SearchLost = 1;
    ++Bus.SearchBitIndex;
    Bus.SearchPhase = 0;
    if (Bus.SearchBitIndex >= 64) {
      Bus.Searching = 0;
      Bus.RomPhaseDone = 1;
      // With MmOnewire at zero, CmdOnewire passes the bus by until the next reset sets it again.
      if (Bus.SearchLost) MmOnewire = 0;
      Host.LogActivity(u"ONEWIRE: SEARCH ROM finished");
    }
    return;
  }
  // Bits arrive lowest first: 0x44 is written as 0, 0, 1, 0, 0, 0, 1, 0, and the eighth one passes
  // the byte on.
  Bus.WriteByte |= bit << Bus.WriteBits;
  if (++Bus.WriteBits == 8) {
    const int b = Bus.WriteByte;
    Bus.WriteByte = Bus.WriteBits = 0;
    OnewireWriteByte(b);
  }
}

// ONEWIRE RESET pin | WRITE pin, flag, length, data ... | READ pin, flag, length, var ...
void CmdOnewire(std::u16string_view text) {
  SetStatementText(text);
  const Text word = ParseIdentifier();
  if (word != u"RESET" && word != u"WRITE" && word != u"READ") {
    RaiseError(kUsage);
    return;
  }
  const int pin = ParsePinArgument();
  if (ErrorPending) return;
  if (word == u"RESET") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    OnewireBusReset(pin);
    Host.LogActivity(u"ONEWIRE RESET " + GpName(pin) +
                     (MmOnewire ? Text(u": a DS18B20 answered")
                                : Text(u": no device (No sensor is ticked in the DS18B20 window)")));
    return;
  }
  if (!ExpectComma(kUsage)) return;
  const int64_t flag = EvaluateInteger();
  if (ErrorPending || !ExpectComma(kUsage)) return;
  const int64_t length = EvaluateInteger();
  if (ErrorPending) return;
  // Flag bit 0 resets before the transfer, bit 1 after it, and bit 2 selects single bits; flag 5
  // therefore resets and then moves bits.
  if (flag & 1) OnewireBusReset(pin);
  const bool bits = (flag & 4) != 0;
  Text log;
  // Items are parsed and transferred one at a time, so an error in a later item leaves the earlier
  // ones done.
  for (int64_t k = 0; k < length; ++k) {
    if (!ExpectComma(kUsage)) return;
    int value = 0;
    if (word == u"WRITE") {
      const int64_t v = EvaluateInteger();
      if (ErrorPending) return;
      value = int(v & (bits ? 1 : 0xFF));
      // The expression has been evaluated either way; without a device the value is just not sent.
      if (MmOnewire) bits ? OnewireWriteBit(value) : OnewireWriteByte(value);
    } else {
      const VarRef var = ParseVariableRef();
      if (ErrorPending || !var) return;
      if (bits) {
        value = MmOnewire ? OnewireReadBit() : 1;
      } else if (MmOnewire && !Bus.Bytes.empty()) {
        value = Bus.Bytes.front();
        Bus.Bytes.pop_front();
      } else {
        value = 255;
      }
      AssignNumber(var, value);
      if (ErrorPending) return;
    }
    log += u" " + HexDigits(value, 2);
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (flag & 2) OnewireBusReset(pin);
  Host.LogActivity(u"ONEWIRE " + word + u" " + GpName(pin) + u":" + log);
}

// TEMPR START pin [, precision [, timeout]]
void CmdTempr(std::u16string_view text) {
  SetStatementText(text);
  if (!MatchKeyword("START")) {
    RaiseError(u"Expected TEMPR START pin [, precision] [, timeout]");
    return;
  }
  const int pin = ParsePinArgument();
  if (ErrorPending) return;
  int64_t precision = 1, timeout = -1;
  ParseOptionalInteger(precision);
  if (!ErrorPending) ParseOptionalInteger(timeout);
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (precision < 0 || precision > 3) {
    RaiseError(u"TEMPR START: precision must be 0 to 3");
    return;
  }
  // A negative timeout, given or left at its starting value, selects the time that belongs to the
  // precision.
  if (timeout < 0) timeout = TemprTimeout(int(precision));
  ClaimPin(pin, u"DS18B20");
  Ds18b20Precision[pin] = int(precision);
  Ds18b20ConversionEnd[pin] = DeadlineAfter(NowMs(), timeout);
  LastTemprCall = u"TEMPR START " + GpName(pin);
  ShowDs18b20Reading();
}

void FuncTempr(Value& result) {
  InitValue(result, 0);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const int pin = ParsePinArgument();
  if (ErrorPending) return;
  int64_t timeout = 200;
  if (AcceptToken(",")) {
    timeout = EvaluateInteger();
    if (ErrorPending) return;
  }
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  ClaimPin(pin, u"DS18B20");
  int64_t now = NowMs();
  // Zero means no TEMPR START is outstanding, so the call starts its own conversion; only then
  // does its timeout count.
  if (Ds18b20ConversionEnd[pin] == 0) Ds18b20ConversionEnd[pin] = DeadlineAfter(now, timeout);
  const int64_t wait = Ds18b20ConversionEnd[pin] - now;
  // The command box gets its reading without waiting, and a program waits at most one second here,
  // even if the deadline is later.
  if (wait >= 1 && !CommandBoxActive) {
    // The windows stay alive while the conversion runs; a Stop ends the run after this.
    const int64_t until = now + std::min<int64_t>(wait, 1000);
    ++NestedLoopDepth;
    int stuck = 0;
    while (now < until) {
      // Slices of at most 20 ms keep the windows responsive. The exits are breaks, so
      // NestedLoopDepth is counted down again after the loop.
      if (PumpWindowEvents(int(std::min<int64_t>(until - now, 20)))) break;
      const int64_t later = NowMs();
      if (later == now && ++stuck > 1000) break; // a stopped test clock
      if (later != now) stuck = 0;
      now = later;
    }
    --NestedLoopDepth;
  }
  static const double kResolution[4] = {0.5, 0.25, 0.125, 0.0625};
  // The reading is rounded to whole steps: with precision 1 a temperature of 21.3 is 85.2 steps of
  // 0.25, rounded to 85, which gives 21.25.
  const double resolution = kResolution[std::clamp(Ds18b20Precision[pin], 0, 3)];
  // A reading uses up its TEMPR START; the next one begins again with precision 1 and no deadline.
  Ds18b20ConversionEnd[pin] = 0;
  Ds18b20Precision[pin] = 1;
  LastTemprCall = u"TEMPR(" + GpName(pin) + u")";
  InitValue(result, Ds18b20NoSensor
                        ? 1000.0
                        : double(RoundToInt64(Ds18b20Temperature / resolution)) * resolution);
  ShowDs18b20Reading();
}

void ShowDs18b20Reading() {
  if (!WindowExists(WindowDs18b20)) return;
  char value[32];
  std::snprintf(value, sizeof value, "%.2f", Ds18b20Temperature);
  SetGadgetText(GadgetDs18b20Value, Utf8ToText(value) + u" \u00B0C");
  SetGadgetText(GadgetDs18b20LastReading, LastTemprCall.empty()
                                              ? Text(u"Not read by the program yet")
                                              : u"Last: " + LastTemprCall);
}

int HandleDs18b20Gadget(int gadget) {
  switch (gadget) {
  case GadgetDs18b20Slider:
    // The slider counts quarter degrees, so -220 to 500 covers -55 to 125 degrees and 85 means
    // 21.25.
    Ds18b20Temperature = std::clamp(GetGadgetState(gadget), -220, 500) / 4.0;
    ShowDs18b20Reading();
    return 1;
  // ONEWIRE notices the tick at its next bus reset, TEMPR( ) at its next reading.
  case GadgetNoDs18b20Sensor: Ds18b20NoSensor = GetGadgetState(gadget) ? 1 : 0; return 1;
  case GadgetDs18b20Label:
  case GadgetDs18b20Value:
  case GadgetDs18b20LastReading: return 1;
  default: return 0;
  }
}

void ResetBusesForRun() {
  I2cBusOpen[1] = I2cBusOpen[2] = 0;
  for (int bus = 1; bus <= 2; ++bus) SpiBusOpen[bus] = SpiReplyState[bus] = SpiReplyValue[bus] = 0;
  for (int gp = 0; gp < kPinCount; ++gp) {
    Ds18b20ConversionEnd[gp] = 0;
    Ds18b20Precision[gp] = 1;
  }
}

} // namespace tav
