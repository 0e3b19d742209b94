/*
 * Runs single AES-128 blocks through libcrypto and fills buffers from getrandom. One macro list of
 * EVP names builds both the struct of function pointers and the loader's table, so the two stay in
 * step, and the cipher calls go through that struct only after LoadOptionalLibrary has succeeded.
 */
#include "platform/crypto/crypto.h"
#include "platform/loader/library_loader.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tav {

namespace {

// libcrypto is opened at the first AES block: nothing else needs it.
#define TAV_CRYPTO_FUNCTIONS(X)                                                                \
    X(EVP_CIPHER_CTX_free) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_set_padding)                 \
    X(EVP_CipherInit_ex) X(EVP_CipherUpdate) X(EVP_aes_128_ecb)
struct {
    TAV_CRYPTO_FUNCTIONS(TAV_FUNCTION_POINTER)
} Crypto;
#define TAV_CRYPTO_ENTRY(name) TAV_FUNCTION_ENTRY(Crypto, name),
OptionalLibrary CryptoLibrary{"the AES cipher (libcrypto)",
                              {"libcrypto.so.3", "libcrypto.so"},
                              {TAV_CRYPTO_FUNCTIONS(TAV_CRYPTO_ENTRY)}};

} // namespace

bool PlatformAes128Block(bool encrypt, const uint8_t key[16], const uint8_t in[16],
                         uint8_t out[16]) {
    // Cleared first, so the early returns also leave zeros; in must not overlap out, because it is
    // read only later.
    std::memset(out, 0, 16);
    if (!LoadOptionalLibrary(CryptoLibrary))
        return false;
    EVP_CIPHER_CTX* ctx = Crypto.EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    int written = 0;
    // With padding on, decryption would hold the block back for a final call and written would be
    // 0.
    bool ok =
        Crypto.EVP_CipherInit_ex(ctx, Crypto.EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
        Crypto.EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        Crypto.EVP_CipherUpdate(ctx, out, &written, in, 16) == 1 && written == 16;
    Crypto.EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        std::memset(out, 0, 16);
    return ok;
}

bool PlatformRandomBytes(uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        // getrandom may deliver fewer bytes than asked, so each call continues at done.
        const ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

} // namespace tav
