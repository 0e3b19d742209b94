// BITSTREAM records the effect of a train of level changes on a pin (the timing is not
// simulated); DEVICE hands its forms to the statements of the devices it names.
#include "hardware/device_statement.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/text.h"
#include "hardware/hardware.h"
#include "hardware/ws2812.h"
#include "interpreter/expression.h"
#include "language/number_format.h"
#include "maths/maths.h"

namespace tav {

namespace {

constexpr char16_t kBitstreamUsage[] = u"Use BITSTREAM pin, count, array%()";

Text OneDecimal(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", x);
  return Utf8ToText(buffer);
}

} // namespace

void CmdBitstream(std::u16string_view arguments) {
  SetStatementText(arguments);
  const int gp = ParsePinArgument();
  if (ErrorPending) return;
  if (!ExpectComma(kBitstreamUsage)) return;
  const double countValue = EvaluateNumber();
  if (ErrorPending) return;
  const int64_t count = RoundToInt64(countValue);
  if (!ExpectComma(kBitstreamUsage)) return;
  std::vector<double> durations;
  const int64_t n = NumericArrayArgument(durations);
  if (n < 0 || ErrorPending) return;
  if (count < 1 || count > n) {
    RaiseError(u"BITSTREAM: count must be 1 to the size of the array (" +
               FormatNumber(double(n)) + u")");
    return;
  }
  double total = 0;
  for (int64_t k = 0; k < count; ++k) total += durations[size_t(k)];
  // Every duration ends with a level change: an odd count leaves the pin inverted.
  if (count % 2) {
    PinTable[gp].PinLevel = 1 - PinTable[gp].PinLevel;
    RefreshPinViews();
  }
  Host.LogActivity(u"BITSTREAM GP" + FormatNumber(double(gp)) + u": " +
                   FormatNumber(double(count)) + u" changes, " + OneDecimal(total) + u" us");
}

void CmdDevice(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text word = ParseIdentifier();
  if (word.empty()) {
    RaiseError(u"Use DEVICE WS2812 | BITSTREAM | LCD | KEYPAD | SERIALOUT ...");
    return;
  }
  const Text rest = RestOfStatement();
  if (word == u"WS2812") {
    CmdWs2812(rest);
  } else if (word == u"BITSTREAM") {
    CmdBitstream(rest);
  } else if (word == u"LCD" && DeviceLcdHandler) {
    DeviceLcdHandler(u"LCD", rest);
  } else if (word == u"KEYPAD" && DeviceKeypadHandler) {
    DeviceKeypadHandler(rest);
  } else if (word == u"SERIALOUT" || word == u"SERIALTX") {
    Host.LogActivity(u"DEVICE " + word + u" " + rest + u" (sent nowhere)");
  } else {
    RaiseError(u"DEVICE " + word + u" is not simulated yet");
  }
}

} // namespace tav
