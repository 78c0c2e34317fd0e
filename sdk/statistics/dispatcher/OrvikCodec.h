#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The report body's codecs.
namespace OrvikCodec {

// RC4 over the buffer in place; the key's characters themselves are the key
// bytes (32 hex characters give 32 bytes). The keystream starts afresh on
// every call, so the same call enciphers and deciphers. An empty key leaves
// the buffer alone.
void ChiperRC4(std::vector<uint8_t>& bytes, const std::string& key);
// gzip (RFC 1952) at the default level; 0 on success, -1 on empty input or
// a zlib failure.
int32_t GZip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
// Inflates gzip or zlib data; 0 on success, -1 on empty, damaged or cut
// input, or output beyond maxOut bytes.
int32_t GUnzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t maxOut = 64u << 20);

} // namespace OrvikCodec
