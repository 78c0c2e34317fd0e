/*
 * Checks the buffer that collects received bytes until they can be used. Bytes go in at the tail
 * by Reserve, copy and Commit, and come off the front by Consume. Reserve may move the held bytes
 * or the whole memory, so a pointer taken before it is not valid afterwards.
 */
#include "NPRecvBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One receive as a socket does it: ask for room, write at the tail, then commit what really came.
// The assertion stops the copy when want was too small for bytes.
void Receive(NPRecvBuffer& buffer, const std::string& bytes, size_t want)
{
    unsigned char* tail = buffer.Reserve(want);
    ASSERT_GE(buffer.Room(), bytes.size());
    std::memcpy(tail, bytes.data(), bytes.size());
    buffer.Commit(bytes.size());
}

std::string Held(const NPRecvBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

} // namespace

TEST(NPRecvBuffer, HeldBytesSurviveGrowthAndCompaction)
{
    struct Case
    {
        const char* name;
        size_t first;   // bytes received first
        size_t consume; // then taken from the front
        size_t want;    // room asked for next
        bool moved;     // the held bytes were moved to the front
    };
    // In the first case 12 of 16 bytes are consumed and 4 held: moving those to the front leaves
    // room for 12, enough for the 8 wanted. In the second, 12 are held and 12 + 8 is 20, which 16
    // bytes can't hold, so the buffer has to grow.
    const Case cases[] = {
        {"consumed part larger than what is held: moved", 16, 12, 8, true},
        {"consumed part smaller than what is held: grown", 16, 4, 8, false},
        {"all consumed: starts at the front for free", 16, 16, 8, false},
        {"room enough: nothing moves", 16, 12, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPRecvBuffer buffer;
        std::string sent;
        for (size_t i = 0; i < c.first; ++i)
            sent.push_back(char('a' + i % 26));
        Receive(buffer, sent, c.first);
        ASSERT_EQ(c.first, buffer.Capacity()) << "the first reserve asks exactly";
        buffer.Consume(c.consume);
        const unsigned char* before = buffer.Data();
        buffer.Reserve(c.want);
        EXPECT_GE(buffer.Room(), c.want);
        EXPECT_EQ(sent.substr(c.consume), Held(buffer));
        if (c.moved) {
            EXPECT_EQ(c.first, buffer.Capacity()) << "made room without growing";
            EXPECT_NE(before, buffer.Data());
        }
        Receive(buffer, "XY", 2);
        EXPECT_EQ(sent.substr(c.consume) + "XY", Held(buffer));
    }
}

TEST(NPRecvBuffer, OutOfRangeCountsAreClampedAndClearKeepsTheMemory)
{
    NPRecvBuffer buffer;
    unsigned char* tail = buffer.Reserve(4);
    std::memcpy(tail, "abcd", 4);
    buffer.Commit(100);
    // Commit(100) is cut to the room that was there, so the size ends at the capacity.
    EXPECT_EQ(buffer.Capacity(), buffer.Size()) << "never more than the room";
    buffer.Consume(1);
    buffer.Consume(1000);
    EXPECT_EQ(0u, buffer.Size());

    Receive(buffer, "wxyz", 4);
    const unsigned char* held = buffer.Data();
    buffer.Clear();
    EXPECT_EQ(0u, buffer.Size());
    EXPECT_EQ(0, std::memcmp(held, "wxyz", 4)) << "bytes handed out stay readable until the next read";
}
