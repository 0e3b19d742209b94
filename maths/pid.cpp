// MATH PID: up to eight discrete PID controllers whose SUBs the simulation tick calls
// in the background once every sample time, and MATH(PID ...), one controller step.
// The controller's tuning and state live in the program's global array of 14 numbers.
#include "core/clock.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/expression.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/variables.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"
#include "core/run_state.h"

#include <cstdint>

namespace tav {

namespace {

constexpr int kPidParameters = 14;

const char* const kPidUsage =
    "Use MATH PID INIT channel, pid_params!(), callback  or  MATH PID START | STOP channel";
const char* const kPidArrayMessage =
    "MATH PID: pid_params!() must be a one dimensional numeric array of 14 elements, e.g. DIM "
    "pid_params!(13)";

// When the next sample of a running channel falls due.
int64_t PidDue() {
    int64_t due = kNoTickDue;
    for (int n = 1; n <= kPidChannels; ++n)
        if (PidChannels[n].Running && PidChannels[n].NextDueMs < due)
            due = PidChannels[n].NextDueMs;
    return due;
}

void DelayPid(int64_t ms) {
    for (int n = 1; n <= kPidChannels; ++n)
        if (PidChannels[n].Running)
            PidChannels[n].NextDueMs = DeadlineAfter(PidChannels[n].NextDueMs, ms);
}

// The tick and the reset reach the channels through the simulation's hooks.
const bool kHooksRegistered = [] {
    HardwareHooks.PidStep = PidStep;
    HardwareHooks.PidDue = PidDue;
    HardwareHooks.DelayPid = DelayPid;
    HardwareHooks.ResetMathChannels = ResetMathChannels;
    return true;
}();

bool ValidChannel(int64_t channel) {
    if (channel >= 1 && channel <= kPidChannels)
        return true;
    RaiseError(u"MATH PID channel must be 1 to 8");
    return false;
}

bool ChannelSetUp(int64_t channel) {
    if (PidChannels[channel].SetUp)
        return true;
    RaiseError(u"MATH PID channel " + CountText(channel) +
               u" has not been set up (use MATH PID INIT first)");
    return false;
}

// The channel's parameter array as it stands now: a program may have ERASEd or
// re-dimensioned it since INIT. nullptr after raising the INIT message.
const Variable* ChannelArray(const PidChannelRecord& c) {
    const Variable* d = FindVariableAt(c.ArrayScope, c.ArrayName + u"()");
    if (!d || d->isString || d->ndims != 1 || ArrayElementCount(1, d->ub1, 0) < kPidParameters) {
        RaiseError(kPidArrayMessage);
        return nullptr;
    }
    return d;
}

double ParameterAt(const PidChannelRecord& c, int k) {
    const VarRef e = FindArrayElement(c.ArrayScope, c.ArrayName, OptionBase + k);
    return e ? e.Number() : 0;
}

void StopChannel(int64_t channel) {
    PidChannels[channel] = PidChannelRecord();
    PidInterruptPending[channel] = 0;
    PidInterruptSub[channel].clear();
}

} // namespace

void PidStep(int64_t now) {
    for (int n = 1; n <= kPidChannels; ++n) {
        PidChannelRecord& c = PidChannels[n];
        if (!c.Running || now < c.NextDueMs)
            continue;
        // A sample that falls due while the last one waits is merged with it.
        PidInterruptPending[n] = 1;
        SignalInterrupt();
        if (PidInterruptSub[n] != c.Callback)
            PidInterruptSub[n] = c.Callback;
        c.NextDueMs += c.PeriodMs;
        if (now - c.NextDueMs > c.PeriodMs)
            c.NextDueMs = now + c.PeriodMs; // far behind: one sample, then from now on
    }
}

void ResetMathChannels() {
    for (int n = 0; n <= kPidChannels; ++n)
        StopChannel(n);
    FusionQuaternion[0] = 1;
    FusionQuaternion[1] = FusionQuaternion[2] = FusionQuaternion[3] = 0;
    FusionIntegral[0] = FusionIntegral[1] = FusionIntegral[2] = 0;
    FusionLastCounter = 0;
}

// PID INIT channel, params(), callback | PID START channel | PID STOP channel
void CmdMathPid() {
    const int action = MatchKeyword("INIT")    ? 0
                       : MatchKeyword("START") ? 1
                       : MatchKeyword("STOP")  ? 2
                                               : -1;
    if (action < 0) {
        RaiseError(kPidUsage);
        return;
    }
    const int64_t channel = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ValidChannel(channel))
        return;
    if (action == 2) {
        StopChannel(channel);
        return;
    }
    if (action == 1) {
        PidChannelRecord& c = PidChannels[channel];
        if (!ChannelSetUp(channel) || !ChannelArray(c))
            return;
        const double sampleTime = ParameterAt(c, 8);
        if (!(sampleTime > 0)) {
            RaiseError(u"MATH PID: the sample time " + c.ArrayName + u"(" +
                       CountText(OptionBase + 8) + u") must be more than 0 seconds");
            return;
        }
        // A sample time of centuries is kept far enough below the clock's limit that due
        // times never wrap.
        constexpr int64_t kLongestPeriodMs = INT64_MAX / 4;
        const int64_t period = RoundToInt64(sampleTime * 1000);
        c.PeriodMs = period < 1 ? 1 : period > kLongestPeriodMs ? kLongestPeriodMs : period;
        c.NextDueMs = ProgramTimerClockMs(NowMs()) + c.PeriodMs;
        PidInterruptPending[channel] = 0;
        c.Running = 1;
        return;
    }
    // INIT: the channel changes only once every argument is good.
    if (!ExpectComma(kPidUsage))
        return;
    int64_t level = 0;
    const Variable* d = ParseArrayArgument(level);
    if (!d)
        return;
    PidChannelRecord c;
    c.ArrayName = LastArrayArgument;
    if (d->isString || d->ndims != 1 || ArrayElementCount(1, d->ub1, 0) < kPidParameters) {
        RaiseError(kPidArrayMessage);
        return;
    }
    if (level != 0) {
        RaiseError(u"MATH PID: " + c.ArrayName +
                   u"() must be global, not LOCAL (it is used in the background)");
        return;
    }
    c.ArrayScope = 0;
    c.Dimensions = 1;
    c.ArrayUpperBound = d->ub1;
    c.ArrayIsString = 0;
    c.ArrayIsInteger = d->isInteger ? 1 : 0;
    if (!ExpectComma(kPidUsage))
        return;
    c.Callback = ParseIdentifier();
    if (c.Callback.empty() || !RoutineLines.Contains(c.Callback)) {
        RaiseError(u"MATH PID callback " + c.Callback + u" not found (it must be a SUB)");
        return;
    }
    c.SetUp = 1;
    StopChannel(channel);
    PidChannels[channel] = std::move(c);
}

// PID channel, setpoint, measurement: one controller step
void EvalMathPid(Value& result) {
    const char* usage = "Use MATH(PID channel, setpoint, measurement)";
    const int64_t channel = RoundToInt64(EvaluateNumber());
    if (ErrorPending || !ExpectComma(usage))
        return;
    const double setpoint = EvaluateNumber();
    if (ErrorPending || !ExpectComma(usage))
        return;
    const double measurement = EvaluateNumber();
    if (ErrorPending || !ValidChannel(channel) || !ChannelSetUp(channel))
        return;
    const PidChannelRecord& c = PidChannels[channel];
    const Variable* d = ChannelArray(c);
    if (!d)
        return;
    const bool isInteger = d->isInteger;
    double p[kPidParameters];
    for (int k = 0; k < kPidParameters; ++k)
        p[k] = ParameterAt(c, k);
    const double error = setpoint - measurement;
    const double proportional = p[0] * error;
    // Integrator by the trapezoid rule, held within its limits.
    p[9] += 0.5 * p[1] * p[8] * (error + p[10]);
    if (p[9] > p[7])
        p[9] = p[7];
    if (p[9] < p[6])
        p[9] = p[6];
    // Band-limited differentiator on the measurement, so a setpoint step gives no kick.
    if (2 * p[3] + p[8] != 0)
        p[11] = -(2 * p[2] * (measurement - p[12]) + (2 * p[3] - p[8]) * p[11]) / (2 * p[3] + p[8]);
    p[13] = proportional + p[9] + p[11];
    if (p[13] > p[5])
        p[13] = p[5];
    if (p[13] < p[4])
        p[13] = p[4];
    p[10] = error;
    p[12] = measurement;
    Value v;
    for (int k = 9; k < kPidParameters && !ErrorPending; ++k) {
        InitValue(v, p[k]);
        SetElementValue(c.ArrayScope, ElementKey(c.ArrayName, 1, OptionBase + k, 0), false,
                        isInteger, v);
    }
    if (!ErrorPending)
        InitValue(result, p[13]);
}

} // namespace tav
