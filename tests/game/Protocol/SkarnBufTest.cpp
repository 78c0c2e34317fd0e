/*
 * Tests the two byte buffers below the message codec: numbers are written and read in big-endian
 * order, and a call that doesn't fit fails without moving the position. Sequential writes advance
 * the position, while writes that name a position patch bytes already laid out and leave it alone.
 */
#include "SkarnBuf.h"

#include <gtest/gtest.h>

#include <vector>

using namespace halvard_skarn_np;

TEST(SkarnBuf, WritesBigEndianAndRefusesWhatDoesNotFit)
{
    // The array is one byte longer than the length given to the buffer; the last byte must still
    // be 0 at the end.
    uint8_t out[22] = {};
    SkarnWriteBuf buf(out, 21);
    EXPECT_EQ(0, buf.writeUInt8(0x01));
    EXPECT_EQ(0, buf.writeUInt16(0x0203));
    EXPECT_EQ(0, buf.writeUInt32(0x04050607));
    EXPECT_EQ(0, buf.writeUInt64(0x08090A0B0C0D0E0FULL));
    EXPECT_EQ(15u, buf.position());
    // 1 + 2 + 4 + 8 = 15 bytes are used and 6 remain, so 8 more are refused as a whole.
    EXPECT_EQ(ErrShortWrite, buf.writeUInt64(1));
    EXPECT_EQ(15u, buf.position());
    // reserve skips a byte without writing it, which is the 0 at index 15 of the expected array.
    // Five bytes are left.
    EXPECT_EQ(0, buf.reserve(1));
    EXPECT_EQ(ErrShortWrite, buf.writeBytes("\x10\x11\x12\x13\x14\x15", 6));
    EXPECT_EQ(0, buf.writeBytes("\x10\x11\x12\x13\x14", 5));
    EXPECT_EQ(ErrShortWrite, buf.writeUInt8(0));
    EXPECT_EQ(ErrShortWrite, buf.reserve(1));
    // A null pointer is an error even for zero bytes.
    EXPECT_EQ(ErrNullArg, buf.writeBytes(nullptr, 0));
    EXPECT_EQ(21u, buf.position());
    const uint8_t expect[22] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0x10, 0x11, 0x12, 0x13, 0x14, 0};
    EXPECT_EQ(0, memcmp(expect, out, sizeof(out)));
}

TEST(SkarnBuf, PatchesAtAbsolutePositionsWithinTheLength)
{
    uint8_t out[8] = {};
    SkarnWriteBuf buf(out, sizeof(out));
    ASSERT_EQ(0, buf.reserve(6));
    // Bytes 6 and 7 lie beyond the current position but within the length of 8, and only the
    // length limits a patch.
    EXPECT_EQ(0, buf.writeUInt16(0xBEEF, 6));
    EXPECT_EQ(0, buf.writeUInt32(0xA1B2C3D4, 0));
    EXPECT_EQ(ErrShortWrite, buf.writeUInt32(1, 5));
    EXPECT_EQ(ErrShortWrite, buf.writeUInt8(1, 8));
    // In 32 bits 0xFFFFFFFF + 2 wraps round to 1, which would pass a simple end check.
    EXPECT_EQ(ErrShortWrite, buf.writeUInt16(1, 0xFFFFFFFF));
    EXPECT_EQ(6u, buf.position());
    const uint8_t expect[8] = {0xA1, 0xB2, 0xC3, 0xD4, 0, 0, 0xBE, 0xEF};
    EXPECT_EQ(0, memcmp(expect, out, 8));
}

TEST(SkarnBuf, ReadsBigEndianAndNeverPastTheBytes)
{
    const uint8_t in[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    SkarnReadBuf buf(in, sizeof(in));
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t dw = 0;
    uint64_t ull = 0;
    EXPECT_EQ(0, buf.readUInt8(b));
    EXPECT_EQ(0, buf.readUInt16(w));
    EXPECT_EQ(0, buf.readUInt32(dw));
    EXPECT_EQ(1, b);
    EXPECT_EQ(0x0203, w);
    EXPECT_EQ(0x04050607u, dw);
    EXPECT_EQ(0, buf.readUInt64(ull));
    EXPECT_EQ(0x08090A0B0C0D0E0FULL, ull);
    // One byte is left, so the two-byte read fails and must not consume it; the single-byte read
    // further down still gets the 16.
    EXPECT_EQ(ErrShortRead, buf.readUInt16(w));
    EXPECT_EQ(15u, buf.position());
    uint8_t dst[2] = {};
    EXPECT_EQ(ErrShortRead, buf.readBytes(dst, 2));
    EXPECT_EQ(0, buf.readBytes(dst, 1));
    EXPECT_EQ(16, dst[0]);
    EXPECT_EQ(ErrShortRead, buf.readUInt8(b));
    EXPECT_EQ(ErrNullArg, buf.readBytes(nullptr, 0));
    EXPECT_EQ(0u, buf.getLeftSize());
}

TEST(SkarnBuf, OwnedBufferHasItsCapacity)
{
    SkarnWriteBuf buf(32u);
    EXPECT_NE(nullptr, buf.buffer());
    EXPECT_EQ(32u, buf.length());
    EXPECT_EQ(0, buf.writeUInt64(1));
}
