// STEPPER: sets up the simulated stepper controller, feeds it G-code lines, starts and
// stops it and reports where it stands; PEEK(STEPPER ...) reads the same state.
#include <algorithm>

#include "core/clock.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/rounding.h"
#include "core/run_state.h"
#include "hardware/hardware.h"
#include "hardware/stepper.h"
#include "interpreter/expression.h"
#include "interpreter/run_control.h"
#include "language/number_format.h"

namespace tav {

namespace {

// Runs the STEPPER sub-commands and PEEK(STEPPER ...) on the shared StepperState, StepperQueue and
// position arrays. CmdStepper picks the handler; G-code from GC, GS or GCODE is made into one line
// of text for ExecuteGcodeLine, and StepperTick later works through the queue. INIT must come
// before the other sub-commands, and nothing moves until RUN. StepperPosition is where the queued
// moves will end and StepperCurrentPosition where the axes are now, so the two must be brought
// together whenever queued moves are dropped. INIT, AXIS, TUNE, LIMITS, RUN and POSITION parse to
// the end of the statement before they change any state.
constexpr char16_t kUsage[] = u"Use STEPPER INIT | AXIS | TUNE | LIMITS | GC | GS | GCODE | RUN | "
                              u"POSITION | STATUS | CLEAR | ESTOP | SPINDLE | CLOSE ...";
constexpr char16_t kAxisUsage[] =
    u"Use STEPPER AXIS X | Y | Z | A, step_pin, dir_pin [, enable_pin] [, dir_invert] "
    u"[, steps_per_unit] [, max_vel] [, max_accel] [, home_backoff]";
constexpr char16_t kTuneUsage[] =
    u"Use STEPPER TUNE X | Y | Z | A [, dir_invert] [, steps_per_unit] [, max_vel] [, max_accel] "
    u"[, home_backoff]";
constexpr char16_t kLimitsUsage[] = u"Use STEPPER LIMITS X | Y | Z, min, max";
constexpr char16_t kPositionUsage[] =
    u"Use STEPPER POSITION HOME or STEPPER POSITION X | Y | Z | A, value";
constexpr char16_t kPositionValueUsage[] = u"Use STEPPER POSITION X | Y | Z | A, value";
constexpr char16_t kGcodeUsage[] = u"Use STEPPER GCODE code [, X, x] [, Y, y] ...";
constexpr char16_t kAxisLetters[] = u"XYZA";
// The wait between two tries of a G-code statement that found the buffer full.
constexpr int64_t kFullQueueRetryMs = 5;

// X, Y, Z or A -> 0 to 3; anything else raises usage and gives -1.
int ParseStepperAxis(std::u16string_view usage) {
  const Text name = ParseIdentifier();
  if (ErrorPending) return -1;
  // The place of the letter in kAxisLetters is the index into every per-axis array. An empty or
  // longer name falls through to the usage error.
  if (name.size() == 1) {
    for (int axis = 0; axis < kStepperAxes; ++axis)
      if (name[0] == kAxisLetters[axis]) return axis;
  }
  RaiseError(usage);
  return -1;
}

// An optional argument that replaces target when it is given.
void OptionalSetting(double& target) {
  double value = 0;
  if (ParseOptionalPinArgument(value)) target = value;
}

// Steps past an argument that has no effect here, so that the ones after it keep their places. An
// error in it still stops the statement through ErrorPending.
void SkipOptional() {
  double ignored = 0;
  ParseOptionalPinArgument(ignored);
}

// A required pin argument after a comma: read and not used.
bool ReadUnusedPin(std::u16string_view usage) {
  if (!ExpectComma(usage)) return false;
  const char16_t next = PeekNextCode();
  // The end of the text or an empty place, as in AXIS X, , 3, gets the usage message.
  if (next == 0 || next == u',') {
    RaiseError(usage);
    return false;
  }
  ParsePinArgument();
  return !ErrorPending;
}

// Needed after the queue is emptied early. With X at 10 and a dropped move to 50, StepperPosition
// would still hold 50, and since QueueStepperMove copies all four axes as the target, a later move
// of Y alone would take X there too.
void AlignCommandedPosition() {
  std::copy(StepperCurrentPosition, StepperCurrentPosition + kStepperAxes, StepperPosition);
}

// INIT [x] [, buffer] [, a] [, b]
void StepperInit() {
  const char16_t first = PeekNextCode();
  // The first argument may be left empty; when given, it is evaluated only to get past it.
  if (first != 0 && first != u',') EvaluateNumber();
  double buffer = 32;
  OptionalSetting(buffer);
  SkipOptional();
  SkipOptional();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const int64_t size = RoundToInt64(buffer);
  if (size < 1 || size > kStepperMaxBuffer) {
    RaiseError(u"STEPPER INIT: the buffer is 1 to 1024 moves");
    return;
  }
  InitialiseStepper();
  // Must follow InitialiseStepper, which replaces the whole record and would put the size back to
  // 32. It also clears Running, so a new INIT needs a new RUN.
  StepperState.BufferSize = int(size);
  Host.LogActivity(u"STEPPER INIT: buffer " + DecimalText(size) + u" moves");
}

// The tuning arguments AXIS and TUNE share, to the end of the statement:
// [, dir_invert] [, steps_per_unit] [, max_vel] [, max_accel] [, home_backoff].
// What is not given keeps the axis's present value; false when the statement is in error.
struct AxisTuning {
  double stepsPerUnit = 0;
  double maxVelocity = 0;
  double maxAcceleration = 0;
  // Tells a value that was given from the present one filled in beforehand; TUNE drops the homed
  // mark only when this is set.
  int stepsGiven = 0;
};

// Fills t with the axis's present values and then overwrites those that are given. StepperState
// itself is not touched, so the caller can drop t after an error and nothing has changed.
bool ParseAxisTuning(int axis, AxisTuning& t) {
  t.stepsPerUnit = StepperState.StepsPerUnit[axis];
  t.maxVelocity = StepperState.MaxVelocity[axis];
  t.maxAcceleration = StepperState.MaxAcceleration[axis];
  SkipOptional(); // direction inverted
  double steps = 0;
  t.stepsGiven = ParseOptionalPinArgument(steps);
  if (t.stepsGiven) t.stepsPerUnit = steps;
  OptionalSetting(t.maxVelocity);
  OptionalSetting(t.maxAcceleration);
  SkipOptional(); // home back-off
  if (ErrorPending) return false;
  ExpectEndOfStatement();
  return !ErrorPending;
}

// AXIS X|Y|Z|A, step_pin, dir_pin [, enable_pin] [, dir_invert] [, steps_per_unit]
//      [, max_vel] [, max_accel] [, home_backoff]
void StepperAxis() {
  const int axis = ParseStepperAxis(kAxisUsage);
  // The two calls read step_pin and dir_pin; the first failure stops the rest.
  if (axis < 0 || !ReadUnusedPin(kAxisUsage) || !ReadUnusedPin(kAxisUsage)) return;
  SkipOptional(); // enable pin
  AxisTuning t;
  if (!ParseAxisTuning(axis, t)) return;
  StepperState.StepsPerUnit[axis] = t.stepsPerUnit;
  StepperState.MaxVelocity[axis] = t.maxVelocity;
  StepperState.MaxAcceleration[axis] = t.maxAcceleration;
  // Only a note in the log; the setting stays. The defaults give 3000 / 60 * 80 = 4000 steps/s,
  // and at 80 steps per unit the most is 3000000 / 80 = 37500 per minute. The division cannot meet
  // a zero, since the product is already over 50000.
  if (t.maxVelocity / 60 * t.stepsPerUnit > 50000)
    Host.LogActivity(u"STEPPER AXIS " + Text(1, kAxisLetters[axis]) +
                     u": over 50000 steps/s; the most is " +
                     FixedText(3000000 / t.stepsPerUnit, 0) + u" per minute");
}

// TUNE X|Y|Z|A [, dir_invert] [, steps_per_unit] [, max_vel] [, max_accel] [, home_backoff]
void StepperTune() {
  const int axis = ParseStepperAxis(kTuneUsage);
  if (axis < 0) return;
  // Moves waiting before RUN count as busy too. StartNextStepperMove reads the axis limits when it
  // plans a move, so a change now would alter moves already queued.
  if (IsStepperBusy()) {
    RaiseError(u"STEPPER TUNE: only when nothing is moving and the buffer is empty");
    return;
  }
  AxisTuning t;
  if (!ParseAxisTuning(axis, t)) return;
  // A new scale makes the known position doubtful, so the homed mark goes; new speeds alone leave
  // it.
  if (t.stepsGiven) {
    StepperState.StepsPerUnit[axis] = t.stepsPerUnit;
    StepperState.Homed = 0;
  }
  StepperState.MaxVelocity[axis] = t.maxVelocity;
  StepperState.MaxAcceleration[axis] = t.maxAcceleration;
}

// LIMITS X|Y|Z, min, max
void StepperLimits() {
  const int axis = ParseStepperAxis(kLimitsUsage);
  if (axis < 0) return;
  // The limit arrays hold three entries, so index 3 must never reach the writes below.
  if (axis == 3) {
    RaiseError(u"STEPPER LIMITS: the A axis has none");
    return;
  }
  if (!ExpectComma(kLimitsUsage)) return;
  const double low = EvaluateNumber();
  if (ErrorPending || !ExpectComma(kLimitsUsage)) return;
  const double high = EvaluateNumber();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  // Equal values pass and leave a single allowed position.
  if (high < low) {
    RaiseError(u"STEPPER LIMITS: max is below min");
    return;
  }
  StepperState.LimitMin[axis] = low;
  StepperState.LimitMax[axis] = high;
  StepperState.LimitEnabled[axis] = 1;
}

// RUN [value]
void StepperRun() {
  // RUN 1 and RUN, 1 are both accepted, and the value is read but not used.
  AcceptToken(",");
  if (!AtEndOfStatement()) EvaluateNumber();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  StepperState.Running = 1;
  // RUN is also the way back from ESTOP: PEEK(STEPPER STATUS) then no longer includes 64.
  StepperState.EmergencyStopped = 0;
  Host.LogActivity(u"STEPPER RUN: " + DecimalText(int64_t(StepperQueue.size())) +
                   u" move(s) waiting");
}

// POSITION HOME | POSITION X|Y|Z|A, value
void StepperPositionCommand() {
  // Moves that wait for RUN do not block this, as the tick leaves them alone. They keep the
  // targets they were queued with.
  if (IsStepperBusy() && StepperState.Running) {
    RaiseError(u"STEPPER POSITION: only when nothing is moving");
    return;
  }
  if (MatchKeyword("HOME")) {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // Both arrays change together; otherwise the next move would travel the difference between
    // them.
    for (int axis = 0; axis < kStepperAxes; ++axis)
      StepperPosition[axis] = StepperCurrentPosition[axis] = 0;
    StepperState.Homed = 1;
    return;
  }
  const int axis = ParseStepperAxis(kPositionUsage);
  if (axis < 0 || !ExpectComma(kPositionValueUsage)) return;
  const double value = EvaluateNumber();
  if (ErrorPending) return;
  ExpectEndOfStatement();
  if (ErrorPending) return;
  StepperPosition[axis] = StepperCurrentPosition[axis] = value;
  StepperState.Homed = 1;
}

void StepperStatus() {
  ExpectEndOfStatement();
  if (ErrorPending) return;
  const StepperStateRecord& s = StepperState;
  Text line = u"STEPPER:";
  for (int axis = 0; axis < kStepperAxes; ++axis)
    line += Text(u" ") + kAxisLetters[axis] + u"=" + FixedText(StepperCurrentPosition[axis], 3);
  // Waiting moves count as moving, so a queue filled before RUN shows "moving (not RUN)".
  line += IsStepperBusy() ? u"  moving" : u"  idle";
  if (!s.Running) line += u" (not RUN)";
  line += u"  buffer " + DecimalText(int64_t(StepperQueue.size())) + u"/" +
          DecimalText(s.BufferSize);
  line += u"  spindle " + FixedText(s.SpindleSpeed, 0);
  line += u"  feed " + FixedText(StepperFeedRate, 1);
  line += u"  moves " + DecimalText(s.MovesDone);
  FlushPendingOutput();
  Host.ConsolePrintLine(line);
}

// GCODE code [, name, value] ...: the pairs become the words of one line.
bool NumericGcodeLine(Text& line) {
  // Builds the text that the other forms take directly: GCODE 1, X, 10, Y, 5 becomes "G1 X10 Y5".
  line = u"G" + DecimalText(RoundToInt64(EvaluateNumber()));
  while (!ErrorPending && AcceptToken(",")) {
    const Text name = ParseIdentifier();
    if (ErrorPending || !ExpectComma(kGcodeUsage)) return false;
    const double value = EvaluateNumber();
    if (ErrorPending) return false;
    line += u" " + name + PlainDecimalText(value);
  }
  if (ErrorPending) return false;
  ExpectEndOfStatement();
  return !ErrorPending;
}

// GC text | GS text | GCODE text: a string expression, or else the text as written.
void TextGcodeLine(Text& line) {
  // Evaluation moves the cursor, so its start is kept in case the text has to be taken as written.
  const int64_t start = ParsePosition;
  Value value;
  EvaluateExpression(value);
  // All three conditions are needed. In GC G1 X10 the evaluation may succeed on G1 as a variable,
  // but text is left over, so the line is taken as written; "G1 X" + a$ is used as a string.
  if (!ErrorPending && value.IsString() && AtEndOfStatement()) {
    line = value.text;
  } else {
    // The evaluation was only a trial, so its error must not stop the program.
    ClearError();
    // ParsePosition counts from 1 and substr from 0.
    line = Text(TrimSpaces(std::u16string_view(StatementText).substr(size_t(start - 1))));
  }
  // Marks the whole statement as read, whichever way the line was taken.
  ParsePosition = StatementLength + 1;
}

void StepperGcode(bool numericAllowed) {
  Text line;
  const char16_t next = PeekNextCode();
  // A leading digit tells GCODE 1, X, 10 from GCODE G1 X10; GC and GS take text only.
  if (numericAllowed && next >= u'0' && next <= u'9') {
    if (!NumericGcodeLine(line)) return;
  } else {
    TextGcodeLine(line);
  }
  // The command box has no program line to repeat, so its line goes on even when the buffer is
  // full.
  if (int64_t(StepperQueue.size()) >= StepperState.BufferSize && !CommandBoxActive) {
    // A full buffer holds the program on this statement until the tick makes room.
    NextLine = int(CurrentLine);
    // After the wait the same line runs from its start, so its arguments are evaluated again on
    // each try.
    WakeTime = DeadlineAfter(NowMs(), kFullQueueRetryMs);
    RunState = kTimedWait;
    return;
  }
  ExecuteGcodeLine(line);
}

} // namespace

// Sends the statement to its handler by the first word. INIT is needed again after CLOSE and after
// the reset around every run, since both clear Initialised.
void CmdStepper(std::u16string_view arguments) {
  SetStatementText(arguments);
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  if (word.empty()) {
    RaiseError(kUsage);
    return;
  }
  if (word != u"INIT" && !StepperState.Initialised) {
    RaiseError(u"STEPPER INIT has not been run");
    return;
  }
  StepperStateRecord& s = StepperState;
  if (word == u"INIT") {
    StepperInit();
  } else if (word == u"AXIS") {
    StepperAxis();
  } else if (word == u"TUNE") {
    StepperTune();
  } else if (word == u"LIMITS") {
    StepperLimits();
  } else if (word == u"CLOSE") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // The positions and axis settings stay, so PEEK can still read the axes; the next INIT resets
    // them.
    s.Initialised = 0;
    s.Running = 0;
    s.MoveState = 0;
    StepperQueue.clear();
  } else if (word == u"RUN") {
    StepperRun();
  } else if (word == u"CLEAR") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    // Before RUN the waiting moves can be dropped. No item is active then, because ESTOP, CLOSE
    // and the reset clear MoveState together with Running.
    if (IsStepperBusy() && s.Running) {
      RaiseError(u"STEPPER CLEAR: only when nothing is moving");
      return;
    }
    StepperQueue.clear();
    AlignCommandedPosition();
  } else if (word == u"GC" || word == u"GS" || word == u"GCODE") {
    StepperGcode(word == u"GCODE");
  } else if (word == u"POSITION") {
    StepperPositionCommand();
  } else if (word == u"STATUS") {
    StepperStatus();
  } else if (word == u"ESTOP") {
    ExpectEndOfStatement();
    if (ErrorPending) return;
    s.SpindleSpeed = 0;
    // Ends the active item where the last tick left it. The alignment below makes that point the
    // base for later moves, and the homed mark is kept.
    s.MoveState = 0;
    StepperQueue.clear();
    s.EmergencyStopped = 1;
    s.Running = 0;
    AlignCommandedPosition();
    Host.LogActivity(u"STEPPER ESTOP: stopped, buffer cleared");
  } else if (word == u"SPINDLE") {
    if (MatchKeyword("ON")) {
      // A speed already set stays; from 0 it becomes 1, so that STATUS shows the spindle as on.
      if (s.SpindleSpeed == 0) s.SpindleSpeed = 1;
    } else if (MatchKeyword("OFF")) {
      s.SpindleSpeed = 0;
    } else {
      RaiseError(kUsage);
    }
  } else if (word == u"HWLIMITS" || word == u"SCURVE" || word == u"JERK" || word == u"BUFFER") {
    // Accepted for programs written for the board; nothing here depends on them.
  } else {
    RaiseError(kUsage);
  }
}

// Reads state without asking for INIT first, unlike CmdStepper. The axis letters are tried before
// the longer words, and an unknown word leaves value as it was.
void PeekStepper(double& value) {
  const Text word = ParseIdentifier();
  if (ErrorPending) return;
  for (int axis = 0; axis < kStepperAxes; ++axis) {
    if (word == Text(1, kAxisLetters[axis])) {
      value = StepperCurrentPosition[axis];
      return;
    }
  }
  const StepperStateRecord& s = StepperState;
  // ACTIVE gives -1 without INIT, otherwise 1 for busy and 0 for idle. STATUS adds 64 for a stop
  // and 128 for homed, so 192 means both. BUFFER is the free room: a size of 32 with 5 waiting
  // gives 27, and the active item has already left the queue.
  if (word == u"ACTIVE")
    value = s.Initialised ? IsStepperBusy() : -1;
  else if (word == u"STATUS")
    value = (s.EmergencyStopped ? 64 : 0) + (s.Homed ? 128 : 0);
  else if (word == u"BUFFER")
    value = s.BufferSize - double(StepperQueue.size());
  else
    RaiseError(u"Use PEEK(STEPPER X | Y | Z | A | ACTIVE | STATUS | BUFFER)");
}

} // namespace tav
