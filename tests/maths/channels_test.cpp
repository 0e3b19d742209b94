// PID channel timing and INIT's all-or-nothing rule, the reset before a run, the time
// step of sensor fusion, and the array argument services' finer points.
#include "core/clock.h"
#include "core/parse_state.h"
#include "hardware/hardware.h"
#include "interpreter/arrays.h"
#include "interpreter/block_linking.h"
#include "interpreter/interrupt_sources.h"
#include "interpreter/variables.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"
#include "support/statement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tav;
using tav::test::StatementMessage;

namespace {

// Runs MATH statements as program text through StatementMessage, then checks both the BASIC
// variables and the maths module's global channel and fusion state. An empty string from Run means
// that the statement went through; otherwise it holds the error text. The fixture's clock stands
// at 1000 ms until a test moves it, which makes due times and time steps exact, while PidStep is
// handed its own time. Variables, channels and routine names are shared globals, so they are reset
// before and after each test.
struct MathsTest : ::testing::Test {
    int64_t clockMs = 1000;
    void SetUp() override {
        ResetVariables(false);
        ResetMathChannels();
        ClearError();
        // The lambda reads a member of the fixture, so TearDown has to take the clock source away
        // before the fixture is destroyed.
        SetClockSourceForTests([this] { return clockMs; });
        // INIT accepts only a routine name it can find. The statements below write tick in lower
        // case and match this upper case key.
        RoutineLines.Insert(u"TICK") = 0;
    }
    void TearDown() override {
        SetClockSourceForTests({});
        RoutineLines.Clear();
        ResetMathChannels();
        ResetVariables(false);
        OptionBase = 0;
    }
    // Keys are upper case and carry the index in the name, as in P(10). A reference that is not
    // found gives -999, which none of the expected numbers here uses.
    double Number(std::u16string_view key) {
        const VarRef v = FindRefAt(0, key, false);
        return v ? v.Number() : -999;
    }
    std::string Run(std::u16string_view statement) {
        return TextToUtf8(StatementMessage(statement));
    }
};

TEST_F(MathsTest, ChannelFallsDueOncePerPeriodAndRebasesWhenFarBehind) {
    ASSERT_EQ(Run(u"DIM p(13)"), "");
    // Element 8 is the sample time in seconds: 0.1 gives a period of 100 ms, so START at clock
    // 1000 makes the first sample due at 1100.
    ASSERT_EQ(Run(u"p(8) = 0.1"), "");
    ASSERT_EQ(Run(u"MATH PID INIT 1, p(), tick"), "");
    ASSERT_EQ(Run(u"MATH PID START 1"), "");
    PidStep(1099);
    EXPECT_EQ(PidInterruptPending[1], 0);
    PidStep(1100);
    EXPECT_EQ(PidInterruptPending[1], 1);
    EXPECT_EQ(PidInterruptSub[1], u"TICK");
    EXPECT_EQ(PidChannels[1].NextDueMs, 1200);
    // Cleared by hand, since no program runs here to serve the interrupt; left set, it would hide
    // whether the next step raises it again.
    PidInterruptPending[1] = 0;
    // 3.5 periods late: one sample, the next one period after now.
    PidStep(1550);
    EXPECT_EQ(PidInterruptPending[1], 1);
    // The missed samples are dropped: counting on from the old due time would give 1300, already
    // past, and a burst of samples to catch up.
    EXPECT_EQ(PidChannels[1].NextDueMs, 1650);
    ASSERT_EQ(Run(u"MATH PID STOP 1"), "");
    // STOP also withdraws a sample that was pending but not yet served.
    EXPECT_EQ(PidInterruptPending[1], 0);
    PidStep(5000);
    EXPECT_EQ(PidInterruptPending[1], 0);
}

TEST_F(MathsTest, SampleTimeIsHeldBetweenOneMillisecondAndTheClocksReach) {
    ASSERT_EQ(Run(u"DIM p(13)"), "");
    // 0.0004 s is 0.4 ms, less than the clock can count. The period is raised to 1 ms, so the
    // first due time is 1000 + 1.
    ASSERT_EQ(Run(u"p(8) = 0.0004"), "");
    ASSERT_EQ(Run(u"MATH PID INIT 2, p(), tick"), "");
    ASSERT_EQ(Run(u"MATH PID START 2"), "");
    EXPECT_EQ(PidChannels[2].PeriodMs, 1);
    EXPECT_EQ(PidChannels[2].NextDueMs, 1001);
    // A sample time beyond the clock's range must not wrap its due time into the past.
    ASSERT_EQ(Run(u"p(8) = 1E300"), "");
    // START reads the sample time from the array again, so the new value counts without another
    // INIT.
    ASSERT_EQ(Run(u"MATH PID START 2"), "");
    EXPECT_GT(PidChannels[2].NextDueMs, clockMs);
    PidStep(clockMs + 1000000);
    EXPECT_EQ(PidInterruptPending[2], 0);
}

TEST_F(MathsTest, FailedInitLeavesARunningChannelAlone) {
    // q(12) has 13 elements, one fewer than a channel needs.
    ASSERT_EQ(Run(u"DIM p(13), q(12)"), "");
    ASSERT_EQ(Run(u"p(8) = 0.05"), "");
    ASSERT_EQ(Run(u"MATH PID INIT 1, p(), tick"), "");
    ASSERT_EQ(Run(u"MATH PID START 1"), "");
    EXPECT_NE(Run(u"MATH PID INIT 1, q(), tick"), "");
    EXPECT_NE(Run(u"MATH PID INIT 1, p(), nowhere"), "");
    EXPECT_EQ(PidChannels[1].Running, 1);
    // Neither refused INIT may have stored part of its arguments: the name is still that of the
    // first array, kept in upper case.
    EXPECT_EQ(PidChannels[1].ArrayName, u"P");
    // A good INIT stops it.
    ASSERT_EQ(Run(u"MATH PID INIT 1, p(), tick"), "");
    EXPECT_EQ(PidChannels[1].Running, 0);
}

TEST_F(MathsTest, ControllerStepOnAnIntegerArrayRoundsWhatItWritesBack) {
    ASSERT_EQ(Run(u"DIM INTEGER p(13)"), "");
    // Of the gains only p(0) is set, so the output is 1 * (2.5 - 0) = 2.5; the limits of -100 and
    // 100 are wide enough to let it through.
    for (const char16_t* line :
         {u"p(0) = 1", u"p(4) = -100", u"p(5) = 100", u"p(6) = -100", u"p(7) = 100"})
        ASSERT_EQ(Run(line), "");
    ASSERT_EQ(Run(u"MATH PID INIT 1, p(), tick"), "");
    ASSERT_EQ(Run(u"x = MATH(PID 1, 2.5, 0)"), "");
    EXPECT_EQ(Number(u"X"), 2.5);
    // The function returns 2.5 unrounded, but the integer elements hold 3: a half goes up here,
    // not to the even number 2.
    EXPECT_EQ(Number(u"P(10)"), 3);
    EXPECT_EQ(Number(u"P(13)"), 3);
    // A smaller array after REDIM is refused, not written past its end.
    ASSERT_EQ(Run(u"REDIM p(5)"), "");
    EXPECT_EQ(Run(u"x = MATH(PID 1, 1, 0)"),
              "MATH PID: pid_params!() must be a one dimensional numeric array of 14 elements, "
              "e.g. DIM pid_params!(13)");
    // The refused step must not have created the missing element either.
    EXPECT_FALSE(FindRefAt(0, u"P(13)", false));
}

TEST_F(MathsTest, HardwareResetFreesChannelsAndLevelsTheEstimate) {
    ASSERT_EQ(Run(u"DIM p(13)"), "");
    ASSERT_EQ(Run(u"p(8) = 0.05"), "");
    ASSERT_EQ(Run(u"MATH PID INIT 1, p(), tick"), "");
    ASSERT_EQ(Run(u"MATH PID START 1"), "");
    ASSERT_EQ(Run(u"MATH SENSORFUSION MAHONY 0, 1, 0, 1, 2, 3, a, b, c, 1, 1"), "");
    EXPECT_NE(FusionQuaternion[0], 1);
    EXPECT_NE(FusionLastCounter, 0);
    ResetSimulatedHardware();
    EXPECT_EQ(PidChannels[1].SetUp, 0);
    EXPECT_EQ(PidChannels[1].Running, 0);
    // The quaternion (1, 0, 0, 0) stands for no rotation, the level start position.
    const double rest[4] = {1, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FusionQuaternion[i], rest[i]);
    for (double term : FusionIntegral)
        EXPECT_EQ(term, 0);
    EXPECT_EQ(FusionLastCounter, 0);
}

TEST_F(MathsTest, FusionTimeStepIsTheGapLimitedToOneSecond) {
    // Gyroscope only (no accelerometer): the yaw rate of 1 rad/s is integrated alone.
    const char16_t* spin = u"MATH SENSORFUSION MAHONY 0, 0, 0, 0, 0, 1, p, r, y";
    ASSERT_EQ(Run(spin), "");
    // First call: 0.01 s, so q = (1, 0, 0, 0.005) and yaw = 2 atan(0.005).
    EXPECT_NEAR(Number(u"Y"), 2 * std::atan(0.005) * 180 / std::acos(-1.0), 1e-9);
    // Back to the level start, so the next call is a first call again and the pair below begins
    // from a known angle.
    ResetMathChannels();
    ASSERT_EQ(Run(spin), "");
    clockMs += 5000; // five seconds later counts as one
    ASSERT_EQ(Run(spin), "");
    // From about 0.57 degrees, one second at 1 rad/s: q3/q0 grows by 0.5.
    const double q3 = 0.005 + 0.5;
    // Each step adds half the rate times the time to the old values: q3 = 0.005 + 0.5 * 1 and q0 =
    // 1 - 0.5 * 0.005, that is 0.505 and 0.9975. Scaling the quaternion to length one changes both
    // alike and drops out of q3 / q0.
    const double q0 = 1 - 0.005 * 0.5;
    EXPECT_NEAR(Number(u"Y"), 2 * std::atan(q3 / q0) * 180 / std::acos(-1.0), 1e-9);
}

TEST_F(MathsTest, MahonyIntegralGrowsOnlyWithKi) {
    // The text ends after the first gain; each call below appends the second one, Ki. The
    // acceleration of (1, 1, 0) disagrees with the level estimate, which gives the integral an
    // error to collect.
    const char16_t* tilted = u"MATH SENSORFUSION MAHONY 0, 1, 1, 0, 0, 0, p, r, y, 1, ";
    ASSERT_EQ(Run(Text(tilted) + u"0"), "");
    EXPECT_EQ(FusionIntegral[0], 0);
    ASSERT_EQ(Run(Text(tilted) + u"0.5"), "");
    const double first = std::fabs(FusionIntegral[0]);
    EXPECT_GT(first, 0);
    clockMs += 10;
    ASSERT_EQ(Run(Text(tilted) + u"0.5"), "");
    EXPECT_GT(std::fabs(FusionIntegral[0]), first);
}

TEST_F(MathsTest, ZeroMagnetometerIsTheNineArgumentForm) {
    ASSERT_EQ(Run(u"MATH SENSORFUSION MADGWICK 0.2, 0.5, 0.8, 0.1, -0.2, 0.3, p, r, y"), "");
    const double nine[3] = {Number(u"P"), Number(u"R"), Number(u"Y")};
    // The filter carries its estimate from call to call, so the second form must also start from
    // level for the results to be equal to the last bit.
    ResetMathChannels();
    ASSERT_EQ(Run(u"MATH SENSORFUSION MADGWICK 0.2, 0.5, 0.8, 0.1, -0.2, 0.3, 0, 0, 0, p, r, y"),
              "");
    EXPECT_EQ(Number(u"P"), nine[0]);
    EXPECT_EQ(Number(u"R"), nine[1]);
    EXPECT_EQ(Number(u"Y"), nine[2]);
}

TEST_F(MathsTest, NumericArrayArgumentKeepsTheShapeOfTheLastRead) {
    ASSERT_EQ(Run(u"DIM m(1, 2), v(4)"), "");
    std::vector<double> values;
    SetStatementText(u"m()");
    ASSERT_EQ(ReadNumericArray(values), 6);
    SetStatementText(u"v()");
    // v() has one dimension of 5 elements, yet the shape globals still describe m() as 2 by 3. A
    // caller can thus read a matrix, then a further array, and still use the matrix's shape.
    ASSERT_EQ(NumericArrayArgument(values), 5);
    EXPECT_EQ(ArrayDimCount, 2);
    EXPECT_EQ(ArrayDim1Size, 2);
    EXPECT_EQ(ArrayDim2Size, 3);
}

TEST_F(MathsTest, ByteResultLimitsAndTrailingElements) {
    ASSERT_EQ(Run(u"DIM a(9)"), "");
    ASSERT_EQ(Run(u"a(9) = 77"), "");
    SetStatementText(u"a()");
    StoreByteResult({1, 2, 3}, u"CTX");
    EXPECT_FALSE(ErrorPending);
    EXPECT_EQ(Number(u"A(2)"), 3);
    // Only as many elements as there are result bytes are written; the rest of a longer array
    // keeps its values.
    EXPECT_EQ(Number(u"A(9)"), 77);
    SetStatementText(u"s$");
    // 255 bytes is the longest result a string takes; the next case is one byte over and must
    // report the error under the given name.
    StoreByteResult(std::vector<uint8_t>(255, 65), u"CTX");
    EXPECT_FALSE(ErrorPending);
    EXPECT_EQ(FindVariable(u"S$")->text.size(), 255u);
    SetStatementText(u"s$");
    StoreByteResult(std::vector<uint8_t>(256, 65), u"CTX");
    EXPECT_EQ(TextToUtf8(ErrorMessage),
              "CTX: the result is 256 bytes, too long for a string (use arrays)");
}

} // namespace
