// What the files of the MATH statement and function share among themselves: the
// sub-command handlers, the numeric kernels (kept apart from parsing so tests reach
// them), the PID channels and the orientation estimate of sensor fusion.
#pragma once
#include "core/text.h"
#include "core/value.h"
#include "language/number_format.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// ---- Dispatch ----
// The sub-commands after those CmdMath handles itself; the word is read, the cursor after it.
void CmdMathMore(const Text& sub);
// The MATH( ) words after those FuncMath handles itself; the cursor after the word.
void EvalMathExtra(const Text& word, Value& result);

// ---- Sub-command handlers (cursor after the word) ----
// M_INVERSE, M_TRANSPOSE, M_MULT, V_NORMALISE/V_NORMALIZE, V_MULT, V_CROSS, V_ROTATE:
// false when sub is none of them.
bool CmdMathMatrix(const Text& sub);
// Q_INVERT, Q_VECTOR, Q_CREATE, Q_EULER, Q_MULT, Q_ROTATE: false when sub is none of them.
bool CmdMathQuaternion(const Text& sub);
void CmdMathFft();
void CmdMathAes128();
void CmdMathPid();
void CmdMathSensorFusion();

// ---- Function handlers (cursor after the word; the ")" is FuncMath's) ----
void EvalMathCrc(const Text& word, Value& result);
void EvalMathChi(const Text& word, Value& result);
void EvalMathBase64(Value& result);
void EvalMathPid(Value& result);

// ---- Shared pieces ----
// A count or size in decimal digits, for messages.
inline Text CountText(int64_t n) { return FormatNumber(double(n)); }
// A whole array NAME() taken as a target: where it lives and its shape.
struct ArrayTarget {
    int64_t level = 0; // call level that holds it
    Text name;         // upper case, without "()"
    int64_t ndims = 1, ub1 = 0, ub2 = 0;
    bool isString = false, isInteger = false;
    int64_t count = 0; // elements
};
// NAME() at the cursor (the current level, then the globals); false after an error.
bool ParseArrayTarget(ArrayTarget& t);
// A number stored into flat element k (first index fastest) as a plain assignment
// stores it.
void SetFlatNumber(const ArrayTarget& t, int64_t k, double x);
// An integer stored into flat element k: exactly into an integer array.
void SetFlatInteger(const ArrayTarget& t, int64_t k, int64_t n);
// Flat element k of the target's array as it is now (none when the array is gone or
// smaller); made marks it as reached.
VarRef FlatElement(const ArrayTarget& t, int64_t k, bool made);

// The generator of MATH RANDOMIZE and MATH(RAND): a whole number 0 to 2147483646.
void SeedMathRandom(uint64_t seed);
int64_t NextMathRandom();

// ---- Numeric kernels ----
// Gaussian elimination with partial pivoting of an N x N matrix in flat order (element
// (column i, row j) at i + j*N), in place, left upper-triangular: the determinant.
double MatrixGaussEliminate(std::vector<double>& matrix, int64_t n);
// The N x N inverse by Gauss-Jordan elimination; the caller has checked det != 0.
void MatrixInverse(const std::vector<double>& matrix, int64_t n, std::vector<double>& inverse);

// The discrete Fourier transform of n = re.size() complex values in place: forward
// sum of x_j e^(-2 pi i jk/n), unscaled; inverse with e^(+2 pi i jk/n), divided by n.
// n must be a power of two >= 2. Up to 4096 values the direct n^2 sum, above that a
// radix-2 transform with the same convention.
constexpr int64_t kDirectFourierLimit = 4096;
void FourierTransform(std::vector<double>& re, std::vector<double>& im, bool inverse);
// The two ways, unscaled in both directions (tests hold one against the other).
void DirectFourierSum(std::vector<double>& re, std::vector<double>& im, bool inverse);
void RadixTwoFourier(std::vector<double>& re, std::vector<double>& im, bool inverse);

// ln Gamma(x) for x > 0 (Lanczos, six terms) and the upper regularised incomplete gamma
// function Q(a, x).
double LogGamma(double x);
double GammaQ(double a, double x);
// Pearson's chi-square statistic of a table of c columns and r rows in flat order
// (cell (i, j) at i + j*c); cells whose expected count is 0 are left out.
double ChiSquare(const std::vector<double>& table, int64_t columns, int64_t rows);

// A CRC of the first count bytes in the Williams (Rocksoft) parameter model, bit by bit.
struct CrcParameters {
    int width = 32;          // 8, 12, 16 or 32
    uint64_t polynomial = 0; // without its top bit
    uint64_t initial = 0;
    uint64_t finalXor = 0;
    bool reflectIn = false;
    bool reflectOut = false;
};
uint64_t CrcChecksum(const std::vector<uint8_t>& bytes, int64_t count, const CrcParameters& p);
uint64_t ReflectBits(uint64_t value, int n);

// ---- PID controller channels 1..8 ----
struct PidChannelRecord {
    int SetUp = 0;          // INIT completed
    int Running = 0;        // START given
    int64_t ArrayScope = 0; // call level of the parameter array (always 0: globals)
    Text ArrayName;         // upper case, without "()"
    int64_t Dimensions = 1;
    int64_t ArrayUpperBound = 0;
    int ArrayIsString = 0;
    int ArrayIsInteger = 0;
    Text Callback;         // the SUB started at every sample
    int64_t PeriodMs = 0;  // at least 1
    int64_t NextDueMs = 0; // ms clock of the next sample
    // The pending flag is the dispatcher's PidInterruptPending[channel].
};
inline PidChannelRecord PidChannels[9];
// The tick's step: raises the pending flag of every running channel that is due.
void PidStep(int64_t now);
// The reset before and after every run: channels free, fusion estimate back to rest.
void ResetMathChannels();

// ---- Sensor fusion ----
inline double FusionQuaternion[4] = {1, 0, 0, 0};
inline double FusionIntegral[3] = {0, 0, 0};
inline int64_t FusionLastCounter = 0; // NowNs() at the previous call; 0 = none yet

} // namespace tav
