/*
 * Checks how NPBinaryStream moves its position and where it stops. Reads and writes share
 * m_uPosition, so the tests set it back to 0 between writing and reading.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NPBinaryStream.h"

TEST(NPBinaryStream, TransfersStopAtTheEnd)
{
    NPBinaryStream stream(4);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    // A transfer that doesn't fit is shortened, not refused: six bytes asked for, four moved.
    EXPECT_EQ(4u, stream.Write(six, 6));
    EXPECT_EQ(0u, stream.Write(six, 1));
    stream.m_uPosition = 0;
    uint8_t out[10] = {};
    EXPECT_EQ(4u, stream.Read(out, 10));
    EXPECT_EQ(0, std::memcmp(six, out, 4));
    EXPECT_EQ(0u, stream.Read(out, 1));
}

TEST(NPBinaryStream, SkipStopsAtTheSize)
{
    NPBinaryStream stream(8);
    stream.Skip(3);
    EXPECT_EQ(3u, stream.m_uPosition);
    stream.Skip(100);
    EXPECT_EQ(8u, stream.m_uPosition);
}

TEST(NPBinaryStream, PositionSetPastTheEndTransfersNothing)
{
    NPBinaryStream stream(4);
    stream.m_uPosition = 9; // users may set it; nothing may underflow
    uint8_t byte = 0;
    EXPECT_EQ(0u, stream.Read(&byte, 1));
    EXPECT_EQ(0u, stream.Write(&byte, 1));
    // Skip must not pull the position back to the size either, so it stays at 9.
    stream.Skip(1);
    EXPECT_EQ(9u, stream.m_uPosition);
    EXPECT_EQ(0u, stream.Remaining());
}

TEST(NPBinaryStream, ExternalBufferIsLeftToItsOwner)
{
    uint8_t bytes[3] = {7, 8, 9};
    {
        NPBinaryStream stream(0);
        // The buffer made by the constructor has to be freed before its pointer is replaced. The
        // external flag then keeps the destructor from freeing an array on the stack.
        delete[] stream.m_pBuffer;
        stream.m_pBuffer = bytes;
        stream.m_uSize = 3;
        stream.m_bExternalBuffer = true;
        uint8_t out[3] = {};
        EXPECT_EQ(3u, stream.Read(out, 3));
        EXPECT_EQ(9, out[2]);
    }
    EXPECT_EQ(7, bytes[0]); // still ours, not freed (ASan would report it)
}

TEST(NPBinaryStream, TextFormsWorkOnTheStreamItself)
{
    NPBinaryStream stream(7);
    stream.Write(std::string("abc"));
    // Four length bytes and three characters fill the stream exactly.
    EXPECT_EQ(stream.m_uPosition, 7u);
    EXPECT_EQ(std::memcmp(stream.m_pBuffer, "\x03\0\0\0abc", 7), 0);
    stream.m_uPosition = 0;
    std::string text;
    EXPECT_TRUE(stream.Read(text));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(stream.Read(text)); // nothing left for another length
}
