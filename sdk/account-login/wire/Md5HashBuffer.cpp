/*
 * Hashes a buffer with OpenSSL's one-shot digest; negative lengths count as empty, and a failed
 * digest yields sixteen zero bytes.
 */
#include "Md5HashBuffer.h"

#include <cstring>
#include <openssl/evp.h>

void Md5HashBuffer(uint8_t* out, const uint8_t* in, int32_t length)
{
    static const uint8_t kEmpty = 0;
    unsigned int size = 0;
    if (length < 0)
        length = 0;
    if (EVP_Digest(length > 0 ? in : &kEmpty, static_cast<size_t>(length), out, &size, EVP_md5(), nullptr) != 1)
        std::memset(out, 0, 16);
}
