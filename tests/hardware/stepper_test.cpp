// The stepper controller: the planned speed profiles, the position along them on a clock
// the test moves by hand, dwells, the per-tick limit, and what the STEPPER statement and
// its G-code lines put in the queue and the Activity log.
#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "core/host.h"
#include "core/parse_state.h"
#include "core/run_state.h"
#include "hardware/stepper.h"
#include "interpreter/run_control.h"
#include "interpreter/run_glue.h"
#include "shell/console.h"
#include "support/statement.h"

using namespace tav;

namespace {

std::vector<Text> Logged;

class Stepper : public ::testing::Test {
protected:
  void SetUp() override {
    savedLog = Host.LogActivity;
    Host.LogActivity = [](const Text& line) { Logged.push_back(line); };
    Logged.clear();
    InitialiseStepper();
  }
  void TearDown() override {
    Host.LogActivity = savedLog;
    ResetSteppers();
    RunState = kStopped;
  }
  static void Run(const char16_t* statement) {
    ASSERT_EQ(test::StatementMessage(statement), u"") << TextToUtf8(statement);
  }
  void (*savedLog)(const Text&) = nullptr;
};

double X() { return StepperCurrentPosition[0]; }

} // namespace

TEST_F(Stepper, PlannedProfiles) {
  struct Case {
    const char16_t* setup;  // statement run after INIT (or "")
    const char16_t* line;   // the G-code line planned
    double distance, velocity, accelTime, totalTime;
  } cases[] = {
      // 10 units at F100: a = 500, so 1/300 s of acceleration at each end.
      {u"", u"G1 X10 F100", 10, 100.0 / 60, 1.0 / 300, 6.0033333333},
      // A rapid move is held to the axis's 3000 units per minute.
      {u"", u"G0 X100", 100, 50, 0.1, 2.1},
      // Too short to reach 50 units/s: v = sqrt(500 x 0.1), no cruise.
      {u"", u"G1 X0.1 F3000", 0.1, 7.0710678118, 0.0141421356, 0.0282842712},
      // The A axis alone: its own length and limits.
      {u"STEPPER AXIS A, GP2, GP3, , , 80, 600, 100", u"G1 A90 F6000", 90, 10, 0.1, 9.1},
      // X and A together: the path is X's length, bounded by A's slower limits too.
      {u"STEPPER AXIS A, GP2, GP3, , , 80, 600, 100", u"G1 X3 A90 F6000", 3, 10, 0.1, 0.4},
  };
  for (const Case& c : cases) {
    InitialiseStepper();
    if (*c.setup) Run(c.setup);
    ExecuteGcodeLine(c.line);
    ASSERT_EQ(StartNextStepperMove(1000), 1);
    const StepperStateRecord& s = StepperState;
    SCOPED_TRACE(TextToUtf8(c.line));
    EXPECT_EQ(s.MoveState, 1);
    EXPECT_NEAR(s.Distance, c.distance, 1e-9);
    EXPECT_NEAR(s.CruiseVelocity, c.velocity, 1e-9);
    EXPECT_NEAR(s.AccelTime, c.accelTime, 1e-9);
    EXPECT_NEAR(s.TotalTime, c.totalTime, 1e-9);
    EXPECT_EQ(s.MoveStartMs, 1000);
  }
}

TEST_F(Stepper, PositionFollowsTheProfileAndLandsExactlyOnTheTarget) {
  Run(u"STEPPER GC G1 X10 F100");
  Run(u"STEPPER RUN");
  StepperTick(0);
  EXPECT_EQ(StepperState.MoveState, 1);
  StepperTick(2); // accelerating: 500 / 2 x 0.002^2
  EXPECT_NEAR(X(), 0.001, 1e-12);
  StepperTick(3000); // cruising: (3 - 1/300) x 5/3 + 1/360
  EXPECT_NEAR(X(), 5 - 5.0 / 900 + 1.0 / 360, 1e-9);
  StepperTick(6002); // decelerating: 10 - 250 x (6.00333 - 6.002)^2
  const double left = 6.0 + 1.0 / 300 - 6.002;
  EXPECT_NEAR(X(), 10 - 250 * left * left, 1e-9);
  StepperTick(6003);
  EXPECT_LT(X(), 10);
  EXPECT_EQ(IsStepperBusy(), 1);
  StepperTick(6004);
  EXPECT_EQ(X(), 10);
  EXPECT_EQ(IsStepperBusy(), 0);
  EXPECT_EQ(StepperState.MovesDone, 1);
}

TEST_F(Stepper, NextItemStartsInTheSameTickAndDwellsWait) {
  Run(u"STEPPER GC G1 X5 F3000"); // 0.2 s
  Run(u"STEPPER GC G4 P500");
  Run(u"STEPPER GC G4 P0");
  Run(u"STEPPER GC G1 X10");
  Run(u"STEPPER RUN");
  StepperTick(100);
  StepperTick(350); // the move ended at 300; the dwell starts now, at 350
  EXPECT_EQ(X(), 5);
  EXPECT_EQ(StepperState.MoveState, 2);
  EXPECT_EQ(StepperState.DwellEndMs, 850);
  StepperTick(849);
  EXPECT_EQ(StepperState.MoveState, 2);
  // At 850 the dwell ends, the empty dwell with it, and the last move begins at 850.
  StepperTick(850);
  EXPECT_EQ(StepperState.MoveState, 1);
  EXPECT_EQ(StepperState.MoveStartMs, 850);
  EXPECT_EQ(StepperQueue.size(), 0u);
  StepperTick(1050);
  EXPECT_EQ(X(), 10);
  EXPECT_EQ(StepperState.MovesDone, 2);
}

TEST_F(Stepper, NothingMovesWithoutRunAndATickEndsAtMost64Items) {
  for (int k = 0; k < 100; ++k) ExecuteGcodeLine(u"G1"); // moves to where the axes are
  StepperTick(10);
  EXPECT_EQ(StepperQueue.size(), 100u);
  EXPECT_EQ(IsStepperBusy(), 1);
  Run(u"STEPPER RUN");
  StepperTick(20);
  EXPECT_EQ(StepperQueue.size(), 36u);
  StepperTick(30);
  EXPECT_EQ(StepperQueue.size(), 0u);
  EXPECT_EQ(IsStepperBusy(), 0);
  // Moves of no length are not counted.
  EXPECT_EQ(StepperState.MovesDone, 0);
}

TEST_F(Stepper, GcodeLines) {
  struct Case {
    std::vector<const char16_t*> lines;
    double x, y, z; // commanded position afterwards
    size_t queued;
  } cases[] = {
      {{u"G91", u"X5", u"X5"}, 10, 0, 0, 2},
      {{u"G1 X10 ; Y20"}, 10, 0, 0, 1},
      {{u"G90 G1 X10"}, 0, 0, 0, 0},       // the G90 is held, the rest ignored
      {{u"G01 X1 Y2 Z3", u"G1.5 X4"}, 4, 2, 3, 2},
      {{u"N10 G1 X7 (GO TO THE MARK) Y8"}, 7, 8, 0, 1},
      {{u"G1X3Y-4.5", u"G91", u"X+1"}, 4, -4.5, 0, 2},
      {{u"G4 P250", u"G20", u"G5"}, 0, 0, 0, 1},
      {{u"G1 X5", u"G92 X0 Y1"}, 0, 1, 0, 1},
      {{u"G1 X5 Y5", u"G28"}, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    InitialiseStepper();
    for (const char16_t* line : c.lines) ExecuteGcodeLine(line);
    SCOPED_TRACE(TextToUtf8(c.lines[0]));
    EXPECT_EQ(StepperPosition[0], c.x);
    EXPECT_EQ(StepperPosition[1], c.y);
    EXPECT_EQ(StepperPosition[2], c.z);
    EXPECT_EQ(StepperQueue.size(), c.queued);
  }
  InitialiseStepper();
  ExecuteGcodeLine(u"G4 P250");
  EXPECT_EQ(StepperQueue.back().kind, kStepperDwell);
  EXPECT_EQ(StepperQueue.back().dwell, 250);
  ExecuteGcodeLine(u"G0 X1");
  EXPECT_EQ(StepperQueue.back().rapid, 1);
  ExecuteGcodeLine(u"G28");
  EXPECT_EQ(StepperQueue.back().rapid, 1);
  EXPECT_EQ(StepperState.Homed, 1);
  // F applies at once, to this line's move.
  ExecuteGcodeLine(u"X2 F250");
  EXPECT_EQ(StepperQueue.back().feed, 250);
  EXPECT_EQ(StepperFeedRate, 250);
}

TEST_F(Stepper, SpindleWords) {
  ExecuteGcodeLine(u"M3");
  EXPECT_EQ(StepperState.SpindleSpeed, 1);
  ExecuteGcodeLine(u"M5");
  ExecuteGcodeLine(u"M3 S12000");
  EXPECT_EQ(StepperState.SpindleSpeed, 12000);
  ExecuteGcodeLine(u"M4");
  EXPECT_EQ(StepperState.SpindleSpeed, 12000);
  Run(u"STEPPER SPINDLE OFF");
  EXPECT_EQ(StepperState.SpindleSpeed, 0);
  Run(u"STEPPER SPINDLE ON 500");
  EXPECT_EQ(StepperState.SpindleSpeed, 1);
}

TEST_F(Stepper, ActivityLog) {
  ResetSteppers();
  Run(u"STEPPER INIT , 8");
  Run(u"STEPPER GC G1 X10 ; to the end");
  Run(u"STEPPER GC G20");
  Run(u"STEPPER GC G5");
  Run(u"STEPPER AXIS X, GP2, GP3, , , 200, 20000");
  Run(u"STEPPER RUN");
  Run(u"STEPPER ESTOP");
  const std::vector<Text> expected = {
      u"STEPPER INIT: buffer 8 moves",
      u"STEPPER: moves wait in the buffer until STEPPER RUN",
      u"STEPPER G1 X10  ->  buffered to X10.000 Y0.000 Z0.000",
      u"STEPPER: moves wait in the buffer until STEPPER RUN",
      u"STEPPER G20  ->  buffered to X10.000 Y0.000 Z0.000",
      u"STEPPER: G5 is not simulated",
      u"STEPPER: moves wait in the buffer until STEPPER RUN",
      u"STEPPER G5  ->  buffered to X10.000 Y0.000 Z0.000",
      u"STEPPER AXIS X: over 50000 steps/s; the most is 15000 per minute",
      u"STEPPER RUN: 1 move(s) waiting",
      u"STEPPER ESTOP: stopped, buffer cleared",
  };
  EXPECT_EQ(Logged, expected);
  EXPECT_EQ(StepperState.StepsPerUnit[0], 200);
  EXPECT_EQ(StepperState.MaxVelocity[0], 20000);
  EXPECT_EQ(StepperState.BufferSize, 8);
}

TEST_F(Stepper, SoftLimitRefusesTheWholeLine) {
  Run(u"STEPPER LIMITS Y, 0, 100");
  EXPECT_EQ(test::StatementMessage(u"STEPPER GC G1 X50 Y120"),
            u"STEPPER: Y120.000 is outside the soft limits (0.000 to 100.000)");
  // Nothing of the refused line moved the commanded position or reached the queue.
  EXPECT_EQ(StepperPosition[0], 0);
  EXPECT_TRUE(StepperQueue.empty());
  EXPECT_TRUE(Logged.empty());
  Run(u"STEPPER GC G1 X50 Y100");
  EXPECT_EQ(StepperPosition[1], 100);
}

TEST_F(Stepper, FullBufferHoldsTheProgramOnTheStatement) {
  Run(u"STEPPER INIT , 2");
  Run(u"STEPPER GC X1");
  Run(u"STEPPER GC X2");
  RunState = kRunning;
  CurrentLine = 7;
  Run(u"STEPPER GC X3");
  EXPECT_EQ(StepperQueue.size(), 2u);
  EXPECT_EQ(RunState, kTimedWait);
  EXPECT_EQ(NextLine, 7);
  // From the command box the line goes in however full the buffer is.
  RunState = kRunning;
  CommandBoxActive = 1;
  Run(u"STEPPER GC X3");
  CommandBoxActive = 0;
  EXPECT_EQ(StepperQueue.size(), 3u);
  EXPECT_EQ(RunState, kRunning);
}

TEST_F(Stepper, ResetKeepsSettingsAndPositions) {
  Run(u"STEPPER TUNE Z, , 400, 1200, 50");
  Run(u"STEPPER GC G92 X3");
  Run(u"STEPPER GC X8");
  ResetSteppers();
  EXPECT_EQ(StepperState.Initialised, 0);
  EXPECT_TRUE(StepperQueue.empty());
  EXPECT_EQ(StepperCurrentPosition[0], 3);
  EXPECT_EQ(StepperState.StepsPerUnit[2], 400);
  EXPECT_EQ(StepperState.MaxVelocity[2], 1200);
  EXPECT_EQ(StepperState.MaxAcceleration[2], 50);
  EXPECT_EQ(test::StatementMessage(u"STEPPER STATUS"), u"STEPPER INIT has not been run");
}

namespace {
int64_t FakeClock = 0;
} // namespace

TEST_F(Stepper, RunningProgramWaitsForRoomAndMovesGoOnThroughAPause) {
  FakeClock = 1000;
  SetClockSourceForTests([] { return FakeClock; });
  EditorTextStandIn = u"STEPPER INIT , 1\nSTEPPER RUN\nSTEPPER GC G1 X10 F100\n"
                      u"STEPPER GC X0\nPRINT \"queued\"\nDO : LOOP\n";
  RunProgram();
  for (int k = 0; k < 3; ++k) RunSlice();
  // The first move is under way; the second waits for its place in the buffer.
  EXPECT_EQ(StepperState.MoveState, 1);
  EXPECT_EQ(StepperState.MoveStartMs, 1000);
  EXPECT_EQ(RunState, kTimedWait);
  FakeClock = 1005;
  for (int k = 0; k < 3; ++k) RunSlice();
  EXPECT_EQ(StepperQueue.size(), 1u);
  FlushConsoleOutput();
  EXPECT_EQ(ConsoleAllText(), u"queued");

  // Three seconds of pause count: the first tick after it finds the axis 4 s along.
  FakeClock = 2000;
  RunSlice();
  PauseProgram();
  FakeClock = 5000;
  ContinueRun();
  RunSlice();
  EXPECT_NEAR(X(), (4 - 1.0 / 300) * 100 / 60 + 1.0 / 360, 1e-9);
  FakeClock = 7004;
  RunSlice();
  EXPECT_EQ(X(), 10);
  EXPECT_EQ(StepperState.MoveStartMs, 7004); // the way back begins at once
  StopRunningProgram();
  SetClockSourceForTests({});
}
