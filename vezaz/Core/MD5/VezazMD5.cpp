#include "VezazMD5.h"

#include <cstdio>
#include <cstring>

#include <openssl/evp.h>

namespace Vezaz {

VezazMD5::VezazMD5() : m_bFinalized(false), m_pContext(EVP_MD_CTX_new())
{
    std::memset(m_Digest, 0, sizeof(m_Digest));
    if (m_pContext != nullptr && EVP_DigestInit_ex(m_pContext, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(m_pContext);
        m_pContext = nullptr;
    }
}

VezazMD5::VezazMD5(const void* data, size_t length) : VezazMD5()
{
    Update(data, length);
    Finalize();
}

VezazMD5::~VezazMD5()
{
    EVP_MD_CTX_free(m_pContext);
}

void VezazMD5::Update(const void* data, size_t length)
{
    if (m_bFinalized || m_pContext == nullptr || length == 0)
        return;
    EVP_DigestUpdate(m_pContext, data, length);
}

void VezazMD5::Finalize()
{
    if (m_bFinalized || m_pContext == nullptr)
        return;
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_pContext, m_Digest, &size) == 1 && size == DIGEST_SIZE)
        m_bFinalized = true;
}

std::string VezazMD5::GetMD5() const
{
    if (!m_bFinalized)
        return std::string();
    char text[DIGEST_SIZE * 2 + 1];
    for (size_t i = 0; i < DIGEST_SIZE; ++i)
        std::snprintf(text + i * 2, 3, "%02x", m_Digest[i]);
    return std::string(text, DIGEST_SIZE * 2);
}

} // namespace Vezaz
