/*
 * Checks the binary packet format of GsPack and its GsHead by comparing packed bytes, sizes and
 * return codes with expected values. A typical case builds a packet with NewPack, fills the body
 * member that belongs to its command, packs it with PackPacket, then inspects the bytes or unpacks
 * them into a second object. RawHead and the lambda in the last test write headers by hand
 * instead, for lengths that packing would not produce. The header is 16 fixed bytes followed by
 * the open id with its NUL, and many expected sizes below are built from that.
 */
#include "ProtoTestUtil.h"
#include "gs_client_proto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace CSProto;
using namespace prototest;

namespace {

std::vector<uint8_t> PackPacket(const GsPack& pack, unsigned version, int* rc = nullptr, uint32_t capacity = 1 << 17)
{
    // The default capacity of 131072 bytes is above what a 16-bit total length can express, so
    // ordinary cases do not run out of room.
    std::vector<uint8_t> out(capacity);
    uint32_t written = 0;
    int r = pack.pack(out.data(), uint32_t(out.size()), &written, version);
    if (rc)
        *rc = r;
    // Cutting to the reported count also applies after a failure, so a caller can look at the
    // partial output. Without rc, a failed pack shows up only through the bytes.
    out.resize(written);
    return out;
}

std::unique_ptr<GsPack> NewPack(uint16_t cmd, uint32_t seq, const char* openId)
{
    auto pack = std::make_unique<GsPack>();
    // Zeroing has to come before construct, or it would wipe whatever construct sets. The cast to
    // void* keeps compilers from warning about memset on a class type.
    std::memset(static_cast<void*>(pack.get()), 0, sizeof(GsPack));
    pack->construct();
    pack->stHead.wCmd = cmd;
    pack->stHead.dwRequestID = seq;
    // strncpy writes no NUL when the id fills the given count, so the last byte of szOpenID relies
    // on already being zero.
    std::strncpy(pack->stHead.szOpenID, openId, sizeof(pack->stHead.szOpenID) - 1);
    pack->stBody.construct(cmd);
    return pack;
}

uint16_t Be16(const std::vector<uint8_t>& b, size_t at)
{
    // There is no bounds check: at + 1 must lie inside b. The high byte comes first, so 0x00 0x17
    // gives 23.
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// A header on the wire with the given open id length field and id bytes.
std::vector<uint8_t> RawHead(uint32_t idLength, const std::vector<uint8_t>& id)
{
    Bytes b;
    // idLength is written as given and may disagree with the size of id. The total length stays 0,
    // which head.unpack is expected to accept, as the "ab sent as length 3" case shows.
    b.u16(kGsMagic).u16(9).u16(123).u16(0).u32(5).u32(idLength).raw(id.data(), id.size());
    return b;
}

} // namespace

TEST(GsPack, HeartbeatPacksToItsExactBytes)
{
    auto pack = NewPack(122, 5, "P1");
    int rc = -100;
    std::vector<uint8_t> bytes = PackPacket(*pack, 0, &rc);
    ASSERT_EQ(0, rc);
    // Asking for version 0 writes 9. Command 122 is 0x7A, and the id length 3 counts the NUL of
    // "P1". The last four zero bytes are the body, so the total is 16 + 3 + 4 = 23, or 0x17.
    const std::vector<uint8_t> expect = {0x12, 0x07, 0x00, 0x09, 0x00, 0x7A, 0x00, 0x17, 0x00, 0x00, 0x00, 0x05,
                                         0x00, 0x00, 0x00, 0x03, 0x50, 0x31, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(expect, bytes);
}

TEST(GsPack, EmptyOpenIdIsItsNulAlone)
{
    auto pack = NewPack(122, 5, "");
    std::vector<uint8_t> bytes = PackPacket(*pack, 0);
    ASSERT_EQ(17u + 4u, bytes.size());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 1, 0}), std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 17));

    GsHead head;
    uint32_t used = 0;
    ASSERT_EQ(0, head.unpack(bytes.data(), uint32_t(bytes.size()), &used, 0));
    EXPECT_EQ(17u, used);
    EXPECT_STREQ("", head.szOpenID);
    EXPECT_EQ(21, head.wPkgLen);
}

TEST(GsPack, OpenIdThatFillsItsBufferLosesItsLastCharacter)
{
    std::string id63(63, 'x');
    auto pack = NewPack(122, 1, id63.c_str());
    std::vector<uint8_t> bytes = PackPacket(*pack, 0);
    EXPECT_EQ(64u, uint32_t(bytes[12] << 24 | bytes[13] << 16 | bytes[14] << 8 | bytes[15]));

    // With 64 characters and no NUL, packing must stop at the buffer's end: 63 characters plus an
    // added NUL again make length 64.
    std::memset(pack->stHead.szOpenID, 'y', sizeof(pack->stHead.szOpenID)); // no NUL at all
    bytes = PackPacket(*pack, 0);
    EXPECT_EQ(64u, uint32_t(bytes[15]));
    GsHead head;
    ASSERT_EQ(0, head.unpack(bytes.data(), uint32_t(bytes.size()), nullptr, 0));
    EXPECT_EQ(std::string(63, 'y'), head.szOpenID);
}

TEST(GsPack, ReceivedOpenIdErrors)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int expect;
    };
    std::vector<uint8_t> id65(65, 'a');
    id65.back() = 0;
    // The order of checks matters here: 65 with only 40 bytes left is a short read, not a too long
    // string. The length must also match the first NUL exactly, so "ab" is valid only as 3; 4
    // fails although the bytes end in NUL.
    const Case cases[] = {
        {"length 0", RawHead(0, {}), ErrStrEmpty},
        {"65 with the bytes there", RawHead(65, id65), ErrStrTooLong},
        {"65 with fewer bytes left", RawHead(65, std::vector<uint8_t>(id65.begin(), id65.begin() + 40)), ErrShortRead},
        {"ab sent as length 4", RawHead(4, {'a', 'b', 0, 0}), ErrStrUnterminated},
        {"ab without its NUL", RawHead(2, {'a', 'b'}), ErrStrUnterminated},
        {"ab sent as length 3", RawHead(3, {'a', 'b', 0}), 0},
        {"huge length", RawHead(0xFFFFFFFF, {'a', 0}), ErrShortRead},
        {"cut inside the fixed part", std::vector<uint8_t>{0x12, 0x07, 0, 9, 0}, ErrShortRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GsHead head;
        head.construct();
        EXPECT_EQ(c.expect, head.unpack(c.bytes.data(), uint32_t(c.bytes.size()), nullptr, 0));
        // Holds after the failing cases too: whatever the error, the id must still have a NUL
        // within its buffer.
        EXPECT_LT(strnlen(head.szOpenID, sizeof(head.szOpenID)), sizeof(head.szOpenID));
    }
}

TEST(GsPack, VersionIsClampedToNineAndFiveLeavesOutLaterFields)
{
    auto pack = NewPack(116, 3, "P");
    MessageFiller filler(7);
    pack->stBody.visit(116, filler, 0);
    // 0 selects the newest version, and anything above 9 is lowered to it.
    for (unsigned version : {0u, 10u, 200u, 9u}) {
        std::vector<uint8_t> bytes = PackPacket(*pack, version);
        EXPECT_EQ(9, Be16(bytes, kHeadVersionOffset)) << version;
    }
    // Both calls pack the same filled body, so the difference in size comes from the version
    // alone.
    std::vector<uint8_t> at9 = PackPacket(*pack, 9);
    std::vector<uint8_t> at5 = PackPacket(*pack, 5);
    EXPECT_EQ(5, Be16(at5, kHeadVersionOffset));
    // CltPlayer loses wFocusMaxNum, each mode record its wBestCombo.
    EXPECT_EQ(at9.size() - 6, at5.size());
    EXPECT_EQ(at5.size(), Be16(at5, kHeadPkgLenOffset));
}

TEST(GsPack, BodyNewerThanTheVersionIsAbsent)
{
    auto pack = NewPack(214, 3, "P");
    pack->stBody.stGetStrangerReq.wCount = 1;
    std::strcpy(pack->stBody.stGetStrangerReq.aszPlayerID[0], "Q");
    int rc = -100;
    std::vector<uint8_t> at4 = PackPacket(*pack, 4, &rc);
    EXPECT_EQ(0, rc);
    // The 18 bytes are 16 fixed ones plus "P" and its NUL. Leaving out the body is not an error,
    // so rc stays 0.
    EXPECT_EQ(4u + 14u, at4.size()); // header with open id "P" only
    std::vector<uint8_t> at5 = PackPacket(*pack, 5);
    EXPECT_GT(at5.size(), at4.size());

    // Read at version 4, the body is zero whatever the bytes say.
    std::vector<uint8_t> body(at5.begin() + 18, at5.end());
    // Unpacks into the object that still holds the count 1 and "Q", so the empty values below show
    // that they were cleared and not merely left unread.
    EXPECT_EQ(0, pack->stBody.unpack(214, body.data(), uint32_t(body.size()), nullptr, 4));
    EXPECT_EQ(0, pack->stBody.stGetStrangerReq.wCount);
    EXPECT_STREQ("", pack->stBody.stGetStrangerReq.aszPlayerID[0]);
}

TEST(GsPack, IdsWithoutBodyAreHeaderOnly)
{
    for (uint16_t cmd : {99, 102, 138, 205, 235}) {
        SCOPED_TRACE(cmd);
        auto pack = NewPack(cmd, 1, "P");
        int rc = -100;
        std::vector<uint8_t> bytes = PackPacket(*pack, 0, &rc);
        EXPECT_EQ(0, rc);
        EXPECT_EQ(18u, bytes.size());
        // The target starts with command 0, so the command compared below can only have come from
        // the bytes.
        auto decoded = NewPack(0, 0, "");
        EXPECT_EQ(0, decoded->unpack(bytes.data(), uint32_t(bytes.size()), 0));
        EXPECT_EQ(cmd, decoded->stHead.wCmd);
    }
}

TEST(GsPack, TotalLengthIsPatchedOnlyAfterTheWholePacketFits)
{
    auto pack = NewPack(132, 1, "P");
    std::strcpy(pack->stBody.stGiveHeartReq.szPlayerID, "friend");
    std::vector<uint8_t> whole = PackPacket(*pack, 0);
    EXPECT_EQ(whole.size(), Be16(whole, kHeadPkgLenOffset));
    // Header 18, then the id's length field 4, "friend" with its NUL 7, and 4 more body bytes: 33
    // in all.
    EXPECT_EQ(18u + 4u + 7u + 4u, whole.size());

    int rc = 0;
    // One byte too little, 32 for a packet of 33, makes the write fail at the very end of the
    // body.
    std::vector<uint8_t> cut = PackPacket(*pack, 0, &rc, uint32_t(whole.size() - 1));
    EXPECT_EQ(ErrShortWrite, rc);
    ASSERT_GE(cut.size(), 8u);
    // Version and total length are both still 0 in the partial output, so a cut packet cannot pass
    // for a finished one.
    EXPECT_EQ(0, Be16(cut, kHeadVersionOffset));
    EXPECT_EQ(0, Be16(cut, kHeadPkgLenOffset));
}

TEST(GsPack, PacketLongerThanSixteenBitsIsRefused)
{
    auto pack = NewPack(234, 1, "P");
    MessageFiller filler(3);
    pack->stBody.visit(234, filler, 0);
    int rc = 0;
    // The 262144 byte buffer is large enough that the refusal comes from the total length not
    // fitting in 16 bits, not from lack of space.
    PackPacket(*pack, 0, &rc, 1 << 18);
    EXPECT_EQ(ErrBadPkgLen, rc);
}

TEST(GsPack, NullBuffersAreRefused)
{
    auto pack = NewPack(122, 1, "P");
    uint32_t written = 7;
    EXPECT_EQ(ErrNullBuffer, pack->pack(nullptr, 100, &written, 0));
    GsHead head;
    EXPECT_EQ(ErrNullBuffer, head.unpack(nullptr, 100, nullptr, 0));
    EXPECT_EQ(ErrNullBuffer, pack->stBody.unpack(122, nullptr, 100, nullptr, 0));
    EXPECT_EQ(ErrNullBuffer, pack->unpack(nullptr, 100, 0));
}

TEST(GsPack, BytesAfterTheBodyAreIgnoredAndTheHeaderVersionIsNotUsed)
{
    auto pack = NewPack(111, 0, "P");
    pack->stBody.stLeaveGameNot.bReason = 2;
    std::strcpy(pack->stBody.stLeaveGameNot.szMessage, "maintenance");
    std::vector<uint8_t> bytes = PackPacket(*pack, 0);
    // The version is big-endian, so its low byte is the second one; 9 becomes 1 while the body
    // stays as packed for version 9.
    bytes[kHeadVersionOffset + 1] = 1; // claims version 1, which has no message text
    bytes.insert(bytes.end(), {1, 2, 3, 4});
    auto decoded = NewPack(0, 0, "");
    // Decoding follows the version argument, where 0 means the newest, so the message is still
    // read.
    ASSERT_EQ(0, decoded->unpack(bytes.data(), uint32_t(bytes.size()), 0));
    EXPECT_EQ(111, decoded->stHead.wCmd);
    EXPECT_EQ(2, decoded->stBody.stLeaveGameNot.bReason);
    EXPECT_STREQ("maintenance", decoded->stBody.stLeaveGameNot.szMessage);
}

TEST(GsPack, SplitPacketFramesTheStreamAndReportsImpossibleLengths)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int rc;
        uint32_t length;
    };
    auto withLength = [](uint16_t total, uint32_t idLength, size_t size) {
        Bytes b;
        b.u16(kGsMagic).u16(9).u16(122).u16(total).u32(1).u32(idLength);
        std::vector<uint8_t> v = b;
        // Cuts or zero-pads the 16 header bytes to the wanted size, so the amount received can
        // differ from the total the header claims.
        v.resize(size, 0);
        return v;
    };
    // Code 0 with length 0 means wait for more bytes. The total can be judged once 8 bytes are
    // there, which is why length 0 fails at once. The smallest valid total is 17, an empty id's
    // NUL after 16 bytes; a total of 40 with an id of 30 fails because 16 + 30 = 46.
    const Case cases[] = {
        {"nothing yet", {}, 0, 0},
        {"seven bytes", {0x12, 0x07, 0, 9, 0, 122, 0}, 0, 0},
        {"length 0", withLength(0, 1, 8), ErrBadPkgLen, 0},
        {"length below the header", withLength(16, 1, 16), ErrBadPkgLen, 0},
        {"length too short for its open id", withLength(40, 30, 40), ErrBadPkgLen, 0},
        {"shortest header, whole", withLength(17, 1, 17), 0, 17},
        {"whole with the next packet behind", withLength(21, 1, 30), 0, 21},
        {"not all there yet", withLength(100, 3, 60), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a value that no case expects, which proves that SplitPacket sets length on
        // errors and on incomplete input as well.
        uint32_t length = 99;
        EXPECT_EQ(c.rc, GsHead::SplitPacket(c.bytes.data(), uint32_t(c.bytes.size()), length));
        EXPECT_EQ(c.length, length);
    }
}
