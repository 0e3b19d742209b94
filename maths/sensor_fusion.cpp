// MATH SENSORFUSION: one step of Madgwick's or Mahony's orientation filter from an
// accelerometer, a gyroscope and optionally a magnetometer, giving pitch, roll and yaw
// in degrees. The estimate lives for the run and is shared by both filters.
#include "core/clock.h"
#include "core/parse_state.h"
#include "interpreter/expression.h"
#include "interpreter/variables.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <cmath>

namespace tav {

namespace {

// Turns one set of sensor readings into pitch, roll and yaw by advancing a shared orientation
// quaternion. CmdMathSensorFusion parses the whole statement first, then takes the time step and
// lets MadgwickStep or MahonyStep change FusionQuaternion in place. It then brings the quaternion
// back to unit length and derives the angles from it. Because the state carries over between
// calls, results depend on earlier calls and on the time between them. Both filters fall back to
// the gyroscope alone when the accelerometer reads all zeros.
const char* const kFusionUsage = "Use MATH SENSORFUSION MAHONY | MADGWICK ax, ay, az, gx, gy, gz, "
                                 "[mx, my, mz,] pitch, roll, yaw [, p1 [, p2]]";

// Seconds since the previous call: 0.01 for the first, at most 1, never 0.
double FusionTimeStep() {
    const int64_t now = NowNs();
    double dt = 0.01;
    // A stored time of 0 marks that no call has been made since the last reset.
    if (FusionLastCounter != 0) {
        dt = double(now - FusionLastCounter) / 1e9;
        // The gyroscope rate is taken as constant over the step, so a long pause must not be
        // integrated in full.
        if (dt > 1)
            dt = 1;
        if (dt <= 0)
            dt = 0.000001;
    }
    FusionLastCounter = now;
    return dt;
}

// Scales v to unit length in place. When the length is 0 or not a number it returns false and
// leaves v alone, which the callers use to skip a correction.
bool Normalise(double* v, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    const double length = std::sqrt(sum);
    if (!(length > 0))
        return false;
    for (int i = 0; i < n; ++i)
        v[i] /= length;
    return true;
}

// The earth's field in the body frame as the estimate sees it: bx (horizontal), bz.
void ReferenceField(const double* q, const double* m, double& bx, double& bz) {
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    // Rotates the measured field from the sensor's axes to the earth's, using the current
    // estimate. Its horizontal parts hx and hy are merged into the single length bx, so the
    // field's own heading serves as the zero of yaw. With q = 1, 0, 0, 0 and m = 0, 0.6, 0.8 this
    // gives bx = 0.6 and bz = 0.8.
    const double hx = 2 * (m[0] * (0.5 - q2 * q2 - q3 * q3) + m[1] * (q1 * q2 - q0 * q3) +
                           m[2] * (q1 * q3 + q0 * q2));
    const double hy = 2 * (m[0] * (q1 * q2 + q0 * q3) + m[1] * (0.5 - q1 * q1 - q3 * q3) +
                           m[2] * (q2 * q3 - q0 * q1));
    bx = std::sqrt(hx * hx + hy * hy);
    bz = 2 * (m[0] * (q1 * q3 - q0 * q2) + m[1] * (q2 * q3 + q0 * q1) +
              m[2] * (0.5 - q1 * q1 - q2 * q2));
}

// Corrects the gyroscope rates with a proportional and integral term from the direction error,
// then integrates them into the quaternion. The arrays a, g and m are overwritten.
void MahonyStep(double* a, double* g, double* m, bool magnetometer, double kp, double ki,
                double dt) {
    double* q = FusionQuaternion;
    // The old components are copied because the update at the end changes q one element at a time,
    // and each line needs the values from before.
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    if (Normalise(a, 3)) {
        // Half the direction of gravity that the estimate predicts: 0, 0, 0.5 when level. The
        // error is the cross product of the measured and predicted directions, 0 when they agree.
        const double vx = q1 * q3 - q0 * q2, vy = q0 * q1 + q2 * q3, vz = q0 * q0 - 0.5 + q3 * q3;
        double e[3] = {a[1] * vz - a[2] * vy, a[2] * vx - a[0] * vz, a[0] * vy - a[1] * vx};
        if (magnetometer && Normalise(m, 3)) {
            double bx = 0, bz = 0;
            ReferenceField(q, m, bx, bz);
            const double wx = bx * (0.5 - q2 * q2 - q3 * q3) + bz * (q1 * q3 - q0 * q2);
            const double wy = bx * (q1 * q2 - q0 * q3) + bz * (q0 * q1 + q2 * q3);
            const double wz = bx * (q0 * q2 + q1 * q3) + bz * (0.5 - q1 * q1 - q2 * q2);
            e[0] += m[1] * wz - m[2] * wy;
            e[1] += m[2] * wx - m[0] * wz;
            e[2] += m[0] * wy - m[1] * wx;
        }
        for (int i = 0; i < 3; ++i) {
            // With ki at 0 or below the stored sum is cleared, so that a later call with a
            // positive ki doesn't start from an old one.
            if (ki > 0) {
                FusionIntegral[i] += 2 * ki * e[i] * dt;
                g[i] += FusionIntegral[i];
            } else {
                FusionIntegral[i] = 0;
            }
            // The factor 2 makes up for the halved directions above.
            g[i] += 2 * kp * e[i];
        }
    }
    // A quaternion changes at half the rotation rate, hence 0.5. The rates must be in radians a
    // second.
    for (int i = 0; i < 3; ++i)
        g[i] *= 0.5 * dt;
    q[0] += -q1 * g[0] - q2 * g[1] - q3 * g[2];
    q[1] += q0 * g[0] + q2 * g[2] - q3 * g[1];
    q[2] += q0 * g[1] - q1 * g[2] + q3 * g[0];
    q[3] += q0 * g[2] + q1 * g[1] - q2 * g[0];
}

// Integrates the gyroscope rate while stepping against the gradient of the mismatch between
// predicted and measured directions. It neither uses nor clears FusionIntegral.
void MadgwickStep(double* a, const double* g, double* m, bool magnetometer, double beta,
                  double dt) {
    double* q = FusionQuaternion;
    const double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
    double rate[4] = {
        0.5 * (-q1 * g[0] - q2 * g[1] - q3 * g[2]), 0.5 * (q0 * g[0] + q2 * g[2] - q3 * g[1]),
        0.5 * (q0 * g[1] - q1 * g[2] + q3 * g[0]), 0.5 * (q0 * g[2] + q1 * g[1] - q2 * g[0])};
    if (Normalise(a, 3)) {
        const double ax = a[0], ay = a[1], az = a[2];
        double s[4];
        if (magnetometer && Normalise(m, 3)) {
            double bx = 0, bz = 0;
            ReferenceField(q, m, bx, bz);
            // f1 to f3 are the predicted direction of gravity minus the measured one; all three
            // are 0 for a level estimate and a reading of 0, 0, 1.
            const double f1 = 2 * (q1 * q3 - q0 * q2) - ax;
            const double f2 = 2 * (q0 * q1 + q2 * q3) - ay;
            const double f3 = 2 * (0.5 - q1 * q1 - q2 * q2) - az;
            const double f4 = bx * (0.5 - q2 * q2 - q3 * q3) + bz * (q1 * q3 - q0 * q2) - m[0];
            const double f5 = bx * (q1 * q2 - q0 * q3) + bz * (q0 * q1 + q2 * q3) - m[1];
            const double f6 = bx * (q0 * q2 + q1 * q3) + bz * (0.5 - q1 * q1 - q2 * q2) - m[2];
            s[0] = -2 * q2 * f1 + 2 * q1 * f2 - bz * q2 * f4 + (-bx * q3 + bz * q1) * f5 +
                   bx * q2 * f6;
            s[1] = 2 * q3 * f1 + 2 * q0 * f2 - 4 * q1 * f3 + bz * q3 * f4 +
                   (bx * q2 + bz * q0) * f5 + (bx * q3 - 2 * bz * q1) * f6;
            s[2] = -2 * q0 * f1 + 2 * q3 * f2 - 4 * q2 * f3 + (-2 * bx * q2 - bz * q0) * f4 +
                   (bx * q1 + bz * q3) * f5 + (bx * q0 - 2 * bz * q2) * f6;
            s[3] = 2 * q1 * f1 + 2 * q2 * f2 + (-2 * bx * q3 + bz * q1) * f4 +
                   (-bx * q0 + bz * q2) * f5 + bx * q1 * f6;
        } else {
            // The same gradient as the f1 to f3 terms above, multiplied out so that the products
            // which cancel are gone.
            s[0] = 4 * q0 * q2 * q2 + 2 * q2 * ax + 4 * q0 * q1 * q1 - 2 * q1 * ay;
            s[1] = 4 * q1 * q3 * q3 - 2 * q3 * ax + 4 * q0 * q0 * q1 - 2 * q0 * ay - 4 * q1 +
                   8 * q1 * q1 * q1 + 8 * q1 * q2 * q2 + 4 * q1 * az;
            s[2] = 4 * q0 * q0 * q2 + 2 * q0 * ax + 4 * q2 * q3 * q3 - 2 * q3 * ay - 4 * q2 +
                   8 * q2 * q1 * q1 + 8 * q2 * q2 * q2 + 4 * q2 * az;
            s[3] = 4 * q1 * q1 * q3 - 2 * q1 * ax + 4 * q2 * q2 * q3 - 2 * q2 * ay;
        }
        // Only the gradient's direction is used, and beta sets the size of the correction. A zero
        // gradient means the estimate already fits, and the correction is skipped.
        if (Normalise(s, 4))
            for (int i = 0; i < 4; ++i)
                rate[i] -= beta * s[i];
    }
    for (int i = 0; i < 4; ++i)
        q[i] += rate[i] * dt;
}

} // namespace

// SENSORFUSION MAHONY | MADGWICK ax, ay, az, gx, gy, gz, [mx, my, mz,] pitch, roll, yaw
//   [, p1 [, p2]]
void CmdMathSensorFusion() {
    const bool madgwick = MatchKeyword("MADGWICK");
    if (!madgwick && !MatchKeyword("MAHONY")) {
        RaiseError(kFusionUsage);
        return;
    }
    std::vector<Text> pieces;
    // The pieces are only counted here, since the count alone tells which optional arguments are
    // there; the values are parsed one by one below.
    SplitArguments(RestOfStatement(), pieces);
    const int count = int(pieces.size());
    if (count < 9 || count > 14) {
        RaiseError(kFusionUsage);
        return;
    }
    // 9 to 11 arguments mean no magnetometer and 0 to 2 tuning values; 12 to 14 mean the same with
    // one. So 11 is six readings, three results, p1 and p2.
    const bool magnetometerGiven = count >= 12;
    const int tuning = count - (magnetometerGiven ? 12 : 9);
    if (madgwick && tuning == 2) {
        RaiseError(u"MATH SENSORFUSION MADGWICK takes one tuning value (beta)");
        return;
    }
    double readings[9] = {};
    const int readingCount = magnetometerGiven ? 9 : 6;
    for (int i = 0; i < readingCount; ++i) {
        readings[i] = EvaluateNumber();
        if (ErrorPending || !ExpectComma(kFusionUsage))
            return;
    }
    int64_t resultAt[3] = {};
    for (int i = 0; i < 3; ++i) {
        SkipBlanks();
        // The position of each result is noted and the reference parsed once to step over it,
        // because the tuning values behind it are needed before there is anything to assign.
        resultAt[i] = ParsePosition;
        if (!ParseVariableRef() || ErrorPending || (i < 2 && !ExpectComma(kFusionUsage)))
            return;
    }
    // p1 is beta for Madgwick and kp for Mahony; p2 is ki, which is off unless given.
    double p1 = madgwick ? 0.5 : 10, p2 = 0;
    if (AcceptToken(",")) {
        p1 = EvaluateNumber();
        if (!ErrorPending && AcceptToken(","))
            p2 = EvaluateNumber();
    }
    if (ErrorPending)
        return;

    double* a = readings;
    double* g = readings + 3;
    double* m = readings + 6;
    // Three zeros count as no magnetometer, so the step runs on the other two sensors.
    const bool magnetometer = magnetometerGiven && !(m[0] == 0 && m[1] == 0 && m[2] == 0);
    // Taken only after all arguments have parsed, so a statement that fails earlier changes
    // neither the stored time nor the estimate.
    const double dt = FusionTimeStep();
    if (madgwick)
        MadgwickStep(a, g, m, magnetometer, p1, dt);
    else
        MahonyStep(a, g, m, magnetometer, p1, p2, dt);
    double* q = FusionQuaternion;
    // If no direction is left to scale, the estimate starts again from no rotation.
    if (!Normalise(q, 4)) {
        q[0] = 1;
        q[1] = q[2] = q[3] = 0;
    }

    constexpr double kDegrees = 57.29577951308232;
    double t = 2 * (q[1] * q[3] - q[0] * q[2]);
    // Rounding can push t just past 1 or -1, where asin would give no number.
    t = t > 1 ? 1 : t < -1 ? -1 : t;
    const double angles[3] = {-std::asin(t) * kDegrees,
                              std::atan2(2 * (q[0] * q[1] + q[2] * q[3]),
                                         q[0] * q[0] - q[1] * q[1] - q[2] * q[2] + q[3] * q[3]) *
                                  kDegrees,
                              std::atan2(2 * (q[1] * q[2] + q[0] * q[3]),
                                         q[0] * q[0] + q[1] * q[1] - q[2] * q[2] - q[3] * q[3]) *
                                  kDegrees};
    // Each result variable is found again: an index of one may have changed another.
    for (int i = 0; i < 3 && !ErrorPending; ++i) {
        ParsePosition = resultAt[i];
        if (const VarRef v = ParseVariableRef(); v && !ErrorPending)
            AssignNumber(v, angles[i]);
    }
    // Assigning the results moved the parser back to them, so it is put past the end of the
    // statement, beyond any tuning values.
    ParsePosition = StatementLength + 1;
}

} // namespace tav
