// The numeric kernels of MATH against published reference values: CRC check values,
// AES-128 test vectors, Base64 vectors, a hand-worked transform, chi-square and gamma.
#include "deploy/crc16.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace tav;

namespace {

// Calls the numeric kernels directly on lists of bytes or doubles, without going through BASIC
// statements. Results are compared with known vectors, with a second way of reaching the same
// number (another CRC routine, the direct Fourier sum, erfc) or with small cases worked by hand.
// The helpers turn literals into byte lists and back; Hex takes two digits per byte and drops an
// odd last digit. Random data comes from fixed seeds, so a failure can be repeated.
std::vector<uint8_t> Hex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Text8(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(CrcTest, CheckValuesOfTheCatalogue) {
    // One parameter set and the checksum it must give. In the usual CRC model refIn feeds each
    // byte lowest bit first, and refOut mirrors the register before xorOut is applied.
    struct Case {
        const char* name;
        int width;
        uint64_t poly, init, xorOut;
        bool refIn, refOut;
        uint64_t check;
    };
    // Some rows differ in little, which helps to place a fault: XMODEM and IBM-3740 differ only in
    // the initial value, XMODEM and KERMIT only in the two reflections. Width 12 covers a register
    // that is not a whole number of bytes.
    const Case cases[] = {
        {"CRC-8/SMBUS", 8, 0x07, 0, 0, false, false, 0xF4},
        {"CRC-12/DECT", 12, 0x80F, 0, 0, false, false, 0xF5B},
        {"CRC-16/XMODEM", 16, 0x1021, 0, 0, false, false, 0x31C3},
        {"CRC-16/MODBUS", 16, 0x8005, 0xFFFF, 0, true, true, 0x4B37},
        {"CRC-16/KERMIT", 16, 0x1021, 0, 0, true, true, 0x2189},
        {"CRC-16/IBM-3740", 16, 0x1021, 0xFFFF, 0, false, false, 0x29B1},
        {"CRC-32/ISO-HDLC", 32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true, 0xCBF43926},
        {"CRC-32/MPEG-2", 32, 0x04C11DB7, 0xFFFFFFFF, 0, false, false, 0x0376E6E7},
        {"CRC-32C", 32, 0x1EDC6F41, 0xFFFFFFFF, 0xFFFFFFFF, true, true, 0xE3069283},
        {"CRC32 defaults", 32, 0x04C11DB7, 0, 0, false, false, 0x89A1897F},
    };
    // The nine digits are the customary input for CRC check values, hence the length of 9 in the
    // call below.
    const std::vector<uint8_t> data = Bytes("123456789");
    for (const Case& c : cases) {
        CrcParameters p;
        p.width = c.width;
        p.polynomial = c.poly;
        p.initial = c.init;
        p.finalXor = c.xorOut;
        p.reflectIn = c.refIn;
        p.reflectOut = c.refOut;
        EXPECT_EQ(CrcChecksum(data, 9, p), c.check) << c.name;
    }
}

TEST(CrcTest, Crc16DefaultsAgreeWithTheXmodemTransfer) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(1000);
    for (uint8_t& b : data)
        b = uint8_t(random());
    // Initial value, final XOR and reflection stay at their defaults; the two routines agree only
    // while those are zero and off.
    CrcParameters p;
    p.width = 16;
    p.polynomial = 0x1021;
    // Each length takes the front part of the same data. Length 0 leaves the register at its
    // initial value, so both must return that.
    for (size_t n : {size_t(0), size_t(1), size_t(128), size_t(1000)})
        EXPECT_EQ(CrcChecksum(data, int64_t(n), p), Crc16Xmodem(data.data(), n)) << n;
}

TEST(AesTest, Fips197ExampleInEcb) {
    const std::vector<uint8_t> key = Hex("000102030405060708090a0b0c0d0e0f");
    const std::vector<uint8_t> plain = Hex("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> out, back;
    // The first argument is 1 to encrypt and 0 to decrypt, and a return of 1 means success. ECB
    // uses no IV, so the list is empty and the output is the bare 16-byte block.
    ASSERT_EQ(Aes128ByteLists(1, u"ECB", key, plain, {}, 0, out), 1);
    EXPECT_EQ(out, Hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    ASSERT_EQ(Aes128ByteLists(0, u"ECB", key, out, {}, 0, back), 1);
    EXPECT_EQ(back, plain);
}

// NIST SP 800-38A, F.2.1/F.2.2 (CBC) and F.5.1/F.5.2 (CTR): the cipher text follows the
// IV, and decrypting IV + cipher text gives the plain text back.
TEST(AesTest, Sp80038aVectorsInCbcAndCtr) {
    const std::vector<uint8_t> key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    // Four blocks of 16 bytes, so the chaining in CBC and the counting in CTR are checked beyond
    // the first block.
    const std::vector<uint8_t> plain = Hex("6bc1bee22e409f96e93d7e117393172a"
                                           "ae2d8a571e03ac9c9eb76fac45af8e51"
                                           "30c81c46a35ce411e5fbc1191a0a52ef"
                                           "f69f2445df4f9b17ad2b417be66c3710");
    struct Case {
        const char16_t* mode;
        const char* iv;
        const char* cipher;
    };
    const Case cases[] = {
        {u"CBC", "000102030405060708090a0b0c0d0e0f",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        // The counter's last byte is FF: the second block carries into byte 14.
        {u"CTR", "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> iv = Hex(c.iv);
        // Expected starts as a copy of the IV; the cipher text is appended below, giving 16 + 64 =
        // 80 bytes.
        std::vector<uint8_t> expected = iv, out, back;
        const std::vector<uint8_t> cipher = Hex(c.cipher);
        expected.insert(expected.end(), cipher.begin(), cipher.end());
        // The 1 after the IV says that the caller supplies it; with 0, as in the next test, the
        // function makes its own.
        ASSERT_EQ(Aes128ByteLists(1, c.mode, key, plain, iv, 1, out), 1);
        EXPECT_EQ(out, expected);
        // A given IV is ignored when decrypting: the one in front of the data counts.
        ASSERT_EQ(
            Aes128ByteLists(0, c.mode, key, out, Hex("00000000000000000000000000000000"), 1, back),
            1);
        EXPECT_EQ(back, plain);
    }
}

TEST(AesTest, AnIvMadeForUsIsFreshEveryTime) {
    const std::vector<uint8_t> key(16, 7), plain(32, 1);
    std::vector<uint8_t> one, two, back;
    ASSERT_EQ(Aes128ByteLists(1, u"CTR", key, plain, {}, 0, one), 1);
    ASSERT_EQ(Aes128ByteLists(1, u"CTR", key, plain, {}, 0, two), 1);
    // The 16 bytes of the IV it made plus 32 of cipher text.
    EXPECT_EQ(one.size(), 48u);
    // Only the leading IVs are compared. With the same key and IV, CTR would repeat its key
    // stream, so two equal IVs are a real failure.
    EXPECT_NE(std::vector<uint8_t>(one.begin(), one.begin() + 16),
              std::vector<uint8_t>(two.begin(), two.begin() + 16));
    // No IV is passed: decryption takes it from the first 16 bytes of its input.
    ASSERT_EQ(Aes128ByteLists(0, u"CTR", key, two, {}, 0, back), 1);
    EXPECT_EQ(back, plain);
}

TEST(Base64Test, Rfc4648VectorsBothWays) {
    // Lengths 0 to 6 cover each remainder of a division by 3: one byte left over gives two padding
    // signs, two give one, none gives none.
    const char* cases[][2] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::vector<uint8_t> encoded, decoded;
        Base64ListCodec(1, Bytes(c[0]), encoded);
        EXPECT_EQ(Text8(encoded), c[1]);
        Base64ListCodec(0, encoded, decoded);
        EXPECT_EQ(Text8(decoded), c[0]);
    }
}

TEST(Base64Test, DecoderSkipsLineBreaksStopsAtStrangersAndNeedsNoPadding) {
    // Each character carries 6 bits. The final "Yg" of the third case holds 12, enough for one
    // byte, while a lone "Z" holds too few for any. The equals sign ends the data, so what follows
    // it in the fourth case is not decoded.
    const char* cases[][2] = {{"Zm9v\r\nYmFy", "foobar"}, {" Zm 9v\t", "foo"},  {"Zm9vYg", "foob"},
                              {"Zm8=Zm9v", "fo"},         {"Zm9v*YmFy", "foo"}, {"Z", ""}};
    for (const auto& c : cases) {
        std::vector<uint8_t> decoded;
        Base64ListCodec(0, Bytes(c[0]), decoded);
        EXPECT_EQ(Text8(decoded), c[1]) << c[0];
    }
}

TEST(FourierTest, FourSamplesByHand) {
    std::vector<double> re = {1, 2, 3, 4}, im(4, 0.0);
    FourierTransform(re, im, false);
    // For k = 1 the factors are 1, -i, -1 and i: 1 - 2i - 3 + 4i = -2 + 2i. This fixes the sign of
    // the exponent in the forward transform.
    const double expectRe[] = {10, -2, -2, -2}, expectIm[] = {0, 2, 0, -2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(re[size_t(k)], expectRe[k], 1e-12) << k;
        EXPECT_NEAR(im[size_t(k)], expectIm[k], 1e-12) << k;
    }
    // The inverse also divides by the count; without that the samples would come back as 4, 8, 12
    // and 16.
    FourierTransform(re, im, true);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(re[size_t(k)], k + 1, 1e-12);
}

TEST(FourierTest, FastTransformMatchesTheDirectSum) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-100, 100);
    // The radix-two method needs a power of two, so this length works as long as
    // kDirectFourierLimit is one itself.
    const size_t n = 2 * size_t(kDirectFourierLimit);
    std::vector<double> re(n), im(n);
    for (size_t k = 0; k < n; ++k) {
        re[k] = value(random);
        im[k] = value(random);
    }
    for (bool inverse : {false, true}) {
        // Both transforms overwrite their input, so each gets its own copy.
        std::vector<double> directRe = re, directIm = im, fastRe = re, fastIm = im;
        DirectFourierSum(directRe, directIm, inverse);
        RadixTwoFourier(fastRe, fastIm, inverse);
        double scale = 0, worst = 0;
        for (size_t k = 0; k < n; ++k) {
            // The error is judged against the largest result, because rounding errors grow with
            // the size of the numbers.
            scale = std::max(scale, std::hypot(directRe[k], directIm[k]));
            worst = std::max(worst, std::hypot(directRe[k] - fastRe[k], directIm[k] - fastIm[k]));
        }
        EXPECT_LT(worst, scale * 1e-9) << inverse;
    }
}

TEST(ChiSquareTest, TwoByTwoTableFollowsTheClosedForm) {
    // Each row is a 2 by 2 table, written row by row.
    const double cells[][4] = {{10, 20, 20, 10}, {3, 9, 14, 2}, {1, 2, 2, 4}, {50, 5, 7, 61}};
    for (const auto& c : cells) {
        const double a = c[0], b = c[1], cc = c[2], d = c[3], n = a + b + cc + d;
        const double closed =
            n * (a * d - b * cc) * (a * d - b * cc) / ((a + b) * (cc + d) * (a + cc) * (b + d));
        const double chi = ChiSquare({a, b, cc, d}, 2, 2);
        EXPECT_NEAR(chi, closed, 1e-9 * (1 + closed));
        // One degree of freedom: Q(1/2, x/2) = erfc(sqrt(x/2)).
        EXPECT_NEAR(GammaQ(0.5, chi / 2), std::erfc(std::sqrt(chi / 2)), 1e-10);
    }
    // The first table again: 60 * (100 - 400)^2 / 30^4 = 6.667, and half of that is 10 / 3.
    EXPECT_NEAR(GammaQ(0.5, 10.0 / 3), 0.0098232745, 1e-9);
}

TEST(ChiSquareTest, LogGammaAtKnownPoints) {
    // Gamma(1/2) is the square root of pi, Gamma(1) and Gamma(2) are 1, and Gamma(10) is 9! =
    // 362880.
    EXPECT_NEAR(LogGamma(0.5), std::log(std::sqrt(std::acos(-1.0))), 1e-10);
    EXPECT_NEAR(LogGamma(1), 0, 1e-10);
    EXPECT_NEAR(LogGamma(2), 0, 1e-10);
    EXPECT_NEAR(LogGamma(10), std::log(362880.0), 1e-9);
    // Both branches of GammaQ: Q(2, x) = e^-x (1 + x).
    for (double x : {0.5, 2.0, 3.5, 12.0})
        EXPECT_NEAR(GammaQ(2, x), std::exp(-x) * (1 + x), 1e-10) << x;
    // At x = 0 the upper tail is the whole distribution, so the answer is exactly 1.
    EXPECT_EQ(GammaQ(2, 0), 1);
}

TEST(MatrixTest, DeterminantWithPivotingAndAKnownInverse) {
    // Rows (0, 1, 2), (1, 0, 3), (4, -3, 8): the first pivot must come from below.
    const std::vector<double> m = {0, 1, 2, 1, 0, 3, 4, -3, 8};
    // The elimination works inside the list it is given, so it gets a copy and m is still whole
    // for the inverse.
    std::vector<double> copy = m, inverse;
    // Along the first row: 0 * 9 - 1 * (8 - 12) + 2 * (-3 - 0) = 4 - 6 = -2. A row exchange flips
    // the sign, so a wrong count of exchanges would give +2.
    EXPECT_NEAR(MatrixGaussEliminate(copy, 3), -2, 1e-12);
    MatrixInverse(m, 3, inverse);
    const double expected[] = {-4.5, 7, -1.5, -2, 4, -1, 1.5, -2, 0.5};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(inverse[size_t(k)], expected[k], 1e-12) << k;
    // The second row is twice the first, so nothing is left to pivot on and the determinant is
    // exactly 0.
    std::vector<double> singular = {1, 2, 2, 4};
    EXPECT_EQ(MatrixGaussEliminate(singular, 2), 0);
}

} // namespace
