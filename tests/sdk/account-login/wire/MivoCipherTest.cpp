/*
 * Checks the block cipher from both ends: ciphertext length, round trips, one fixed vector, and
 * refusal of damaged input or short buffers. The Encrypt and Decrypt helpers wrap the C-style
 * calls, whose length argument carries the capacity in and the real size out. Padding bytes come
 * from a filler that a test may replace, and TearDown removes the replacement so that the next
 * test does not inherit it.
 */
#include "MivoCipher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const uint8_t kKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

class MivoCipher : public ::testing::Test
{
protected:
    void TearDown() override { SetMivoFillerForTest(nullptr); }

    static std::vector<uint8_t> Encrypt(const std::vector<uint8_t>& plain)
    {
        // Encryption adds at least 10 bytes and rounds up to a multiple of 8, so it grows the text
        // by 17 at most: 7 bytes become 24.
        std::vector<uint8_t> out(plain.size() + 17);
        int32_t length = static_cast<int32_t>(out.size());
        EXPECT_TRUE(MivoEncrypt(0, plain.data(), static_cast<int32_t>(plain.size()), kKey, out.data(), &length));
        out.resize(static_cast<size_t>(length));
        return out;
    }

    static bool Decrypt(const std::vector<uint8_t>& cipher, int32_t capacity, std::vector<uint8_t>& plain)
    {
        plain.assign(static_cast<size_t>(capacity) + 1, 0xEE);
        int32_t length = capacity;
        bool ok = MivoDecrypt(0, cipher.data(), static_cast<int32_t>(cipher.size()), kKey, plain.data(), &length);
        // After a failure the vector keeps its capacity + 1 bytes, so callers look at it only when
        // the result is true.
        if (ok)
            plain.resize(static_cast<size_t>(length));
        return ok;
    }
};

std::vector<uint8_t> Bytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(0x41 + i);
    return bytes;
}

} // namespace

TEST_F(MivoCipher, CipherLengthFollowsPadRuleAndRoundTrips)
{
    struct Case
    {
        size_t plain;
        size_t cipher;
    };
    // The length is plain + 10 rounded up to a multiple of 8. 6 + 10 fills 16 exactly, while 7 +
    // 10 = 17 spills over into 24; 14 and 15 straddle the next step in the same way.
    for (Case c : {Case{0, 16}, Case{6, 16}, Case{7, 24}, Case{14, 24}, Case{15, 32}, Case{100, 112}}) {
        SCOPED_TRACE(c.plain);
        std::vector<uint8_t> plain = Bytes(c.plain);
        std::vector<uint8_t> cipher = Encrypt(plain);
        EXPECT_EQ(cipher.size(), c.cipher);
        EXPECT_EQ(MivoEncryptedLength(static_cast<int32_t>(c.plain)), static_cast<int32_t>(c.cipher));
        std::vector<uint8_t> back;
        ASSERT_TRUE(Decrypt(cipher, 200, back));
        EXPECT_EQ(back, plain);
    }
}

// Worked out by hand from the cipher's definition: big-endian words, 16 TEA
// rounds, head byte 03 (p = 3 for three bytes), zero padding and salt.
TEST_F(MivoCipher, FixedVectorWithZeroFiller)
{
    // With the filler fixed, the output depends on key and text alone and can be compared byte for
    // byte.
    SetMivoFillerForTest([] { return uint8_t(0); });
    std::vector<uint8_t> cipher = Encrypt({'a', 'b', 'c'});
    const std::vector<uint8_t> expected = {0x0D, 0x88, 0xC9, 0xE5, 0x70, 0x88, 0x9D, 0xA4,
                                           0x1E, 0xD7, 0x62, 0x05, 0xFC, 0xB0, 0x00, 0x0C};
    EXPECT_EQ(cipher, expected);
}

TEST_F(MivoCipher, TeaBlockInvertsAndHighHeadBitsAreIgnored)
{
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, enc[8], dec[8];
    TeaEncryptECB(block, kKey, enc);
    TeaDecryptECB(enc, kKey, dec);
    EXPECT_EQ(std::vector<uint8_t>(dec, dec + 8), std::vector<uint8_t>(block, block + 8));

    // A filler of FF sets every high bit of the head byte; the pad count
    // still comes from the low three bits alone.
    SetMivoFillerForTest([] { return uint8_t(0xFF); });
    // 5 + 10 leaves one pad byte to reach 16, so the head byte is F9 here and its low three bits
    // give 1.
    std::vector<uint8_t> plain = Bytes(5);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Decrypt(Encrypt(plain), 64, back));
    EXPECT_EQ(back, plain);
}

TEST_F(MivoCipher, DecryptRejectsBadLengthsAndDamagedTail)
{
    std::vector<uint8_t> cipher = Encrypt(Bytes(14)); // 24 bytes
    std::vector<uint8_t> plain;
    // 8 is a whole block but shorter than the 16 bytes that even an empty plaintext yields; 15 and
    // 17 are not multiples of 8.
    for (size_t length : {size_t(8), size_t(15), size_t(17)}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Decrypt(std::vector<uint8_t>(cipher.begin(), cipher.begin() + length), 64, plain));
    }
    // Walks back from the last byte and flips a different bit in each, so every byte of the final
    // block is damaged once.
    for (int bit = 0; bit < 8; ++bit) {
        std::vector<uint8_t> damaged = cipher;
        damaged[damaged.size() - 1 - bit] ^= static_cast<uint8_t>(1 << bit);
        EXPECT_FALSE(Decrypt(damaged, 64, plain)) << "bit " << bit;
    }
}

TEST_F(MivoCipher, DecryptHonoursCapacityExactly)
{
    std::vector<uint8_t> plainIn = Bytes(14);
    std::vector<uint8_t> cipher = Encrypt(plainIn);
    std::vector<uint8_t> plain;
    EXPECT_FALSE(Decrypt(cipher, 13, plain));
    ASSERT_TRUE(Decrypt(cipher, 14, plain));
    EXPECT_EQ(plain, plainIn);
}

// The cipher needs up to L + 17 bytes of room; it refuses rather than write
// past the output.
TEST_F(MivoCipher, EncryptRefusesOutputTooSmall)
{
    std::vector<uint8_t> big(10240 + 8, 0x5A);
    std::vector<uint8_t> out(10240 + 64, 0);
    struct Case
    {
        int32_t plain;
        int32_t capacity;
        bool ok;
    };
    // 10230 + 10 fits 10240 exactly, while 10231 needs 10248. For 7 bytes the need is 24, so 23 is
    // refused. A negative length is refused whatever the room.
    for (Case c : {Case{10230, 10240, true}, Case{10231, 10240, false}, Case{7, 23, false}, Case{7, 24, true},
                   Case{-1, 10240, false}}) {
        SCOPED_TRACE(c.plain);
        int32_t length = c.capacity;
        // A guard byte just past the stated capacity shows any overrun, in the refused cases as
        // well as in the accepted ones.
        out[static_cast<size_t>(c.capacity)] = 0xAB;
        EXPECT_EQ(MivoEncrypt(0, big.data(), c.plain, kKey, out.data(), &length), c.ok);
        EXPECT_EQ(out[static_cast<size_t>(c.capacity)], 0xAB);
        if (c.ok) {
            EXPECT_EQ(length, MivoEncryptedLength(c.plain));
        }
    }
}
