// Quaternion sub-commands of MATH. A quaternion is a five-element array: w, x, y, z and
// m, the length of the vector it was made from (1 for a rotation).
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "interpreter/expression.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <cmath>

namespace tav {

namespace {

using Quaternion = std::vector<double>; // w, x, y, z, m

// Succeeds only with exactly five values in q, so the callers can index 0 to 4 without further
// checks.
bool ReadQuaternion(Quaternion& q) {
    const int64_t n = ReadNumericArray(q);
    if (n < 0)
        return false;
    if (n != 5) {
        RaiseError(u"A quaternion is a 5 element array (w, x, y, z, m)");
        return false;
    }
    return true;
}

// The Hamilton product, in which order matters: i times j gives k, but j times i gives -k. For
// rotations, a * b turns by b first and then by a. The lengths in m are simply multiplied.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0], a[4] * b[4]};
}

// count numbers, each followed by a comma.
bool ReadNumbers(double* values, int count, const char* usage) {
    // The comma after the last number is required too, because the output array follows in each
    // command that uses this.
    for (int i = 0; i < count; ++i) {
        values[i] = EvaluateNumber();
        if (ErrorPending || !ExpectComma(usage))
            return false;
    }
    return true;
}

// The trailing zeros stand where the matrix commands pass columns and rows; a quaternion is a
// plain list of five.
void StoreQuaternion(const Quaternion& q) {
    StoreArrayResults(q, 5, 0, 0);
}

// Q_INVERT in(), out(): the conjugate
void QuaternionInvert() {
    Quaternion q;
    if (!ReadQuaternion(q) || !ExpectComma("Use MATH Q_INVERT in(), out()"))
        return;
    // Negating the vector part reverses the rotation. This equals the true inverse only for a
    // quaternion of unit length; nothing is rescaled here, and m is kept.
    StoreQuaternion({q[0], -q[1], -q[2], -q[3], q[4]});
}

// Q_VECTOR x, y, z, out()
void QuaternionVector() {
    double v[3];
    if (!ReadNumbers(v, 3, "Use MATH Q_VECTOR x, y, z, out()"))
        return;
    // The direction is stored at unit length and the real length in m: 3, 0, 4 becomes 0, 0.6, 0,
    // 0.8, 5. A zero vector has no direction and is stored as five zeros.
    const double m = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (m == 0)
        StoreQuaternion({0, 0, 0, 0, 0});
    else
        StoreQuaternion({0, v[0] / m, v[1] / m, v[2] / m, m});
}

// Q_CREATE theta, x, y, z, out()
void QuaternionCreate() {
    double v[4];
    if (!ReadNumbers(v, 4, "Use MATH Q_CREATE theta, x, y, z, out()"))
        return;
    // The axis may have any length but 0, as it is divided by m below.
    const double m = std::sqrt(v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
    if (m == 0) {
        RaiseError(u"MATH Q_CREATE: the axis can't be 0, 0, 0");
        return;
    }
    // Half the angle is used because Q_ROTATE applies the quaternion twice, once on each side.
    // Theta is in radians: pi about (0, 0, 2) gives nearly 0, 0, 0, 1 with m = 1.
    const double s = std::sin(v[0] / 2);
    StoreQuaternion({std::cos(v[0] / 2), v[1] / m * s, v[2] / m * s, v[3] / m * s, 1});
}

// Q_EULER yaw, pitch, roll, out()
void QuaternionEuler() {
    double v[3];
    if (!ReadNumbers(v, 3, "Use MATH Q_EULER yaw, pitch, roll, out()"))
        return;
    // Half angles in radians. The product below applies roll about x first, then pitch about y,
    // then yaw about z; with yaw alone it reduces to cy, 0, 0, sy.
    const double cy = std::cos(v[0] / 2), sy = std::sin(v[0] / 2);
    const double cp = std::cos(v[1] / 2), sp = std::sin(v[1] / 2);
    const double cr = std::cos(v[2] / 2), sr = std::sin(v[2] / 2);
    StoreQuaternion({cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy,
                     cr * sp * cy + sr * cp * sy, cr * cp * sy - sr * sp * cy, 1});
}

// Q_MULT a(), b(), out()
void QuaternionMult() {
    const char* usage = "Use MATH Q_MULT a(), b(), out()";
    Quaternion a, b;
    if (!ReadQuaternion(a) || !ExpectComma(usage) || !ReadQuaternion(b) || !ExpectComma(usage))
        return;
    StoreQuaternion(QuaternionMultiply(a, b));
}

// Q_ROTATE [,] rq(), in(), out()
void QuaternionRotate() {
    const char* usage = "Use MATH Q_ROTATE rq(), in(), out()";
    // A comma before the first argument is optional.
    AcceptToken(",");
    Quaternion rq, in;
    if (!ReadQuaternion(rq) || !ExpectComma(usage) || !ReadQuaternion(in) || !ExpectComma(usage))
        return;
    // The vector's length is set aside and put back at the end, since a rotation must not change
    // it.
    const double length = in[4];
    rq[4] = 1;
    in[4] = 1;
    const Quaternion t = QuaternionMultiply(rq, in);
    // Computes rq * in * conjugate(rq), which is a pure rotation when rq has unit length. A
    // quarter turn about z takes the vector 0, 1, 0, 0 to 0, 0, 1, 0.
    const Quaternion conjugate = {rq[0], -rq[1], -rq[2], -rq[3], 1};
    Quaternion out = QuaternionMultiply(t, conjugate);
    out[4] = length;
    StoreQuaternion(out);
}

} // namespace

// Returns false for a name that is not listed here, and true once a handler has run, even if that
// handler raised an error.
bool CmdMathQuaternion(const Text& sub) {
    if (sub == u"Q_INVERT")
        QuaternionInvert();
    else if (sub == u"Q_VECTOR")
        QuaternionVector();
    else if (sub == u"Q_CREATE")
        QuaternionCreate();
    else if (sub == u"Q_EULER")
        QuaternionEuler();
    else if (sub == u"Q_MULT")
        QuaternionMult();
    else if (sub == u"Q_ROTATE")
        QuaternionRotate();
    else
        return false;
    return true;
}

} // namespace tav
