#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace Vezaz {

// The MD5 message digest (RFC 1321), used to check enciphered configuration
// files. The block transform, padding and length encoding are libcrypto's.
class VezazMD5
{
public:
    static constexpr size_t DIGEST_SIZE = 16;

    VezazMD5();
    // Initialises, feeds the data and finalises at once.
    VezazMD5(const void* data, size_t length);
    ~VezazMD5();

    VezazMD5(const VezazMD5&) = delete;
    VezazMD5& operator=(const VezazMD5&) = delete;

    // Ignored once finalised.
    void Update(const void* data, size_t length);
    void Finalize();
    // The 16 digest bytes as 32 lower-case hexadecimal digits; empty before
    // Finalize.
    std::string GetMD5() const;

private:
    struct ContextFree
    {
        void operator()(evp_md_ctx_st* context) const;
    };

    bool m_bFinalized;
    std::unique_ptr<evp_md_ctx_st, ContextFree> m_Context; // null when libcrypto refused MD5
    unsigned char m_Digest[DIGEST_SIZE];
};

} // namespace Vezaz
