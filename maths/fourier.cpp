// MATH FFT: the discrete Fourier transform of a power-of-two number of samples.
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <cmath>
#include <utility>

namespace tav {

namespace {

// Converts between samples and their spectrum, with real and imaginary parts held in two vectors
// of equal length. CmdMathFft reads the mode and the input array, fills the vectors and checks
// their length before FourierTransform replaces their contents, by the direct sum or the radix-2
// method according to size. Only the inverse is scaled, so a forward transform followed by an
// inverse returns the signal, apart from rounding.
constexpr double kTwoPi = 6.283185307179586;

// c[i] = cos(2 pi i / n), s[i] = sin(2 pi i / n).
void TwiddleTables(size_t n, std::vector<double>& c, std::vector<double>& s) {
    // Each angle is computed from its own index, not by repeated rotation, so rounding errors do
    // not build up along the table.
    c.resize(n);
    s.resize(n);
    for (size_t i = 0; i < n; ++i) {
        c[i] = std::cos(kTwoPi * double(i) / double(n));
        s[i] = std::sin(kTwoPi * double(i) / double(n));
    }
}

bool IsPowerOfTwo(int64_t n) {
    // n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 is 4.
    return n >= 2 && (n & (n - 1)) == 0;
}

} // namespace

void DirectFourierSum(std::vector<double>& re, std::vector<double>& im, bool inverse) {
    const size_t n = re.size();
    std::vector<double> c, s;
    TwiddleTables(n, c, s);
    // Separate outputs are needed because every k reads all the original samples.
    std::vector<double> outRe(n, 0.0), outIm(n, 0.0);
    for (size_t k = 0; k < n; ++k) {
        double sumRe = 0, sumIm = 0;
        for (size_t j = 0; j < n; ++j) {
            // The table covers one turn, so the angle index wraps: with n = 8, j = 3 and k = 5, 15
            // becomes 7.
            const size_t t = (j * k) % n;
            if (inverse) {
                sumRe += re[j] * c[t] - im[j] * s[t];
                sumIm += re[j] * s[t] + im[j] * c[t];
            } else {
                sumRe += re[j] * c[t] + im[j] * s[t];
                sumIm += im[j] * c[t] - re[j] * s[t];
            }
        }
        outRe[k] = sumRe;
        outIm[k] = sumIm;
    }
    re.swap(outRe);
    im.swap(outIm);
}

void RadixTwoFourier(std::vector<double>& re, std::vector<double>& im, bool inverse) {
    const size_t n = re.size();
    std::vector<double> c, s;
    TwiddleTables(n, c, s);
    for (size_t i = 1, j = 0; i < n; ++i) { // bit-reversed order
        size_t bit = n >> 1;
        // Adds one to j from its top bit downwards, clearing set bits until a clear one is found.
        // For n = 8, j runs 4, 2, 6, 1, 5, 3, 7.
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    const double sign = inverse ? 1.0 : -1.0; // e^(sign 2 pi i t / n)
    for (size_t length = 2; length <= n; length <<= 1) {
        // step fits the full table to the shorter block: with n = 8 and length = 4, j = 1 reads
        // entry 2, a quarter turn.
        const size_t half = length / 2, step = n / length;
        for (size_t start = 0; start < n; start += length) {
            for (size_t j = 0; j < half; ++j) {
                const double wr = c[j * step], wi = sign * s[j * step];
                const size_t a = start + j, b = a + half;
                const double vr = re[b] * wr - im[b] * wi;
                const double vi = re[b] * wi + im[b] * wr;
                // The b half is written first because it needs the old values at a.
                re[b] = re[a] - vr;
                im[b] = im[a] - vi;
                re[a] += vr;
                im[a] += vi;
            }
        }
    }
}

void FourierTransform(std::vector<double>& re, std::vector<double>& im, bool inverse) {
    // The n^2 sum of a long signal would hold the one interpreter thread for minutes.
    if (int64_t(re.size()) <= kDirectFourierLimit)
        DirectFourierSum(re, im, inverse);
    else
        RadixTwoFourier(re, im, inverse);
    // The forward transform of 1, 0, 0, 0 is four ones; the inverse sums them to 4 at index 0, and
    // dividing by 4 restores the 1.
    if (inverse)
        for (size_t k = 0; k < re.size(); ++k) {
            re[k] /= double(re.size());
            im[k] /= double(re.size());
        }
}

// FFT [INVERSE | MAGNITUDE | PHASE] in(), out()
void CmdMathFft() {
    const char* usage = "Use MATH FFT signal(), fft(), MATH FFT INVERSE fft(), signal(), MATH FFT "
                        "MAGNITUDE | PHASE signal(), out()";
    enum { Plain, Inverse, Magnitude, Phase } mode = Plain;
    if (MatchKeyword("INVERSE"))
        mode = Inverse;
    else if (MatchKeyword("MAGNITUDE"))
        mode = Magnitude;
    else if (MatchKeyword("PHASE"))
        mode = Phase;
    std::vector<double> in;
    const int64_t count = ReadNumericArray(in);
    if (count < 0 || !ExpectComma(usage))
        return;
    std::vector<double> re, im;
    if (mode == Inverse) {
        // These sizes describe the array just read, which must hold a real and an imaginary part
        // for each k, side by side.
        if (ArrayDimCount != 2 || ArrayDim1Size != 2) {
            RaiseError(u"MATH FFT INVERSE needs the fft(1, n) array that MATH FFT made");
            return;
        }
        const size_t n = size_t(ArrayDim2Size);
        re.resize(n);
        im.resize(n);
        for (size_t k = 0; k < n; ++k) {
            re[k] = in[2 * k];
            im[k] = in[2 * k + 1];
        }
    } else {
        re = std::move(in);
        im.assign(re.size(), 0.0);
    }
    const int64_t n = int64_t(re.size());
    // The radix-2 path depends on this: its halving and block steps fit only a power of two. A
    // single sample is refused too.
    if (!IsPowerOfTwo(n)) {
        RaiseError(u"MATH FFT: the number of samples must be a power of 2");
        return;
    }
    FourierTransform(re, im, mode == Inverse);
    std::vector<double> out(size_t(mode == Plain ? 2 * n : n));
    for (size_t k = 0; k < size_t(n); ++k) {
        switch (mode) {
        case Plain:
            out[2 * k] = re[k];
            out[2 * k + 1] = im[k];
            break;
        case Inverse:
            // The imaginary part is dropped; for the spectrum of a real signal it holds only
            // rounding residue.
            out[k] = re[k];
            break;
        case Magnitude:
            out[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
            break;
        case Phase:
            // The angle is in radians, from -pi to pi.
            out[k] = std::atan2(im[k], re[k]);
            break;
        }
    }
    // The plain result is stored as 2 by n, the shape that INVERSE accepts; the other modes store
    // n plain values.
    if (mode == Plain)
        StoreArrayResults(out, 2 * n, 2, n);
    else
        StoreArrayResults(out, n, 0, 0);
}

} // namespace tav
