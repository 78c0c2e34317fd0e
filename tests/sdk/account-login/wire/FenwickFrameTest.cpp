/*
 * Checks the frames that carry requests and replies, and the heads inside them. A request is a
 * start byte, a total length, the 25-byte client head, a 16-byte key, the enciphered body and an
 * end byte. A reply has a 13-byte server head and no key, so the reader must supply the key
 * itself. It is read in two steps: ReadReplyHead takes the first 16 bytes and tells how many
 * follow, then ReadReplyBody takes exactly those.
 */
#include "FenwickFrame.h"
#include "FenwickLog.h"
#include "FenwickPkgHead.h"
#include "FenwickRandStr.h"
#include "MivoCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// These values and kHeadBytes belong together; changing one means changing the other.
FenwickPkgHead MakeHead()
{
    FenwickPkgHead head(8001, 0x601, 1);
    head.setPkgCmd(0x810);
    head.setPkgUin(0);
    return head;
}

// 8001 comes first as 1F 41, then the command 08 10. The uin fills offsets 6 to 9, and 0x601 ends
// at offset 20.
const std::vector<uint8_t> kHeadBytes = {0x1F, 0x41, 0x08, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00};

// A reply frame as a server writes it, for the two reads.
std::vector<uint8_t> ReplyFrame(const std::vector<uint8_t>& body, const uint8_t* key)
{
    std::vector<uint8_t> cipher(body.size() + 17);
    int32_t length = static_cast<int32_t>(cipher.size());
    EXPECT_TRUE(MivoEncrypt(0, body.data(), static_cast<int32_t>(body.size()), key, cipher.data(), &length));
    std::vector<uint8_t> frame = {0x02};
    // The total counts the whole frame: one start byte, two length bytes and 13 head bytes make
    // 16, then the cipher text and one end byte.
    uint16_t total = static_cast<uint16_t>(16 + length + 1);
    frame.push_back(uint8_t(total >> 8));
    frame.push_back(uint8_t(total));
    // Filler for the server head. The tests that use these frames check no head fields.
    for (int i = 0; i < 13; ++i)
        frame.push_back(static_cast<uint8_t>(i));
    frame.insert(frame.end(), cipher.begin(), cipher.begin() + length);
    frame.push_back(0x03);
    return frame;
}

class FenwickFrameTest : public ::testing::Test
{
protected:
    // The random source is shared by the whole process, so it is restored here even if a test
    // stops early.
    void TearDown() override { SetFenwickRandSourceForTest(nullptr); }
};

} // namespace

TEST(FenwickPkgHead, ClientHeadEncodesFieldByField)
{
    FenwickPkgHead head = MakeHead();
    std::vector<uint8_t> bytes;
    EXPECT_EQ(head.encode(bytes), 0);
    EXPECT_EQ(bytes, kHeadBytes);

    head.setPkgUin(0x01020304);
    bytes.clear();
    head.encode(bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.begin() + 10), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(FenwickPkgHead, ServerHeadNeedsAllThirteenBytes)
{
    const std::vector<uint8_t> bytes = {0x1F, 0x41, 0x08, 0x11, 0x00, 0x07, 0x00, 0x00, 0x30, 0x39, 0x00, 0x02, 0x05};
    FenwickPkgHead head(8001, 1, 1);
    const uint8_t* cursor = bytes.data();
    // Exactly the size of a server head. The same bytes with one fewer declared are refused below.
    int32_t left = 13;
    ASSERT_EQ(head.decode(&cursor, &left), 0);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(head.serverHead().wCommand, 0x811);
    EXPECT_EQ(head.serverHead().wSeq_num, 7);
    EXPECT_EQ(head.serverHead().dwUin, 12345u);
    EXPECT_EQ(head.serverHead().wFlag, 2);
    EXPECT_EQ(head.serverHead().cRetryTimes, 5);

    cursor = bytes.data();
    left = 12;
    EXPECT_EQ(head.decode(&cursor, &left), -1);
}

TEST_F(FenwickFrameTest, RequestFrameCarriesHeadKeyAndBody)
{
    FenwickPkgHead head = MakeHead();
    std::vector<uint8_t> body(14, 0x42); // enciphers to 24 bytes
    uint8_t key[16];
    std::vector<uint8_t> frame;
    ASSERT_TRUE(FenwickFrame::BuildRequest(head, body.data(), 14, key, frame));
    // 3 + 25 + 16 + 24 + 1 = 69: start and length, head, key, cipher text, end byte.
    ASSERT_EQ(frame.size(), 69u);
    EXPECT_EQ(frame[0], 0x02);
    EXPECT_EQ((frame[1] << 8) | frame[2], 69);
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 3, frame.begin() + 28), kHeadBytes);
    EXPECT_EQ(std::memcmp(frame.data() + 28, key, 16), 0);
    EXPECT_EQ(frame[68], 0x03);

    uint8_t plain[64];
    int32_t length = sizeof(plain);
    // The key sits at offsets 28 to 43 and the cipher text at 44 to 67, so the frame can be opened
    // using only its own bytes.
    ASSERT_TRUE(MivoDecrypt(0, frame.data() + 44, 24, frame.data() + 28, plain, &length));
    EXPECT_EQ(std::vector<uint8_t>(plain, plain + length), body);
}

TEST_F(FenwickFrameTest, EachFrameGetsAFreshKey)
{
    FenwickPkgHead head = MakeHead();
    uint8_t key1[16], key2[16];
    std::vector<uint8_t> frame1, frame2;
    ASSERT_TRUE(FenwickFrame::BuildRequest(head, nullptr, 0, key1, frame1));
    ASSERT_TRUE(FenwickFrame::BuildRequest(head, nullptr, 0, key2, frame2));
    EXPECT_NE(std::memcmp(key1, key2, 16), 0);
    // An empty body still enciphers to 16 bytes, which with the 45 bytes around it gives 61.
    EXPECT_EQ(frame1.size(), 61u);
}

TEST_F(FenwickFrameTest, NoFrameWithoutSecureKeyOrForOversizedBody)
{
    FenwickPkgHead head = MakeHead();
    uint8_t key[16];
    std::vector<uint8_t> frame;
    std::vector<uint8_t> big(10231, 1);
    // 10230 bytes encipher to 10240 and are the largest body accepted; one byte more gives no
    // frame and leaves the output empty.
    EXPECT_FALSE(FenwickFrame::BuildRequest(head, big.data(), 10231, key, frame));
    EXPECT_TRUE(frame.empty());
    ASSERT_TRUE(FenwickFrame::BuildRequest(head, big.data(), 10230, key, frame));
    EXPECT_EQ(frame.size(), 10240u + 45u);

    frame.clear();
    // Four bytes would fit easily, so the failing random source is the only reason for the
    // refusal.
    SetFenwickRandSourceForTest([](uint8_t*, size_t) { return false; });
    EXPECT_FALSE(FenwickFrame::BuildRequest(head, big.data(), 4, key, frame));
    EXPECT_TRUE(frame.empty());
}

TEST_F(FenwickFrameTest, ReplyReadsInTwoParts)
{
    const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> body = {0x08, 0x10, 0x00, 0x00, 0x00};
    std::vector<uint8_t> frame = ReplyFrame(body, key);
    FenwickPkgHead head(8001, 1, 1);
    int32_t rest = 0;
    ASSERT_TRUE(FenwickFrame::ReadReplyHead(frame.data(), 16, head, &rest));
    // The remainder includes the end byte, which ReadReplyBody expects to find last.
    ASSERT_EQ(rest, static_cast<int32_t>(frame.size()) - 16);
    std::vector<uint8_t> plain;
    ASSERT_TRUE(FenwickFrame::ReadReplyBody(frame.data() + 16, rest, key, plain));
    EXPECT_EQ(plain, body);
}

TEST_F(FenwickFrameTest, BadRepliesAreRefused)
{
    const uint8_t key[16] = {};
    std::vector<uint8_t> good = ReplyFrame({1, 2, 3}, key);
    FenwickPkgHead head(8001, 1, 1);
    int32_t rest = 0;

    struct HeadCase
    {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    for (HeadCase c : {HeadCase{"no STX", 0, 0x03}, HeadCase{"length 16", 2, 16}, HeadCase{"length 0", 2, 0}}) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> frame = good;
        // Clearing the high byte makes the low byte at offset 2 the whole length, so the cases can
        // set 16 or 0 with a single value.
        frame[1] = 0;
        frame[2] = static_cast<uint8_t>(good.size());
        frame[c.offset] = c.value;
        EXPECT_FALSE(FenwickFrame::ReadReplyHead(frame.data(), 16, head, &rest));
    }
    std::vector<uint8_t> shortest = good;
    shortest[1] = 0;
    // 16 bytes of head plus the end byte give 17, the smallest length accepted, and leave a
    // remainder of 1.
    shortest[2] = 17;
    EXPECT_TRUE(FenwickFrame::ReadReplyHead(shortest.data(), 16, head, &rest));
    EXPECT_EQ(rest, 1);
    // The frame is good, but 15 bytes are one too few to hold the head.
    EXPECT_FALSE(FenwickFrame::ReadReplyHead(good.data(), 15, head, &rest));

    std::string log;
    fenwick_login_level = 1;
    FenwickLog::SetSink([&log](const std::string& line) { log += line + "\n"; });
    std::vector<uint8_t> plain;
    std::vector<uint8_t> noEtx(good.begin() + 16, good.end());
    noEtx.back() = 0x00;
    EXPECT_FALSE(FenwickFrame::ReadReplyBody(noEtx.data(), static_cast<int32_t>(noEtx.size()), key, plain));
    EXPECT_NE(log.find("can not find ETX"), std::string::npos);
    std::vector<uint8_t> damaged(good.begin() + 16, good.end());
    // Flips a bit in the last cipher byte, just ahead of the end byte. The end check still passes,
    // so the refusal has to come from deciphering.
    damaged[damaged.size() - 2] ^= 1;
    EXPECT_FALSE(FenwickFrame::ReadReplyBody(damaged.data(), static_cast<int32_t>(damaged.size()), key, plain));
    EXPECT_NE(log.find("Decrypt error"), std::string::npos);
    EXPECT_FALSE(FenwickFrame::ReadReplyBody(damaged.data(), 0, key, plain));
    FenwickLog::SetSink(nullptr);
    fenwick_login_level = 0;
}
