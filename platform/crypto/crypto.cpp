#include "platform/crypto/crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace tav {

bool PlatformAes128Block(bool encrypt, const uint8_t key[16], const uint8_t in[16],
                         uint8_t out[16]) {
    std::memset(out, 0, 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    int written = 0;
    bool ok =
        EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, out, &written, in, 16) == 1 && written == 16;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        std::memset(out, 0, 16);
    return ok;
}

bool PlatformRandomBytes(uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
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
