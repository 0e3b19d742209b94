// The four-axis stepper controller (X, Y, Z, A): a queue of moves and dwells that the
// STEPPER statement fills from G-code lines, executed in real time along a trapezoidal
// speed profile once STEPPER RUN has been given. No pulses reach any pin: the program
// sees the current position, whether the controller is busy, the moves done and the
// free room in the queue.
#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

#include "core/text.h"

namespace tav {

constexpr int kStepperAxes = 4; // X, Y, Z, A
constexpr int kStepperMove = 1;
constexpr int kStepperDwell = 2;
constexpr int kStepperMaxBuffer = 1024;

struct StepperMove {
  int kind = kStepperMove; // kStepperMove or kStepperDwell
  int rapid = 0;           // G0 and G28
  double feed = 0;         // units per minute when queued
  int64_t dwell = 0;       // ms (a dwell)
  double target[kStepperAxes] = {};
};

struct StepperStateRecord {
  int Initialised = 0;
  int Running = 0;
  int EmergencyStopped = 0;
  int Homed = 0;
  int Relative = 0; // G91
  double SpindleSpeed = 0;
  int BufferSize = 32;
  int64_t MovesDone = 0; // timed moves completed since INIT
  double StepsPerUnit[kStepperAxes] = {80, 80, 80, 80};
  double MaxVelocity[kStepperAxes] = {3000, 3000, 3000, 3000};    // units per minute
  double MaxAcceleration[kStepperAxes] = {500, 500, 500, 500};     // units per second²
  double LimitMin[3] = {}, LimitMax[3] = {};                        // X, Y, Z only
  int LimitEnabled[3] = {};

  // The active item.
  int MoveState = 0; // 0 none, 1 moving, 2 dwelling
  double Start[kStepperAxes] = {}, End[kStepperAxes] = {};
  double Distance = 0;       // path length
  double CruiseVelocity = 0; // units per second
  double Acceleration = 0;   // units per second², deceleration alike
  double AccelTime = 0;      // seconds accelerating (as many decelerating)
  double AccelDistance = 0;
  double TotalTime = 0;      // seconds for the whole move
  int64_t MoveStartMs = 0;   // ms clock when the move began
  int64_t DwellEndMs = 0;    // ms clock when the dwell ends
};

inline StepperStateRecord StepperState;
inline std::deque<StepperMove> StepperQueue;
inline double StepperFeedRate = 100; // F, units per minute
// Where the axes stand once every queued move has run (the last queued target).
inline double StepperPosition[kStepperAxes] = {};
// Where the axes stand now, moved by the tick.
inline double StepperCurrentPosition[kStepperAxes] = {};

// Back to the state STEPPER INIT gives: defaults, empty queue, positions 0.
void InitialiseStepper();
// Appends a move or dwell with the present feed rate and StepperPosition as its target.
void QueueStepperMove(int kind, int rapid, int64_t dwellMs);
// 1 while an item is active or the queue is not empty.
int IsStepperBusy();
// Takes the first queued item and plans it; 0 when the queue is empty.
int StartNextStepperMove(int64_t now);
// Advances the active item to now (ms clock); at most 64 items end per call.
void StepperTick(int64_t now);
// 1 while the controller runs and has an item active or queued: the tick has work to do,
// whether a program is running or the moves were queued from the command box.
int StepperHasWork();
// The reset around every run: not initialised, not running, nothing active or queued.
void ResetSteppers();

// STEPPER sub-command ...
void CmdStepper(std::u16string_view arguments);
// One G-code line into the queue (a soft limit raises its error and queues nothing).
void ExecuteGcodeLine(std::u16string_view line);
// PEEK(STEPPER word), the cursor after STEPPER: sets value, or raises the usage message.
void PeekStepper(double& value);

} // namespace tav
