// AES-128 in ECB, CBC and CTR mode and Base64 on byte lists, the MATH AES128 statement
// and the MATH(BASE64 ...) function. The block cipher is the platform's; the chaining
// modes, the counter and the Base64 coder are built here.
#include "core/parse_state.h"
#include "interpreter/arrays.h"
#include "maths/maths.h"
#include "maths/maths_internal.h"
#include "platform/crypto/crypto.h"

#include <cstring>

namespace tav {

// Encrypts and decrypts lists of bytes with AES-128, converts them to and from Base64, and parses
// the two BASIC forms that offer this. CmdMathAes128 and EvalMathBase64 read their arguments into
// byte vectors, hand them to Aes128ByteLists or Base64ListCodec, and pass the finished list to
// StoreByteResult. Input is copied out before anything is stored, so one variable can serve as
// both source and target. No state is kept between calls apart from the parser's cursor and error
// flag, which the statement code must keep in step.
int AesBlock(int encrypt, const uint8_t key[16], const uint8_t in[16], uint8_t out[16]) {
    return PlatformAes128Block(encrypt != 0, key, in, out) ? 1 : 0;
}

// Returns 1 with out filled, or 0 with an error raised and out empty. The output must be a
// different vector from key, in and iv, because it is cleared before they are read.
int Aes128ByteLists(int encrypt, std::u16string_view mode, const std::vector<uint8_t>& key,
                    const std::vector<uint8_t>& in, const std::vector<uint8_t>& iv, int hasIv,
                    std::vector<uint8_t>& out) {
    out.clear();
    if (key.size() != 16) {
        RaiseError(u"AES128: the key must be 16 bytes (128 bits), not " +
                   CountText(int64_t(key.size())));
        return 0;
    }
    // Whole blocks are required in CTR mode too; no padding is added or removed, so the caller has
    // to pad the data.
    if (in.empty() || in.size() % 16 != 0) {
        RaiseError(u"AES128: the input must be a multiple of 16 bytes long (it is " +
                   CountText(int64_t(in.size())) + u")");
        return 0;
    }
    if (hasIv && iv.size() != 16) {
        RaiseError(u"AES128: the IV must be 16 bytes, not " + CountText(int64_t(iv.size())));
        return 0;
    }
    // Anything that is neither ECB nor CBC falls through to the CTR branch, so the caller must
    // pass one of the three upper-case names.
    const bool ecb = mode == u"ECB", cbc = mode == u"CBC";
    // Outside ECB the first 16 bytes are the IV, so 32 is the smallest input that also holds a
    // block of data.
    if (!ecb && !encrypt && in.size() < 32) {
        RaiseError(u"AES128: " + Text(mode) +
                   u" decryption needs the 16 byte IV followed by the data");
        return 0;
    }
    uint8_t chain[16] = {}; // CBC: the previous cipher block; CTR: the counter
    size_t start = 0;
    if (!ecb) {
        if (!encrypt) {
            std::memcpy(chain, in.data(), 16);
            start = 16;
        } else if (hasIv) {
            std::memcpy(chain, iv.data(), 16);
        } else if (!PlatformRandomBytes(chain, 16)) {
            // A guessable IV would repeat CTR counters under one key: better none.
            RaiseError(u"AES128: the system could not make a random IV (give one)");
            return 0;
        }
        // The IV leads the output so that decryption can find it: 32 bytes of CBC input give 48
        // bytes, and decrypting those 48 gives 32 back.
        if (encrypt)
            out.assign(chain, chain + 16);
    }
    out.reserve(out.size() + in.size() - start);
    uint8_t block[16], work[16], result[16];
    int ok = 1;
    for (size_t at = start; at < in.size() && ok; at += 16) {
        std::memcpy(block, in.data() + at, 16);
        if (ecb) {
            ok = AesBlock(encrypt, key.data(), block, result);
        } else if (cbc && encrypt) {
            for (int i = 0; i < 16; ++i)
                work[i] = block[i] ^ chain[i];
            // Each cipher block is mixed into the next plain block, so chain must be updated after
            // the cipher call and before the next turn.
            ok = AesBlock(1, key.data(), work, result);
            std::memcpy(chain, result, 16);
        } else if (cbc) {
            ok = AesBlock(0, key.data(), block, result);
            // The XOR follows the cipher here, undoing the encryption order. The next chain value
            // is the cipher block that was read, not the plain result, which is why block is kept
            // intact.
            for (int i = 0; i < 16; ++i)
                result[i] ^= chain[i];
            std::memcpy(chain, block, 16);
        } else { // CTR: the same both ways
            // The counter is encrypted for both directions; XOR with the same key stream restores
            // the data, so encrypt must not be passed on here.
            ok = AesBlock(1, key.data(), chain, work);
            for (int i = 0; i < 16; ++i)
                result[i] = block[i] ^ work[i];
            // Adds one to the counter as a 16-byte big-endian number. The loop goes on only while
            // a byte wraps to 0: an ending of 00 FF becomes 01 00 and stops there, and sixteen FF
            // bytes wrap to all zeros.
            for (int i = 15; i >= 0 && ++chain[i] == 0; --i) {
            }
        }
        out.insert(out.end(), result, result + 16);
    }
    // The loop appends a block before it tests ok, so a failed call leaves a useless block at the
    // end; clearing out discards it with the rest.
    if (!ok) {
        out.clear();
        RaiseError(u"AES128: the system's AES cipher failed");
        return 0;
    }
    return 1;
}

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(uint8_t c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

// The two vectors must be distinct, since out is emptied first. Decoding raises no error: it keeps
// what was decoded before the first character that ends the text.
void Base64ListCodec(int encode, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    out.clear();
    if (encode) {
        out.reserve((in.size() + 2) / 3 * 4);
        for (size_t i = 0; i < in.size(); i += 3) {
            const size_t left = in.size() - i;
            // Up to three bytes fill 24 bits from the top, with missing ones as zero. The bytes 4D
            // 61 give 4D6100, whose six-bit parts 19, 22 and 4 are "TWE", and the absent third
            // byte makes the last character "=".
            const uint32_t group = uint32_t(in[i]) << 16 |
                                   (left > 1 ? uint32_t(in[i + 1]) << 8 : 0) |
                                   (left > 2 ? uint32_t(in[i + 2]) : 0);
            out.push_back(uint8_t(kBase64Alphabet[group >> 18 & 63]));
            out.push_back(uint8_t(kBase64Alphabet[group >> 12 & 63]));
            out.push_back(left > 1 ? uint8_t(kBase64Alphabet[group >> 6 & 63]) : uint8_t('='));
            out.push_back(left > 2 ? uint8_t(kBase64Alphabet[group & 63]) : uint8_t('='));
        }
        return;
    }
    uint32_t bits = 0;
    int held = 0;
    for (uint8_t c : in) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        const int v = Base64Value(c);
        if (v < 0)
            break; // "=" padding or the first character outside the alphabet ends the text
        // Six bits enter per character and a byte leaves once eight are held. For "TWE=", T and W
        // give 1238 with 12 bits held, so 1238 >> 4 is 4D; E then yields 61 and leaves two spare
        // bits, which are dropped.
        bits = (bits << 6 | uint32_t(v)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(uint8_t(bits >> held));
        }
    }
}

// AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in, out [, iv]
void CmdMathAes128() {
    const char* usage = "Use MATH AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in, out [, iv]";
    int encrypt = 0;
    if (MatchKeyword("ENCRYPT"))
        encrypt = 1;
    else if (!MatchKeyword("DECRYPT")) {
        RaiseError(usage);
        return;
    }
    const char16_t* mode = MatchKeyword("CBC")   ? u"CBC"
                           : MatchKeyword("ECB") ? u"ECB"
                           : MatchKeyword("CTR") ? u"CTR"
                                                 : nullptr;
    if (!mode) {
        RaiseError(usage);
        return;
    }
    AcceptToken(",");
    std::vector<uint8_t> key, in, iv, out;
    if (!ParseByteSource(key) || !ExpectComma(usage) || !ParseByteSource(in) || !ExpectComma(usage))
        return;
    SkipBlanks();
    // The output is stepped over and only its position noted, because an optional IV may follow it
    // and the result is not known yet.
    const int64_t target = ParsePosition;
    SkipVariableOrArray();
    if (ErrorPending)
        return;
    int hasIv = 0;
    if (AcceptToken(",")) {
        if (!ParseByteSource(iv))
            return;
        hasIv = 1;
    }
    const int64_t end = ParsePosition;
    if (!Aes128ByteLists(encrypt, mode, key, in, iv, hasIv, out))
        return;
    // The cursor goes back to the output argument for the store, then on to the end of the
    // statement so that the IV is not parsed again. The target is written only after the cipher
    // has succeeded.
    ParsePosition = target;
    StoreByteResult(out, u"MATH AES128");
    if (!ErrorPending)
        ParsePosition = end;
}

// BASE64 ENCODE | DECODE in, out
void EvalMathBase64(Value& result) {
    const char* usage = "Use MATH(BASE64 ENCODE | DECODE in, out)";
    int encode = 0;
    if (MatchKeyword("ENCODE"))
        encode = 1;
    else if (!MatchKeyword("DECODE")) {
        RaiseError(usage);
        return;
    }
    AcceptToken(",");
    std::vector<uint8_t> in, out;
    if (!ParseByteSource(in) || !ExpectComma(usage))
        return;
    Base64ListCodec(encode, in, out);
    StoreByteResult(out, u"MATH(BASE64)");
    // The function's value is the number of bytes stored; after an error result is left as it was.
    if (!ErrorPending)
        InitValue(result, double(out.size()));
}

} // namespace tav
