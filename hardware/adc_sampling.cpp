// ADC: sampling the analogue inputs GP26 to GP28 (and the internal fourth channel) into
// arrays, as one block (ADC START) or into two alternating buffers (ADC RUN). Readings
// are the voltages the user set on the pins; timing follows the millisecond clock.
#include "hardware/hardware.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/interrupts.h"
#include "interpreter/variables.h"
#include "language/number_format.h"

namespace tav {

namespace {

constexpr double kMaxSampleRate = 2083333; // samples per second, all channels together
constexpr double kInternalChannelVolts = 1.6666666666666667;

// The ADC's state besides AdcOpen and AdcFrequency (hardware.h).
struct AdcState {
  int Channels = 0;              // 1..4
  bool PinClaimed[3] = {};       // ADC OPEN made GP26 + c an analogue input itself
  int64_t ConversionEnd = 0;     // ms clock at which an ADC START with interrupt ends; 0 none
  Text RunArray[2];              // ADC RUN's buffers NAME (upper case), "" none
  int64_t RunLevel[2] = {};      // the scope level that holds each
  int64_t RunActivation[2] = {}; // ScopeActivation of that level when ADC RUN was given
  int64_t NextSample = 0;        // ms clock of the next ADC RUN buffer; 0 none
  int64_t SamplePeriod = 0;      // ms per buffer
};
AdcState Adc;

Text Num(double x) { return FormatNumber(x); }

// Whole ms for a duration in ms, rounded up, kept inside the clock's reach.
int64_t CeilMs(double ms) { return TruncToInt64(std::ceil(std::fmin(ms, double(kMaxWaitMs)))); }

struct ArrayArg {
  Text name;
  int64_t level = 0;
  const Variable* descriptor = nullptr;
  int64_t count = 0;
};

bool ReadArray(ArrayArg& a) {
  a.descriptor = ParseArrayArgument(a.level);
  if (!a.descriptor) return false;
  a.name = LastArrayArgument;
  a.count = ArrayElementCount(a.descriptor->ndims, a.descriptor->ub1, a.descriptor->ub2);
  return true;
}

void AdcFillArray(const ArrayArg& a, int channel, double low, double high, bool scaled) {
  double v = AdcChannelVoltage(channel);
  if (scaled) v = (high - low) * v / 3.3 + low;
  Value value;
  InitValue(value, v);
  const Variable& d = *a.descriptor;
  for (int64_t k = 0; k < a.count && !ErrorPending; ++k)
    SetElementValue(a.level, ArrayElementKey(a.name, d.ndims, d.ub1, k), false, false, value);
}

bool RequireOpen() {
  if (AdcOpen) return true;
  RaiseError(u"ADC is not open (ADC OPEN first)");
  return false;
}

// ADC OPEN freq, channels [, interrupt]
void AdcOpenForm() {
  const double freq = EvaluateNumber();
  if (ErrorPending) return;
  if (!ExpectComma(u"Use ADC OPEN freq, channels [, interrupt]")) return;
  const int64_t channels = RoundToInt64(EvaluateNumber());
  if (ErrorPending) return;
  Text routine;
  if (AcceptToken(",")) {
    if (!ExpectSubOrLabel(u"ADC OPEN")) return;
    routine = LastSubOrLabel;
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (channels < 1 || channels > 4) {
    RaiseError(u"ADC OPEN: 1 to 4 channels");
    return;
  }
  if (!(freq > 0) || freq * double(channels) > kMaxSampleRate) {
    RaiseError(u"ADC OPEN: frequency out of range");
    return;
  }
  CloseAdc();
  for (int c = 0; c < 3 && c < channels; ++c) {
    PinRecord& pin = PinTable[26 + c];
    if (pin.PinMode == kPinOff) {
      pin.PinMode = kPinAnalogIn;
      pin.PinAraw = 0;
      Adc.PinClaimed[c] = true;
    } else if (pin.PinMode != kPinAnalogIn) {
      RaiseError(u"ADC OPEN: GP" + Num(26 + c) + u" is already in use");
      RefreshPinViews();
      return;
    }
  }
  AdcOpen = 1;
  AdcFrequency = freq;
  Adc.Channels = int(channels);
  AdcInterruptSub = routine;
  RefreshPinViews();
}

// ADC FREQUENCY f
void AdcFrequencyForm() {
  const double f = EvaluateNumber();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending || !RequireOpen()) return;
  if (!(f > 0) || f * Adc.Channels > kMaxSampleRate) {
    RaiseError(u"ADC FREQUENCY: out of range");
    return;
  }
  AdcFrequency = f; // a running ADC RUN keeps its period
}

// ADC START array1() [, array2() ...] [, low1, high1 [, low2, high2 ...]]
void AdcStartForm() {
  if (!RequireOpen()) return;
  std::vector<ArrayArg> arrays;
  std::vector<double> numbers;
  do {
    if (arrays.size() < 4 && numbers.empty() && IsWholeArrayArgument()) {
      ArrayArg a;
      if (!ReadArray(a)) return;
      if (a.descriptor->isString || a.descriptor->isInteger) {
        RaiseError(u"ADC START: the arrays must be floating point");
        return;
      }
      if (!arrays.empty() && a.count != arrays[0].count) {
        RaiseError(u"ADC START: the arrays must be the same size");
        return;
      }
      arrays.push_back(a);
    } else {
      const double x = EvaluateNumber();
      if (ErrorPending) return;
      if (numbers.size() == 8) {
        RaiseError(u"ADC START: too many arguments");
        return;
      }
      numbers.push_back(x);
    }
  } while (AcceptToken(","));
  ExpectEndOfStatement();
  if (ErrorPending) return;
  if (int(arrays.size()) != Adc.Channels) {
    RaiseError(u"ADC START needs one array for each of the " + Num(Adc.Channels) +
               u" channel(s)");
    return;
  }
  for (size_t i = 0; i < arrays.size(); ++i) {
    const bool scaled = numbers.size() >= 2 * i + 2;
    AdcFillArray(arrays[i], int(i), scaled ? numbers[2 * i] : 0, scaled ? numbers[2 * i + 1] : 0,
                 scaled);
  }
  if (ErrorPending) return;
  const int64_t duration =
      CeilMs(double(Adc.Channels) * double(arrays[0].count) / AdcFrequency * 1000.0);
  const int64_t now = NowMs();
  if (!AdcInterruptSub.empty()) {
    Adc.ConversionEnd = DeadlineAfter(ProgramTimerClockMs(now), duration);
  } else if (duration >= 1 && !CommandBoxActive) {
    WakeTime = DeadlineAfter(now, duration);
    RunState = kTimedWait;
  }
}

// ADC RUN array1%(), array2%()
void AdcRunForm() {
  if (!RequireOpen()) return;
  ArrayArg a[2];
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && !ExpectComma(u"Use ADC RUN array1%(), array2%()")) return;
    if (!ReadArray(a[i])) return;
    if (!a[i].descriptor->isInteger) {
      RaiseError(u"ADC RUN: the arrays must be integer arrays");
      return;
    }
  }
  ExpectEndOfStatement();
  if (ErrorPending) return;
  for (int i = 0; i < 2; ++i) {
    Adc.RunArray[i] = a[i].name;
    Adc.RunLevel[i] = a[i].level;
    Adc.RunActivation[i] = ScopeActivation[a[i].level];
  }
  AdcRunBuffer = 0;
  Adc.SamplePeriod =
      std::max<int64_t>(1, CeilMs(double(a[0].count) * 8.0 / AdcFrequency * 1000.0));
  Adc.NextSample = DeadlineAfter(ProgramTimerClockMs(NowMs()), Adc.SamplePeriod);
}

// The tick's steps.
void AdcConversionStep(int64_t now) {
  if (Adc.ConversionEnd == 0 || now < Adc.ConversionEnd) return;
  Adc.ConversionEnd = 0;
  AdcInterruptPending = 1;
  SignalInterrupt();
}

void AdcRunStep(int64_t now) {
  if (Adc.NextSample == 0 || now < Adc.NextSample) return;
  AdcRunSample();
  Adc.NextSample = DeadlineAfter(now, Adc.SamplePeriod);
}

int64_t AdcDue() {
  int64_t due = kNoTickDue;
  if (Adc.ConversionEnd != 0) due = Adc.ConversionEnd;
  if (Adc.NextSample != 0) due = std::min(due, Adc.NextSample);
  return due;
}

void DelayAdc(int64_t ms) {
  if (Adc.ConversionEnd != 0) Adc.ConversionEnd = DeadlineAfter(Adc.ConversionEnd, ms);
  if (Adc.NextSample != 0) Adc.NextSample = DeadlineAfter(Adc.NextSample, ms);
}

const bool kHooksRegistered = [] {
  HardwareHooks.AdcConversionStep = AdcConversionStep;
  HardwareHooks.AdcRunStep = AdcRunStep;
  HardwareHooks.AdcDue = AdcDue;
  HardwareHooks.DelayAdc = DelayAdc;
  return true;
}();

} // namespace

double AdcChannelVoltage(int channel) {
  if (channel == 3) return kInternalChannelVolts;
  if (channel < 0 || channel > 2) return 0;
  return PinTable[26 + channel].PinVolts;
}

void AdcRunSample() {
  const int target = AdcRunBuffer == 1 ? 1 : 0;
  const Text& name = Adc.RunArray[target];
  if (name.empty() || Adc.Channels < 1) return;
  // The buffers belong to the scope that held them at ADC RUN: once that routine has
  // returned (its level emptied) nothing is filled, not even a same-named array of
  // another routine.
  const int64_t level = Adc.RunLevel[target];
  if (level > CallDepth || ScopeActivation[level] != Adc.RunActivation[target]) return;
  const Variable* d = FindVariableAt(level, name + u"()");
  if (!d || d->ndims < 1 || !d->isInteger) return;
  const int64_t count = ArrayElementCount(d->ndims, d->ub1, d->ub2);
  int channel = 0;
  Value value;
  for (int64_t k = 0; k < count; ++k) {
    uint64_t word = 0;
    for (int b = 0; b < 8; ++b) {
      const double s = std::round(AdcChannelVoltage(channel) / 3.3 * 255);
      const uint64_t byte = s <= 0 ? 0 : s >= 255 ? 255 : uint64_t(s);
      word |= byte << (8 * b);
      channel = (channel + 1) % Adc.Channels;
    }
    InitValue(value, double(int64_t(word))); // the 64 bits as a signed integer
    SetElementValue(level, ArrayElementKey(name, d->ndims, d->ub1, k), false, true, value);
  }
  AdcRunBuffer = AdcRunBuffer == 1 ? 2 : 1;
}

void CloseAdc() {
  for (int c = 0; c < 3; ++c) {
    if (!Adc.PinClaimed[c]) continue;
    PinRecord& pin = PinTable[26 + c];
    if (pin.PinMode == kPinAnalogIn) pin.PinMode = kPinOff;
  }
  Adc = AdcState{};
  AdcOpen = 0;
  AdcInterruptPending = 0;
  AdcRunBuffer = 0;
}

// ADC OPEN | FREQUENCY | CLOSE | START | RUN
void CmdAdc(std::u16string_view arguments) {
  SetStatementText(arguments);
  if (MatchKeyword(std::string_view("OPEN"))) {
    AdcOpenForm();
  } else if (MatchKeyword(std::string_view("FREQUENCY"))) {
    AdcFrequencyForm();
  } else if (MatchKeyword(std::string_view("CLOSE"))) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    CloseAdc();
    RefreshPinViews();
  } else if (MatchKeyword(std::string_view("START"))) {
    AdcStartForm();
  } else if (MatchKeyword(std::string_view("RUN"))) {
    AdcRunForm();
  } else {
    RaiseError(u"Expected ADC OPEN, START, RUN, FREQUENCY or CLOSE");
  }
}

} // namespace tav
