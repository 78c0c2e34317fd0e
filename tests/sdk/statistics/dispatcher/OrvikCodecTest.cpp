/*
 * Checks the cipher and compression helpers of OrvikCodec against known bytes and by round trips.
 * ChiperRC4 changes its buffer in place, while GZip and GUnzip fill a second vector and return 0,
 * or -1 when they refuse the input.
 */
#include "OrvikCodec.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

TEST(OrvikCodec, Rc4UsesTheKeyCharactersAsKeyBytes)
{
    std::vector<uint8_t> bytes = Bytes("[{}]");
    // The 32 characters are used as 32 key bytes, not decoded from hex into 16.
    OrvikCodec::ChiperRC4(bytes, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF0, 0x95, 0xD3, 0x75}));
    OrvikCodec::ChiperRC4(bytes, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(bytes, Bytes("[{}]"));
}

TEST(OrvikCodec, Rc4MatchesThePublishedVector)
{
    std::vector<uint8_t> bytes = Bytes("Plaintext");
    OrvikCodec::ChiperRC4(bytes, "Key");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
}

TEST(OrvikCodec, GzipRoundTripsAcrossBufferSteps)
{
    for (size_t size : {size_t(1), size_t(256), size_t(100000)}) {
        std::vector<uint8_t> in(size);
        uint32_t seed = 7;
        // Pseudo-random bytes hardly compress, so the packed form of the largest case stays about
        // as long as its input.
        for (auto& byte : in)
            byte = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
        std::vector<uint8_t> packed, unpacked;
        ASSERT_EQ(OrvikCodec::GZip(in, packed), 0) << size;
        ASSERT_GE(packed.size(), 2u);
        // 1F 8B is the signature that opens a gzip stream.
        EXPECT_EQ(packed[0], 0x1F);
        EXPECT_EQ(packed[1], 0x8B);
        ASSERT_EQ(OrvikCodec::GUnzip(packed, unpacked), 0) << size;
        EXPECT_EQ(unpacked, in);
    }
}

TEST(OrvikCodec, GunzipRefusesEmptyDamagedCutAndOversizedInput)
{
    std::vector<uint8_t> in(5000, 'a');
    std::vector<uint8_t> packed, out;
    ASSERT_EQ(OrvikCodec::GZip(in, packed), 0);
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + long(packed.size() / 2));
    std::vector<uint8_t> damaged = packed;
    // Byte 2 of a gzip header names the compression method; flipped, 8 becomes F7, which is not
    // deflate.
    damaged[2] ^= 0xFF;
    EXPECT_EQ(OrvikCodec::GZip({}, out), -1);
    EXPECT_EQ(OrvikCodec::GUnzip({}, out), -1);
    EXPECT_EQ(OrvikCodec::GUnzip(cut, out), -1);
    EXPECT_EQ(OrvikCodec::GUnzip(damaged, out), -1);
    EXPECT_EQ(OrvikCodec::GUnzip(Bytes("not compressed at all"), out), -1);
    // The stream is intact but unpacks to 5000 bytes, over the limit of 1000.
    EXPECT_EQ(OrvikCodec::GUnzip(packed, out, 1000), -1);
}
