/*
 * Checks the way of a request through OrvikDispatcher: event texts are joined into one JSON array,
 * MakeBody enciphers it, after compression if it is long, and the result is posted. A reply may
 * bring configuration, which goes to the OrvikDataConfigHolder shared with the dispatcher. The
 * body tests need only static functions, while the fixture tests drive the singleton against a
 * local server. They go through Send, which turns the asynchronous call into a blocking one.
 */
#include "OrvikCodec.h"
#include "OrvikDispatcher.h"
#include "OrvikStore.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const std::string kKey = "00112233445566778899aabbccddeeff";

std::vector<uint8_t> DispatcherBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class OrvikDispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        OrvikDispatcherSettings settings;
        settings.reportUrl = m_server.Url("/mstat/report");
        settings.rc4Key = kKey;
        settings.timeoutSeconds = 5;
        // Reset has destroyed the earlier instance, so the new one needs its settings and holder
        // again before anything is sent.
        OrvikDispatcher::getInstance().setSettings(settings);
        m_holder = std::make_shared<OrvikDataConfigHolder>(
            OrvikConfigHooks{[this](int32_t s) { m_strategy = s; }, nullptr, nullptr});
        OrvikDispatcher::getInstance().setConfigHolder(m_holder);
    }
    // The strategy hook captures this fixture and the dispatcher shares the holder, so the
    // dispatcher has to go first.
    void TearDown() override { Reset(); }
    static void Reset()
    {
        OrvikDispatcher::destroyInstance();
        OrvikStore::destroyInstance();
        unlink((TestUserDir() + "/Documents/" + OrvikStore::kFileName).c_str());
    }

    // Blocks until the completion has run. The list must not be empty: no completion runs for one,
    // and the wait on the future would never end.
    bool Send(std::vector<std::string> contents)
    {
        std::promise<bool> result;
        OrvikDispatcher::getInstance().send(std::move(contents), [&result](bool ok) { result.set_value(ok); });
        bool ok = result.get_future().get();
        // The completion is not the end of the work; after this wait tests can read the holder and
        // m_strategy without racing the dispatcher.
        OrvikDispatcher::getInstance().waitUntilIdle();
        return ok;
    }

    TestHttpServer m_server;
    std::shared_ptr<OrvikDataConfigHolder> m_holder;
    int32_t m_strategy = 0;
};

} // namespace

TEST(OrvikDispatcherBody, ShortBodyIsOnlyEnciphered)
{
    // 255 bytes is the longest body that still goes out uncompressed.
    std::vector<uint8_t> json(255, 'a');
    std::vector<uint8_t> body;
    std::string encoding;
    ASSERT_TRUE(OrvikDispatcher::MakeBody(json, kKey, body, encoding));
    EXPECT_EQ(encoding, "rc4");
    ASSERT_EQ(body.size(), 255u);
    OrvikCodec::ChiperRC4(body, kKey);
    EXPECT_EQ(body, json);
}

TEST(OrvikDispatcherBody, LongBodyCarriesItsLengthAndAGzipStream)
{
    std::vector<uint8_t> json(256, 'a');
    std::vector<uint8_t> body;
    std::string encoding;
    ASSERT_TRUE(OrvikDispatcher::MakeBody(json, kKey, body, encoding));
    EXPECT_EQ(encoding, "rc4,gzip");
    OrvikCodec::ChiperRC4(body, kKey);
    ASSERT_GT(body.size(), 6u);
    // The prefix is the unpacked length, big-endian: 256 is 0x00000100, so 0, 0, 1, 0. The gzip
    // stream starts right after it, at offset 4.
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4), (std::vector<uint8_t>{0, 0, 1, 0}));
    std::vector<uint8_t> unpacked;
    ASSERT_EQ(OrvikCodec::GUnzip(std::vector<uint8_t>(body.begin() + 4, body.end()), unpacked), 0);
    EXPECT_EQ(unpacked, json);
}

TEST(OrvikDispatcherBody, EventTextsJoinIntoOneArray)
{
    EXPECT_EQ(OrvikDispatcher::JoinArray({"{\"a\":1}", "{\"b\":2}"}), "[{\"a\":1},{\"b\":2}]");
    EXPECT_EQ(OrvikDispatcher::JoinArray({"{}"}), "[{}]");
}

TEST_F(OrvikDispatcherTest, RequestIsPostedEncipheredWithItsEncoding)
{
    m_server.Route("/mstat/report", TestHttpReply::Ok(""));
    ASSERT_TRUE(Send({"{}"}));
    ASSERT_EQ(m_server.Bodies("/mstat/report").size(), 1u);
    // These four bytes are "[{}]", the single event inside its array, enciphered with kKey.
    EXPECT_EQ(DispatcherBytes(m_server.Bodies("/mstat/report")[0]), (std::vector<uint8_t>{0xF0, 0x95, 0xD3, 0x75}));
    std::string head = m_server.Requests().at(0);
    EXPECT_NE(head.find("POST /mstat/report"), std::string::npos);
    EXPECT_NE(head.find("Content-Encoding: rc4\r\n"), std::string::npos);
    EXPECT_NE(head.find("Content-Type: json"), std::string::npos);
}

TEST_F(OrvikDispatcherTest, StatusDecidesSuccess)
{
    // Only 200 counts as success here; 204 fails although it is a 2xx status. The reply body has
    // no say: unreadable JSON under 200 still succeeds and leaves the strategy alone.
    struct Case
    {
        TestHttpReply reply;
        bool ok;
    } cases[] = {
        {TestHttpReply::Ok(""), true},
        {TestHttpReply::Status(204, "No Content", ""), false},
        {TestHttpReply::Status(500, "Server Error", "oops"), false},
        {TestHttpReply::Ok("{not json"), true},
    };
    for (const auto& c : cases) {
        m_server.Route("/mstat/report", c.reply);
        EXPECT_EQ(Send({"{}"}), c.ok) << c.reply.head;
    }
    EXPECT_EQ(m_strategy, 0);
}

TEST_F(OrvikDispatcherTest, EncipheredReplyConfigurationChangesTheStrategy)
{
    std::vector<uint8_t> reply = DispatcherBytes(R"({"cfg":{"1":{"c":{"rs":2},"v":3,"m":"x"}}})");
    OrvikCodec::ChiperRC4(reply, kKey);
    // The Content-Encoding header marks this reply as enciphered; a reply without it is read as
    // plain JSON, as the next test shows. The name is in capitals here, while requests send "rc4".
    m_server.Route("/mstat/report", TestHttpReply::Status(200, "OK", std::string(reply.begin(), reply.end()),
                                                          "Content-Encoding: RC4\r\n"));
    ASSERT_TRUE(Send({"{}"}));
    EXPECT_EQ(m_strategy, 2);
    ASSERT_TRUE(m_holder->getConfig(kOrvikConfigSdk));
    EXPECT_EQ(m_holder->getConfig(kOrvikConfigSdk)->version, 3u);
}

TEST_F(OrvikDispatcherTest, PlainReplyIsReadAsJson)
{
    m_server.Route("/mstat/report", TestHttpReply::Ok(R"({"cfg":{"1":{"c":{"rs":5},"v":1,"m":"x"}}})"));
    ASSERT_TRUE(Send({"{}"}));
    EXPECT_EQ(m_strategy, 5);
}

TEST_F(OrvikDispatcherTest, ClosedPortFailsAndEmptyListRunsNoCompletion)
{
    OrvikDispatcherSettings settings;
    {
        // The listener obtains a real port and gives it up at the end of the block, so the address
        // is valid but nothing answers there.
        LoopbackListener closed;
        settings.reportUrl = "http://127.0.0.1:" + std::to_string(closed.Port()) + "/mstat/report";
    }
    settings.rc4Key = kKey;
    OrvikDispatcher::getInstance().setSettings(settings);
    EXPECT_FALSE(Send({"{}"}));

    bool ran = false;
    // Calls the dispatcher directly, since Send would wait forever for a completion. Waiting for
    // idle gives a late one the chance to show up.
    OrvikDispatcher::getInstance().send({}, [&ran](bool) { ran = true; });
    OrvikDispatcher::getInstance().waitUntilIdle();
    EXPECT_FALSE(ran);
}
