// The stepper controller's queue, its motion planner (accelerate, cruise, decelerate) and
// the tick that moves the current position along the planned profile in real time.
#include "hardware/stepper.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "hardware/hardware.h"

namespace tav {

namespace {

constexpr double kTiny = 0.000001;   // shorter than this is no movement
constexpr double kUnbounded = 1e9;   // speed and acceleration before the axis limits
constexpr int kStepsPerTick = 64;    // items a single tick may finish

const bool kHooksRegistered = [] {
  HardwareHooks.StepperTick = StepperTick;
  HardwareHooks.ResetSteppers = ResetSteppers;
  return true;
}();

} // namespace

void InitialiseStepper() {
  StepperState = StepperStateRecord{};
  StepperState.Initialised = 1;
  StepperQueue.clear();
  StepperFeedRate = 100;
  for (int axis = 0; axis < kStepperAxes; ++axis)
    StepperPosition[axis] = StepperCurrentPosition[axis] = 0;
}

void ResetSteppers() {
  StepperState.Initialised = 0;
  StepperState.Running = 0;
  StepperState.MoveState = 0;
  StepperQueue.clear();
}

void QueueStepperMove(int kind, int rapid, int64_t dwellMs) {
  StepperMove move;
  move.kind = kind;
  move.rapid = rapid;
  move.feed = StepperFeedRate;
  move.dwell = dwellMs;
  std::copy(StepperPosition, StepperPosition + kStepperAxes, move.target);
  StepperQueue.push_back(move);
}

int IsStepperBusy() { return StepperState.MoveState != 0 || !StepperQueue.empty() ? 1 : 0; }

int StepperHasWork() {
  return StepperState.Initialised && StepperState.Running && IsStepperBusy() ? 1 : 0;
}

int StartNextStepperMove(int64_t now) {
  if (StepperQueue.empty()) return 0;
  const StepperMove move = StepperQueue.front();
  StepperQueue.pop_front();
  StepperStateRecord& s = StepperState;
  if (move.kind == kStepperDwell) {
    s.MoveState = 2;
    s.DwellEndMs = DeadlineAfter(now, move.dwell);
    return 1;
  }

  double delta[kStepperAxes];
  for (int axis = 0; axis < kStepperAxes; ++axis) {
    s.Start[axis] = StepperCurrentPosition[axis];
    s.End[axis] = move.target[axis];
    delta[axis] = s.End[axis] - s.Start[axis];
  }
  double v = move.rapid ? kUnbounded : move.feed / 60;
  double distance = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
  if (distance < kTiny) distance = std::fabs(delta[3]);
  if (distance < kTiny) {
    // Nowhere to go: done at once, and not counted as a move.
    std::copy(s.End, s.End + kStepperAxes, StepperCurrentPosition);
    s.MoveState = 0;
    return 1;
  }
  // Every moving axis bounds the speed and acceleration of the whole path.
  double a = kUnbounded;
  for (int axis = 0; axis < kStepperAxes; ++axis) {
    if (std::fabs(delta[axis]) <= kTiny) continue;
    v = std::min(v, s.MaxVelocity[axis] / 60);
    a = std::min(a, s.MaxAcceleration[axis]);
  }
  if (!(v > 0)) v = 1;
  if (!(a > 0)) a = 1;

  double accelTime = v / a;
  double accelDistance = a * 0.5 * accelTime * accelTime;
  if (distance < 2 * accelDistance) {
    // Too short to reach the speed: accelerate to half way, then decelerate.
    v = std::sqrt(a * distance);
    accelTime = v / a;
    accelDistance = distance / 2;
  }
  s.Distance = distance;
  s.CruiseVelocity = v;
  s.Acceleration = a;
  s.AccelTime = accelTime;
  s.AccelDistance = accelDistance;
  s.TotalTime = (distance - 2 * accelDistance) / v + 2 * accelTime;
  s.MoveStartMs = now;
  s.MoveState = 1;
  return 1;
}

void StepperTick(int64_t now) {
  StepperStateRecord& s = StepperState;
  if (!s.Initialised || !s.Running) return;
  for (int step = 0; step < kStepsPerTick; ++step) {
    if (s.MoveState == 0) {
      if (!StartNextStepperMove(now)) return;
      continue;
    }
    if (s.MoveState == 2) {
      if (now < s.DwellEndMs) return;
      s.MoveState = 0;
      continue;
    }
    const double t = double(now - s.MoveStartMs) / 1000;
    if (t < s.TotalTime) {
      const double a = s.Acceleration;
      double along;
      if (t < s.AccelTime)
        along = a * 0.5 * t * t;
      else if (t >= s.TotalTime - s.AccelTime)
        along = s.Distance - a * 0.5 * (s.TotalTime - t) * (s.TotalTime - t);
      else
        along = (t - s.AccelTime) * s.CruiseVelocity + s.AccelDistance;
      const double f = along / s.Distance;
      for (int axis = 0; axis < kStepperAxes; ++axis)
        StepperCurrentPosition[axis] = s.Start[axis] + (s.End[axis] - s.Start[axis]) * f;
      return;
    }
    std::copy(s.End, s.End + kStepperAxes, StepperCurrentPosition);
    s.MoveState = 0;
    ++s.MovesDone;
  }
}

} // namespace tav
