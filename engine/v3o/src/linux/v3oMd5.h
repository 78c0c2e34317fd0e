#pragma once

#include <cstddef>
#include <cstdint>

// The platform's MD5 digest (RFC 1321), used to check downloaded resource
// packages. It lives in its own namespace: the account-login SDK brings a
// plain function of the same name, and a program links both.
namespace v3o {

constexpr size_t kMd5DigestBytes = 16;

// Writes the 16-byte digest of `length` bytes at `data` into `digest`. A null
// `data` counts as no bytes; nothing is written for a null `digest`.
void Md5HashBuffer(uint8_t* digest, const void* data, size_t length);

} // namespace v3o
