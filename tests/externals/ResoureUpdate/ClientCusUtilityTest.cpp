/*
 * Checks the byte-level side of the resource update: version texts packed into 64 bits, the
 * request packet, the parsing of replies, and the socket layer that cuts the stream and numbers
 * requests. Replies are built by FakeUpdateServer, which can damage them on purpose, and pass
 * through Parse into a tagCusPkg. Some tests parse into a structure that already holds an earlier
 * reply, which tells fields that were written from fields left alone. The numbers checked byte by
 * byte here travel high byte first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CusReplyWriter.h"
#include "FakeUpdateServer.h"
#include "RUSocketService.h"
#include "client_cus_utility.h"

namespace {

struct VersionCase
{
    const char* text;
    int result;
    uint64_t value; // when result is 0
};

TEST(UpdateVersion, ParsesFourPartsAndRefusesOtherShapes)
{
    // Each part takes 16 bits, the first one on top, so comparing two packed values compares the
    // versions part by part.
    const uint64_t kOneTwoThreeFour = (1ull << 48) + (2ull << 32) + (3ull << 16) + 4;
    // An empty text is accepted as version 0, unlike one with an empty part in the middle.
    // Trailing characters are refused, even the carriage return that a line read from a file may
    // keep.
    const VersionCase cases[] = {
        {"1.2.3.4", CUS_VERSION_OK, kOneTwoThreeFour},
        {"", CUS_VERSION_OK, 0},
        {"0.0.0.0", CUS_VERSION_OK, 0},
        {"65535.65535.65535.65535", CUS_VERSION_OK, 0xFFFFFFFFFFFFFFFFull},
        {"1.2.3", CUS_VERSION_TOO_FEW, 0},
        {"7", CUS_VERSION_TOO_FEW, 0},
        {"1.2.3.4.5", CUS_VERSION_TOO_MANY, 0},
        {"1.131072.3.4", CUS_VERSION_BAD_PART, 0},
        {"1.2.3.4a", CUS_VERSION_BAD_PART, 0},
        {"1..3.4", CUS_VERSION_BAD_PART, 0},
        {"-1.2.3.4", CUS_VERSION_BAD_PART, 0},
        {"1.2.3.99999999999999999999", CUS_VERSION_BAD_PART, 0},
        {"1.0.0.3\r", CUS_VERSION_BAD_PART, 0},
    };
    for (const VersionCase& c : cases) {
        // A marker no case expects as its value, so a write on failure would show.
        uint64_t out = 0xDEAD;
        EXPECT_EQ(client_cus_version_aton(c.text, &out), c.result) << c.text;
        EXPECT_EQ(out, c.result == CUS_VERSION_OK ? c.value : 0xDEAD) << "written only on success: " << c.text;
    }
}

TEST(UpdateVersion, PartsAbove65535CarryAndDoNotPrintBackAsWritten)
{
    uint64_t value = 0;
    ASSERT_EQ(client_cus_version_aton("1.70000.3.4", &value), CUS_VERSION_OK);
    // The parts are added, not masked: 70000 is 65536 + 4464, so the second part keeps 4464 and
    // carries 1 into the first, which prints as 2.4464.3.4.
    EXPECT_EQ(value, (1ull << 48) + (70000ull << 32) + (3ull << 16) + 4);
    char text[CUS_VERSION_TEXT_SIZE];
    ASSERT_EQ(cus_version_ntoa(value, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "2.4464.3.4");

    ASSERT_EQ(client_cus_version_aton("1.2.3.4", &value), CUS_VERSION_OK);
    ASSERT_EQ(cus_version_ntoa(value, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "1.2.3.4");
    ASSERT_EQ(cus_version_ntoa(~0ull, text, sizeof(text)), 0);
    EXPECT_STREQ(text, "65535.65535.65535.65535");
    EXPECT_EQ(cus_version_ntoa(1, nullptr, 24), -1);
    EXPECT_EQ(cus_version_ntoa(1, text, CUS_VERSION_TEXT_SIZE - 1), -1);
}

TEST(UpdateRequest, HasTheHeadBodyAndTailOfTheWireForm)
{
    unsigned char packet[256];
    const int length = client_cus_make_reqmsg("1.0.0.1", 0, packet, sizeof(packet));
    // 18 bytes of head, 8 of version, 14 of further body fields, 8 of version text with its NUL,
    // and 4 of tail.
    ASSERT_EQ(length, 52);
    const std::vector<unsigned char> bytes(packet, packet + length);
    // The first four bytes repeat the total length of 52. Bytes 10 to 13 are left zero here,
    // because PackCrsMsg fills in the sequence id when the request is sent.
    const std::vector<unsigned char> head = {0, 0, 0, 52, 0x43, 0x55, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 18), head);
    const std::vector<unsigned char> version = {0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 18, bytes.begin() + 26), version);
    // The 8 at the end is the length of the text that follows, counting its NUL.
    const std::vector<unsigned char> body = {0, 24, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 26, bytes.begin() + 40), body);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet + 40)), "1.0.0.1");
    const std::vector<unsigned char> tail = {0x00, 0x02, 0x01, 0x02};
    EXPECT_EQ(std::vector<unsigned char>(bytes.end() - 4, bytes.end()), tail);

    // One byte less than the 52 needed.
    EXPECT_EQ(client_cus_make_reqmsg("1.0.0.1", 0, packet, 51), -1) << "does not fit";
    EXPECT_EQ(client_cus_make_reqmsg("1.0.0", 0, packet, sizeof(packet)), -1) << "not a version";
    // The second argument lands in bytes 32 to 35, high byte first.
    ASSERT_EQ(client_cus_make_reqmsg("1.0.0.1", 0xA1B2C3D4, packet, sizeof(packet)), 52);
    EXPECT_EQ(packet[32], 0xA1);
    EXPECT_EQ(packet[35], 0xD4);
}

// The two packages differ in every field, so a value read from the wrong package or the wrong
// offset shows up.
UpdateScriptAnswer TwoPackages()
{
    UpdateScriptAnswer answer;
    answer.moreFollow = 1;
    answer.packages = {
        {"1.0.0.2", "res-2.zip", 1234, std::string(32, 'a'), 1, 3, "http://127.0.0.1/2.zip"},
        {"1.0.1.0", "full.zip", 99, std::string(32, 'b'), 0, CUS_KIND_FULL, "http://127.0.0.1/full"},
    };
    return answer;
}

std::unique_ptr<tagCusPkg> Zeroed()
{
    // Clears padding bytes as well, because DamagedRepliesStoreNothing compares whole structures
    // with memcmp.
    auto pkg = std::make_unique<tagCusPkg>();
    std::memset(pkg.get(), 0, sizeof(tagCusPkg));
    return pkg;
}

// Gives back 0 for a complete reply, the server's own result code when it refused, or a CUS_ERR_
// value for bytes that cannot be parsed.
int Parse(tagCusPkg& pkg, const std::string& bytes)
{
    return client_cus_process_msg(&pkg, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(UpdateReply, ReadsEveryFieldAndReadsPastTheOptionalGroups)
{
    auto pkg = Zeroed();
    const std::string reply = FakeUpdateServer::BuildReply(TwoPackages(), 77);
    ASSERT_EQ(Parse(*pkg, reply), 0);
    EXPECT_EQ(pkg->dwPkgLen, reply.size());
    EXPECT_EQ(pkg->wDirection, CUS_DIRECTION_REPLY);
    EXPECT_EQ(pkg->dwRequestID, 77u);
    EXPECT_EQ(pkg->wMoreFollow, 1);
    ASSERT_EQ(pkg->wPackageCount, 2);
    EXPECT_EQ(pkg->packages[0].ullVersion, (1ull << 48) + 2);
    EXPECT_STREQ(pkg->packages[0].szFileName, "res-2.zip");
    EXPECT_EQ(pkg->packages[0].dwSize, 1234u);
    EXPECT_EQ(pkg->packages[0].dwExtB2, 7u);
    EXPECT_EQ(pkg->packages[0].bHasExtC, 1);
    // The group is optional per package. If its absence were misread, the URL below and the tail
    // value would come from shifted offsets.
    EXPECT_EQ(pkg->packages[1].bHasExtC, 0) << "the second package has no third group";
    EXPECT_EQ(pkg->packages[1].wKind, CUS_KIND_FULL);
    EXPECT_EQ(pkg->packages[1].wUpdateMode, 0);
    EXPECT_STREQ(pkg->packages[1].szUrl, "http://127.0.0.1/full");
    EXPECT_EQ(pkg->dwTailValue, 0xC0FFEEu) << "the tail after the packages lines up";

    // Parsed into the same structure, so the zeros prove that the earlier count of 2 and flag of 1
    // were overwritten.
    UpdateScriptAnswer none;
    ASSERT_EQ(Parse(*pkg, FakeUpdateServer::BuildReply(none, 3)), 0);
    EXPECT_EQ(pkg->wPackageCount, 0);
    EXPECT_EQ(pkg->wMoreFollow, 0);
}

TEST(UpdateReply, DamagedRepliesStoreNothing)
{
    using Fault = CusReplyWriter::Fault;
    struct Case
    {
        Fault fault;
        int result;
    };
    const Case cases[] = {
        {Fault::LengthOffByOne, CUS_ERR_LENGTH}, {Fault::LengthBelowHead, CUS_ERR_LENGTH},
        {Fault::OversizedText, CUS_ERR_MALFORMED}, {Fault::CountAboveCapacity, CUS_ERR_MALFORMED},
        {Fault::NegativeCount, CUS_ERR_MALFORMED}, {Fault::CutShort, CUS_ERR_MALFORMED},
    };
    auto good = Zeroed();
    ASSERT_EQ(Parse(*good, FakeUpdateServer::BuildReply(TwoPackages(), 5)), 0);
    for (const Case& c : cases) {
        // Starts from a good reply, while the damaged one carries another request id and
        // moreFollow value. Even a parse that fails late, as with CutShort, must leave no trace of
        // them.
        auto pkg = std::make_unique<tagCusPkg>(*good);
        UpdateScriptAnswer answer = TwoPackages();
        answer.fault = c.fault;
        answer.moreFollow = 0;
        EXPECT_EQ(Parse(*pkg, FakeUpdateServer::BuildReply(answer, 9)), c.result) << int(c.fault);
        EXPECT_EQ(std::memcmp(pkg.get(), good.get(), sizeof(tagCusPkg)), 0) << int(c.fault);
    }
    // Two bytes cannot even hold the length field.
    EXPECT_EQ(client_cus_process_msg(good.get(), reinterpret_cast<const unsigned char*>("\0\0"), 2), CUS_ERR_LENGTH);
}

TEST(UpdateReply, TextsAtTheirCapacityNeedTheirTerminator)
{
    // The server counts the NUL: a text of capacity bytes is a full buffer.
    UpdateScriptAnswer answer = TwoPackages();
    // With its NUL the text fills the field exactly, the longest that can be accepted.
    answer.packages[0].fileName = std::string(CUS_FILENAME_SIZE - 1, 'n');
    answer.packages[0].url = std::string(CUS_URL_SIZE - 1, 'u');
    auto pkg = Zeroed();
    ASSERT_EQ(Parse(*pkg, FakeUpdateServer::BuildReply(answer, 1)), 0);
    EXPECT_EQ(std::strlen(pkg->packages[0].szFileName), CUS_FILENAME_SIZE - 1);
    EXPECT_EQ(std::strlen(pkg->packages[0].szUrl), CUS_URL_SIZE - 1);
}

TEST(UpdateReply, ResultEndsTheReplyAndLaterFieldsKeepThePreviousValues)
{
    auto pkg = Zeroed();
    ASSERT_EQ(Parse(*pkg, FakeUpdateServer::BuildReply(TwoPackages(), 5)), 0);
    UpdateScriptAnswer refusal;
    refusal.kind = UpdateScriptAnswer::Kind::Result;
    refusal.result = 104;
    // The server's code is handed through as the return value. Callers must look at it before the
    // packages, since those still belong to the previous reply, as the count below shows.
    EXPECT_EQ(Parse(*pkg, FakeUpdateServer::BuildReply(refusal, 6)), 104);
    EXPECT_EQ(pkg->wResult, 104);
    EXPECT_EQ(pkg->dwRequestID, 6u);
    EXPECT_EQ(pkg->wPackageCount, 2) << "after the result nothing is read";
    EXPECT_STREQ(pkg->packages[0].szFileName, "res-2.zip");
}

} // namespace

namespace {

// The request layer's hooks of the update server, opened for the test.
class OpenRUSocketService : public RUSocketService
{
public:
    using RUSocketService::CanSplitPacket;
    using RUSocketService::PackCrsMsg;
};

// Only the length field matters to the cutting, so the rest stays zero. 70000 is written as the
// bytes 0, 1, 17, 112.
std::vector<unsigned char> HeadWithLength(uint32_t length, size_t size)
{
    std::vector<unsigned char> bytes(size, 0);
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = static_cast<unsigned char>(length >> (8 * (3 - i)));
    return bytes;
}

TEST(UpdateSocket, StreamIsCutOnlyIntoWholePacketsOfAPlausibleLength)
{
    OpenRUSocketService service;
    struct Case
    {
        uint32_t length;
        size_t buffered;
        bool cut;
    };
    // The claimed length is tested against both the head size and the bytes at hand. With 52
    // claimed and 100 buffered, 52 are cut and 48 remain for the next packet.
    const Case cases[] = {
        {17, 17, false},  // fewer than 18 bytes are never cut
        {18, 18, true},   {52, 100, true}, {52, 51, false}, // not all there yet
        {10, 18, false},  // below a head: can never be a packet
        {0, 18, false},   {70000, 18, false},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = HeadWithLength(c.length, c.buffered);
        unsigned int packet = 0;
        EXPECT_EQ(service.CanSplitPacket(bytes.data(), unsigned(bytes.size()), packet), c.cut) << c.length;
        if (c.cut)
            EXPECT_EQ(packet, c.length);
    }
}

TEST(UpdateSocket, RequestGoesOutWithItsSequenceIdAtOffsetTen)
{
    OpenRUSocketService service;
    unsigned char request[256];
    const int length = client_cus_make_reqmsg("1.0.0.1", 0, request, sizeof(request));
    unsigned char out[256];
    // Goes in as the room in the buffer and comes back as the packet length, so it has to be set
    // again before the second call.
    int outLength = int(sizeof(out));
    ASSERT_EQ(service.PackCrsMsg(0, request, length, 0x01020304, out, outLength), 0);
    ASSERT_EQ(outLength, length);
    EXPECT_EQ(std::vector<unsigned char>(out + 10, out + 14), (std::vector<unsigned char>{1, 2, 3, 4}));
    // Behind the id the request passes through unchanged.
    EXPECT_EQ(std::memcmp(out + 14, request + 14, size_t(length - 14)), 0);
    outLength = int(sizeof(out));
    // The id takes bytes 10 to 13, so a request of 10 bytes ends just before it.
    EXPECT_NE(service.PackCrsMsg(0, request, 10, 1, out, outLength), 0) << "too short to carry an id";
}

} // namespace
