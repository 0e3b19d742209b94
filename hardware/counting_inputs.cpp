// Analogue and counting inputs: the user's voltage turned into a signal.
#include "hardware/hardware.h"

#include <cmath>

#include "core/rounding.h"
#include "language/number_format.h"

namespace tav {

// 1 Hz at 0 V to 100 kHz at 3.3 V on a logarithmic scale.
double FrequencyFromVolts(int gp) {
  const double r = PinTable[gp].PinVolts / 3.3;
  if (r < 0.005) return 0;
  const double f = std::pow(10.0, 5 * r);
  if (f >= 100) return double(RoundToInt64(f));
  return double(RoundToInt64(f * 10)) / 10;
}

double CountingPinValue(int gp) {
  const PinRecord& pin = PinTable[gp];
  const double f = FrequencyFromVolts(gp);
  switch (pin.PinCountKind) {
  case 1: {
    // What a gate of that length would count.
    const double g = double(pin.PinCountParam) / 1000.0;
    if (g <= 0) return 0;
    return double(FloorToInt64(f * g + 1e-9)) / g;
  }
  case 2: return f <= 0 ? 0 : 1000 / f;
  default: return double(FloorToInt64(pin.PinCountValue));
  }
}


Text CountingValueText(int gp) {
  switch (PinTable[gp].PinCountKind) {
  case 1: return FixedText(CountingPinValue(gp), 1) + u" Hz";
  case 2: return FixedText(CountingPinValue(gp), 3) + u" ms";
  default:
    return FixedText(CountingPinValue(gp), 0) + u" (" + FixedText(FrequencyFromVolts(gp), 1) +
           u" Hz)";
  }
}

} // namespace tav
