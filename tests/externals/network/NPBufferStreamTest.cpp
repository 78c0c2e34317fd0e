/*
 * Checks a byte stream that stores its data in blocks of 4096 bytes and has one position shared by
 * reading and writing. Because a write leaves the position behind the bytes it wrote, the tests
 * move it back with setPosition before they read. Sizes and positions are chosen around multiples
 * of 4096, so that copies have to be split between two blocks.
 */
#include "NPBufferStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The i / 256 term makes equal offsets in different blocks differ: byte 0 is 0, while byte 4096 is
// 28672 + 16, which is 16 in eight bits. A read from the wrong block therefore shows up.
std::vector<uint8_t> Counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 7 + i / 256);
    return bytes;
}

} // namespace

TEST(NPBufferStream, NewStreamHoldsOneEmptyBlock)
{
    NPBufferStream stream;
    EXPECT_EQ(0u, stream.GetSize());
    EXPECT_EQ(0u, stream.GetPosition());
    EXPECT_EQ(0u, stream.GetRemaining());
    EXPECT_EQ(4096u, stream.GetCapacity());
}

TEST(NPBufferStream, ReadsAcrossTheBlockBoundary)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(4100);
    ASSERT_TRUE(stream.WriteBytes(data.data(), 0, 4100));
    EXPECT_EQ(4100u, stream.GetSize());
    EXPECT_EQ(4100u, stream.GetPosition());
    // 4100 bytes don't fit into one block of 4096, so a second one is added and the capacity
    // becomes 8192.
    EXPECT_EQ(8192u, stream.GetCapacity());

    stream.setPosition(4090);
    EXPECT_EQ(10u, stream.GetRemaining());
    uint8_t out[12] = {};
    // The read takes 4090 to 4095 from the first block and 4096 to 4099 from the second, and puts
    // them behind the first two bytes of out.
    EXPECT_EQ(10u, stream.ReadBytes(out, 2, 10));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 4090, data.end()), std::vector<uint8_t>(out + 2, out + 12));
    EXPECT_EQ(4100u, stream.GetPosition());
    EXPECT_EQ(0u, stream.GetRemaining());
}

TEST(NPBufferStream, ReadStopsAtTheSize)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(100);
    stream.WriteBytes(data.data(), 0, 100);
    stream.setPosition(95);
    uint8_t out[50] = {};
    EXPECT_EQ(5u, stream.ReadBytes(out, 0, 50));
    EXPECT_EQ(100u, stream.GetPosition());
    EXPECT_EQ(0u, stream.ReadBytes(out, 0, 50));
}

TEST(NPBufferStream, PositionBeyondSizeIsIgnored)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(10);
    stream.WriteBytes(data.data(), 0, 10);
    stream.setPosition(4);
    // 11 lies beyond the size of 10, so the earlier position 4 stays; it is not clamped to 10.
    // Position 10, just behind the last byte, is allowed.
    stream.setPosition(11);
    EXPECT_EQ(4u, stream.GetPosition());
    stream.setPosition(10);
    EXPECT_EQ(10u, stream.GetPosition());
}

TEST(NPBufferStream, OverwriteInsideKeepsTheSizeAndSourceOffsetIsHonoured)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(5000);
    stream.WriteBytes(data.data(), 0, 5000);
    stream.setPosition(4094);
    const uint8_t patch[] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    ASSERT_TRUE(stream.WriteBytes(patch, 1, 4)); // BB CC DD EE over 4094..4097
    EXPECT_EQ(5000u, stream.GetSize());
    EXPECT_EQ(4098u, stream.GetPosition());
    stream.setPosition(4093);
    uint8_t out[6] = {};
    stream.ReadBytes(out, 0, 6);
    EXPECT_EQ((std::vector<uint8_t>{data[4093], 0xBB, 0xCC, 0xDD, 0xEE, data[4098]}),
              std::vector<uint8_t>(out, out + 6));
}

TEST(NPBufferStream, UselessCleanDropsConsumedBlocks)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(6000);
    stream.WriteBytes(data.data(), 0, 6000);
    uint32_t capacity = stream.GetCapacity();
    stream.setPosition(5000);
    stream.UselessClean();
    // One whole block lies before position 5000, so 4096 is taken off both numbers: 5000 becomes
    // 904 and 6000 becomes 1904. The 1000 unread bytes stay the same.
    EXPECT_EQ(904u, stream.GetPosition());
    EXPECT_EQ(1904u, stream.GetSize());
    EXPECT_EQ(capacity - 4096, stream.GetCapacity());
    EXPECT_EQ(1000u, stream.GetRemaining());
    uint8_t out[1000] = {};
    EXPECT_EQ(1000u, stream.ReadBytes(out, 0, 1000));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 5000, data.end()), std::vector<uint8_t>(out, out + 1000));

    // Below one block there is nothing to drop; fully consumed, one block stays.
    stream.setPosition(100);
    stream.UselessClean();
    EXPECT_EQ(100u, stream.GetPosition());
    NPBufferStream full;
    full.WriteBytes(data.data(), 0, 4096);
    full.UselessClean();
    // The position is at 4096, so the only block is consumed completely. It is kept all the same,
    // and the write below has a block to go to.
    EXPECT_EQ(4096u, full.GetCapacity());
    EXPECT_EQ(0u, full.GetRemaining());
    EXPECT_TRUE(full.WriteBytes(data.data(), 0, 10));
}

TEST(NPBufferStream, ClearStartsAgainAndNullSourceWritesNothing)
{
    NPBufferStream stream;
    std::vector<uint8_t> data = Counting(9000);
    stream.WriteBytes(data.data(), 0, 9000);
    stream.Clear();
    EXPECT_EQ(0u, stream.GetSize());
    EXPECT_EQ(0u, stream.GetPosition());
    EXPECT_EQ(4096u, stream.GetCapacity());
    EXPECT_FALSE(stream.WriteBytes(nullptr, 0, 10));
    EXPECT_EQ(0u, stream.GetSize());
}
