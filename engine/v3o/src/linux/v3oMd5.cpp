/*
 * Computes an MD5 digest with OpenSSL's one-shot EVP call.
 */
#include "v3oMd5.h"

#include <cstring>
#include <openssl/evp.h>

namespace v3o {

void Md5HashBuffer(uint8_t* digest, const void* data, size_t length)
{
    if (!digest)
        return;
    static const uint8_t kNothing = 0;
    if (!data)
        length = 0;
    unsigned int size = 0;
    // The function returns no status, so a failed digest shows only as sixteen zero bytes.
    if (EVP_Digest(length > 0 ? data : &kNothing, length, digest, &size, EVP_md5(), nullptr) != 1)
        std::memset(digest, 0, kMd5DigestBytes);
}

} // namespace v3o
