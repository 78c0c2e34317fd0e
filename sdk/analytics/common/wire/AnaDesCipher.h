#pragma once

#include <optional>
#include <vector>

struct ossl_lib_ctx_st;
struct ossl_provider_st;
struct evp_cipher_st;

// Single DES lives only in OpenSSL 3's "legacy" provider. This loads
// "legacy" and "default" into a library context of its own, so the
// process's default context is left as it is, and fetches DES-CBC there once.
class AnaDesCipher
{
public:
    static AnaDesCipher& instance();
    ~AnaDesCipher();
    AnaDesCipher(const AnaDesCipher&) = delete;
    AnaDesCipher& operator=(const AnaDesCipher&) = delete;

    // False when the provider or the cipher could not be loaded.
    bool available() const { return m_cipher != nullptr; }

    // key8 is the 8-byte key, also used as the IV.
    std::optional<std::vector<char>> run(const std::vector<char>& data, const unsigned char* key8, bool encrypt) const;

private:
    AnaDesCipher();

    ossl_lib_ctx_st* m_context = nullptr;
    ossl_provider_st* m_legacy = nullptr;
    ossl_provider_st* m_default = nullptr;
    evp_cipher_st* m_cipher = nullptr;
};
