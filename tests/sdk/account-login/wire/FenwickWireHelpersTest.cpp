/*
 * Pins down the small building blocks of the wire format: big-endian integers, Base64 text, raw
 * MD5 digests and random bytes. The integer readers move a cursor and lower a count of bytes left,
 * while the writers append to a vector. The Base64 encoder uses its length argument both ways, as
 * capacity going in and as text length coming out. The random test swaps in its own source and
 * takes it out again before it ends.
 */
#include "FenwickBase64.h"
#include "FenwickRandStr.h"
#include "FenwickWireInts.h"
#include "Md5HashBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(FenwickWireInts, ReadersRespectTheCountAndNullMeansUnbounded)
{
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const uint8_t* cursor = bytes;
    int32_t left = 1;
    uint16_t word = 0xFFFF;
    // A word needs two bytes and one is left, so the reader returns -1 and leaves cursor, count
    // and target as they were.
    EXPECT_EQ(GetWord(&cursor, &left, &word), -1);
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(word, 0xFFFF);

    EXPECT_EQ(GetWord(&cursor, nullptr, &word), 0);
    EXPECT_EQ(word, 0x1234);
    uint32_t dword = 0;
    left = 3;
    EXPECT_EQ(GetDWord(&cursor, &left, &dword), -1);
    left = 3;
    uint8_t byte = 0;
    EXPECT_EQ(GetChar(&cursor, &left, &byte), 0);
    EXPECT_EQ(byte, 0x56);
    EXPECT_EQ(left, 2);
    // Two bytes went to the word and one to the char, so the refused dword has moved nothing.
    EXPECT_EQ(cursor, bytes + 3);

    std::vector<uint8_t> out;
    FenwickPutChar(out, 1);
    FenwickPutWord(out, 0x0203);
    FenwickPutDWord(out, 0x04050607);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(FenwickBase64, EncodesWithPaddingWithinCapacity)
{
    // A capacity below the text plus its zero byte writes nothing.
    struct Case
    {
        std::string in;
        int32_t capacity;
        std::string text;
        bool written;
    };
    // Man gives four characters plus the zero byte, so 5 is just enough. At 4 the length comes
    // back as 0 and the buffer keeps its fill.
    for (const Case& c : {Case{"Man", 5, "TWFu", true}, Case{"Man", 4, "", false}, Case{"M", 5, "TQ==", true},
                          Case{"Ma", 5, "TWE=", true}, Case{"", 1, "", true}, Case{"foobar", 9, "Zm9vYmFy", true}}) {
        SCOPED_TRACE(c.in + "/" + std::to_string(c.capacity));
        std::vector<char> out(static_cast<size_t>(c.capacity) + 1, '#');
        int32_t length = c.capacity;
        fenwick_base64_encode(reinterpret_cast<const uint8_t*>(c.in.data()), static_cast<int32_t>(c.in.size()),
                              out.data(), &length);
        ASSERT_EQ(length, static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(std::string(out.data(), static_cast<size_t>(length)), c.text);
        EXPECT_EQ(out[static_cast<size_t>(length)], c.written ? '\0' : '#');
    }
}

TEST(Md5HashBuffer, KnownDigests)
{
    struct Case
    {
        std::string in;
        std::vector<uint8_t> digest;
    };
    for (const Case& c :
         {Case{"abc", {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72}},
          Case{"", {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e}}}) {
        uint8_t out[16];
        // The digest comes out as 16 raw bytes, not as hex text, so the buffer size does not
        // depend on the input.
        Md5HashBuffer(out, reinterpret_cast<const uint8_t*>(c.in.data()), static_cast<int32_t>(c.in.size()));
        EXPECT_EQ(std::vector<uint8_t>(out, out + 16), c.digest) << c.in;
    }
}

TEST(FenwickRandStr, FillsFromSecureSourceAndFailsWithoutIt)
{
    uint8_t a[16] = {}, b[16] = {};
    EXPECT_EQ(FenwickRandStr(a, 16), a);
    EXPECT_EQ(FenwickRandStr(b, 16), b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);

    // A source that reports failure must surface as nullptr instead of the buffer pointer.
    SetFenwickRandSourceForTest([](uint8_t*, size_t) { return false; });
    EXPECT_EQ(FenwickRandStr(a, 16), nullptr);
    SetFenwickRandSourceForTest(nullptr);
}
