/*
 * Computes an MD5 digest through a libcrypto context: construct, Update any number of times,
 * Finalize once, then read the text. If the context can't be created or initialised it is null,
 * Update and Finalize do nothing, and GetMD5 returns an empty string.
 */
#include "VezazMD5.h"

#include <cstdio>
#include <cstring>

#include <openssl/evp.h>

namespace Vezaz {

void VezazMD5::ContextFree::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

VezazMD5::VezazMD5() : m_bFinalized(false), m_Context(EVP_MD_CTX_new())
{
    std::memset(m_Digest, 0, sizeof(m_Digest));
    // A context that failed to initialise is dropped, so one null check covers both kinds of
    // failure.
    if (m_Context != nullptr && EVP_DigestInit_ex(m_Context.get(), EVP_md5(), nullptr) != 1)
        m_Context.reset();
}

VezazMD5::VezazMD5(const void* data, size_t length) : VezazMD5()
{
    Update(data, length);
    Finalize();
}

VezazMD5::~VezazMD5() = default;

void VezazMD5::Update(const void* data, size_t length)
{
    if (m_bFinalized || m_Context == nullptr || length == 0)
        return;
    EVP_DigestUpdate(m_Context.get(), data, length);
}

void VezazMD5::Finalize()
{
    if (m_bFinalized || m_Context == nullptr)
        return;
    unsigned int size = 0;
    // Marked final only on success, which keeps GetMD5 from presenting a partial digest.
    if (EVP_DigestFinal_ex(m_Context.get(), m_Digest, &size) == 1 && size == DIGEST_SIZE)
        m_bFinalized = true;
}

std::string VezazMD5::GetMD5() const
{
    if (!m_bFinalized)
        return std::string();
    // Each snprintf writes two digits and a terminator that the next one overwrites: byte 10
    // becomes "0a". The last terminator needs the extra char.
    char text[DIGEST_SIZE * 2 + 1];
    for (size_t i = 0; i < DIGEST_SIZE; ++i)
        std::snprintf(text + i * 2, 3, "%02x", m_Digest[i]);
    return std::string(text, DIGEST_SIZE * 2);
}

} // namespace Vezaz
