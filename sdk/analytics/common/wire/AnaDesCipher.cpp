/*
 * Runs single DES in CBC mode over a whole buffer through OpenSSL's EVP interface. The one shared
 * object loads its providers and fetches the cipher on first use, then holds them until it is
 * destroyed. Each run makes its own cipher context, so runs have only the fetched cipher in
 * common. If that fetch failed, every run gives nothing.
 */
#include "AnaDesCipher.h"

#include "AnaLog.h"

#include <climits>
#include <memory>
#include <openssl/evp.h>
#include <openssl/provider.h>

AnaDesCipher& AnaDesCipher::instance()
{
    static AnaDesCipher cipher;
    return cipher;
}

AnaDesCipher::AnaDesCipher()
{
    m_context = OSSL_LIB_CTX_new();
    if (m_context) {
        m_legacy = OSSL_PROVIDER_load(m_context, "legacy");
        m_default = OSSL_PROVIDER_load(m_context, "default");
        // DES-CBC comes from the legacy provider, so the fetch has to follow the load.
        m_cipher = EVP_CIPHER_fetch(m_context, "DES-CBC", nullptr);
    }
    if (!m_cipher)
        AnaLog::Write("DES-CBC is not available (OpenSSL legacy provider missing); bodies cannot be enciphered");
}

AnaDesCipher::~AnaDesCipher()
{
    // The cipher belongs to a provider and the providers to the context, so they are released in
    // that order.
    EVP_CIPHER_free(m_cipher);
    if (m_legacy)
        OSSL_PROVIDER_unload(m_legacy);
    if (m_default)
        OSSL_PROVIDER_unload(m_default);
    OSSL_LIB_CTX_free(m_context);
}

std::optional<std::vector<char>> AnaDesCipher::run(const std::vector<char>& data, const unsigned char* key8,
                                                   bool encrypt) const
{
    // EVP takes lengths as int; the margin of 16 keeps the padded size within int too.
    if (!m_cipher || data.size() > INT_MAX - 16)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || !EVP_CipherInit_ex2(ctx.get(), m_cipher, key8, key8, encrypt ? 1 : 0, nullptr))
        return std::nullopt;
    // Enciphering with padding yields exactly (n + 8) rounded down to a
    // multiple of 8; deciphering never yields more than its input.
    std::vector<char> out(encrypt ? (data.size() + 8) & ~size_t(7) : data.size() + 8);
    int written = 0, last = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (!EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(data.size())) ||
        !EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last))
        return std::nullopt;
    // For 13 bytes enciphered, the update writes 8 and the final call 8 more with the padding, so
    // 16 remain.
    out.resize(static_cast<size_t>(written + last));
    return out;
}
