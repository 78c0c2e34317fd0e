/*
 * Compares the MD5 function with known digests, written out as hex text by a small helper, and
 * then tries null pointers for input and output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "v3oMd5.h"

namespace {

// The digest must hold kMd5DigestBytes bytes; each gives two lower-case digits, leading zero
// included, to match the expected texts.
std::string Hex(const uint8_t* digest)
{
    std::string text;
    // Two digits and the terminator that snprintf writes.
    char pair[3];
    for (size_t i = 0; i < v3o::kMd5DigestBytes; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        text += pair;
    }
    return text;
}

} // namespace

// The 80 digits are longer than one 64-byte block, so the state must carry over between blocks.
// The last input has a zero byte inside, which shows that the length argument decides where the
// data ends.
TEST(Md5HashBuffer, MatchesTheReferenceDigests)
{
    struct
    {
        std::string input;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& row : rows) {
        uint8_t digest[v3o::kMd5DigestBytes] = {};
        v3o::Md5HashBuffer(digest, row.input.data(), row.input.size());
        EXPECT_EQ(Hex(digest), row.digest) << row.input;
    }
}

TEST(Md5HashBuffer, MissingInputIsTheEmptyDigestAndMissingOutputIsIgnored)
{
    uint8_t digest[v3o::kMd5DigestBytes] = {};
    // The length of 100 must be disregarded when the pointer is null, or the function would read
    // from it.
    v3o::Md5HashBuffer(digest, nullptr, 100);
    EXPECT_EQ(Hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
    v3o::Md5HashBuffer(nullptr, "abc", 3); // must not crash
}
