// SPI and SPI2 with the SPI( ) function: each bus carries one MCP3008 8-channel 10-bit
// ADC whose inputs hold fixed test signals.
#include <cmath>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/buses.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"

namespace tav {

namespace {

// Answers SPI traffic from a simulated converter on each bus. CmdSpi and FuncSpi both pass their
// bytes through SpiDeviceReply, which keeps its place in SpiReplyState, so one reading takes three
// bytes that may come from several statements. OPEN must come first and puts the exchange back to
// its start.
Text BusName(int bus) { return bus == 2 ? u"SPI2" : u"SPI"; }

// One statement could otherwise keep the one thread busy for ever and fill the memory.
constexpr int64_t kMaxSpiReadCount = 4000000;

} // namespace

// Channel 0 swings between 12 and 1012 about every 12.6 seconds; channels 2 to 7 give steady
// steps, 255 for channel 2 and 895 for channel 7.
int SpiAdcChannelValue(int channel) {
  if (channel == 0) return int(RoundToInt64(512 + 500 * std::sin(double(NowMs()) / 2000.0)));
  if (channel == 1) return 512;
  return channel * 128 - 1;
}

// A byte with bit 0 set starts a reading, the next one names the channel in bits 4 to 6 and the
// third fetches the low bits. Bytes 1, 144, 0 select channel 1 and return 0, 2, 0: 2 * 256 + 0 =
// 512.
int SpiDeviceReply(int bus, int byte) {
  switch (SpiReplyState[bus]) {
  case 0:
    if (byte & 1) SpiReplyState[bus] = 1;
    return 0;
  case 1:
    // Sampled once and kept, so that both reply bytes belong to the same reading while channel 0
    // moves.
    SpiReplyValue[bus] = SpiAdcChannelValue((byte >> 4) & 7);
    SpiReplyState[bus] = 2;
    return (SpiReplyValue[bus] >> 8) & 3;
  default:
    SpiReplyState[bus] = 0;
    return SpiReplyValue[bus] & 0xFF;
  }
}

// SPI OPEN speed [, mode [, bits ...]] | CLOSE | WRITE count, data ... | READ count, target
void CmdSpi(int bus, std::u16string_view text) {
  SetStatementText(text);
  const Text name = BusName(bus);
  const Text word = ParseIdentifier();
  if (word == u"OPEN") {
    do {
      EvaluateNumber();
    } while (!ErrorPending && AcceptToken(","));
    ExpectEndOfStatement();
    if (ErrorPending) return;
    SpiBusOpen[bus] = 1;
    SpiReplyState[bus] = 0;
    return;
  }
  if (word == u"CLOSE") {
    ExpectEndOfStatement();
    if (!ErrorPending) SpiBusOpen[bus] = 0;
    return;
  }
  if (word != u"WRITE" && word != u"READ") {
    RaiseError(u"Expected OPEN, WRITE, READ or CLOSE after " + name);
    return;
  }
  if (!SpiBusOpen[bus]) {
    RaiseError(name + u" is not open (use " + name + u" OPEN speed, mode, bits)");
    return;
  }
  const int64_t count = EvaluateInteger();
  if (ErrorPending) return;
  if (count < 1) {
    RaiseError(u"Count must be 1 or more");
    return;
  }
  if (count > kMaxSpiReadCount) {
    RaiseError(u"Count must be 1 to 4000000");
    return;
  }
  if (!ExpectComma("Expected ,")) return;
  std::vector<uint8_t> bytes;
  if (word == u"WRITE") {
    CollectByteArguments(count, bytes);
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // The replies are dropped, but the exchange moves on: after two written bytes, a READ can
    // fetch the third reply.
    for (uint8_t b : bytes) SpiDeviceReply(bus, b);
    return;
  }
  bytes.reserve(size_t(count));
  // Reading sends zeros, which cannot start a reading, so an idle device answers 0 throughout.
  for (int64_t k = 0; k < count; ++k) bytes.push_back(uint8_t(SpiDeviceReply(bus, 0)));
  ReceiveIntoVariable(bytes);
  ExpectEndOfStatement();
}

void FuncSpi(int bus, Value& result) {
  InitValue(result, 0);
  if (!AcceptToken("(")) {
    RaiseError(u"Expected (");
    return;
  }
  const double data = EvaluateNumber();
  if (ErrorPending) return;
  if (!AcceptToken(")")) {
    RaiseError(u"Expected )");
    return;
  }
  if (!SpiBusOpen[bus]) {
    RaiseError(u"SPI is not open (use SPI OPEN speed, mode, bits)");
    return;
  }
  InitValue(result, double(SpiDeviceReply(bus, int(TruncToInt64(data) & 0xFF))));
}

} // namespace tav
