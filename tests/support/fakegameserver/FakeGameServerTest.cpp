/*
 * Drives the fake game server over real loopback sockets and checks what a client sees on the
 * wire. A blocking client packs requests with the game codec, or sends raw bytes, and keeps
 * received bytes in a buffer from which it cuts and decodes one packet at a time. Each test sets
 * scripts or fault switches on a freshly started server before sending the traffic they affect,
 * then compares the decoded replies with what the server recorded. Because the server works on its
 * own thread, tests wait for a connection or request to be registered before relying on it.
 */
#include "FakeGameServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace CSProto;

namespace {

// A blocking client that speaks the codec, for driving the server.
class TestClient
{
public:
    // A successful connect only means the kernel completed the handshake; the server may not have
    // accepted the connection yet. Tests that push without sending a request first must therefore
    // call WaitForConnections. A failed connect is only recorded, and the destructor still closes
    // the descriptor.
    explicit TestClient(uint16_t port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    }
    ~TestClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Connected() const { return m_connected; }

    // The body must have been constructed for the same cmd, which selects both the union member
    // and the number of bytes copied. If packing fails, for instance because the packet does not
    // fit the 32768 byte buffer, nothing is sent.
    bool Send(uint16_t cmd, uint32_t seq, const char* openId, const GsBody& body)
    {
        auto pack = std::make_unique<GsPack>();
        pack->construct();
        pack->stHead.wCmd = cmd;
        pack->stHead.dwRequestID = seq;
        std::strncpy(pack->stHead.szOpenID, openId, sizeof(pack->stHead.szOpenID) - 1);
        std::memcpy(static_cast<void*>(&pack->stBody), &body, GsBody::BodySize(cmd));
        std::vector<uint8_t> out(32768);
        uint32_t written = 0;
        if (pack->pack(out.data(), uint32_t(out.size()), &written, 0) != 0)
            return false;
        return SendRaw(out.data(), written);
    }

    // A partial send counts as failure. MSG_NOSIGNAL turns a write to a closed connection into an
    // error return instead of a SIGPIPE that would end the test process.
    bool SendRaw(const void* data, size_t size) { return send(m_fd, data, size, MSG_NOSIGNAL) == ssize_t(size); }

    // The next whole packet, decoded; false on time-out, close or a bad
    // length. *reads counts the recv calls it took.
    bool Receive(GsPack& pack, int timeoutMs = 3000, int* decodeResult = nullptr)
    {
        for (;;) {
            uint32_t length = 0;
            if (GsHead::SplitPacket(m_in.data(), uint32_t(m_in.size()), length) != 0)
                return false;
            // Zero here means the buffer does not yet hold a whole packet, so the loop reads more.
            // Otherwise length covers the first packet only, and more may follow it in the buffer.
            if (length != 0) {
                int rc = pack.unpack(m_in.data(), length, 0);
                // A decode failure still returns true, because a packet did arrive; callers that
                // care must pass decodeResult.
                if (decodeResult)
                    *decodeResult = rc;
                // Removed even when decoding failed, so the next call starts at the following
                // packet.
                m_in.erase(m_in.begin(), m_in.begin() + length);
                return true;
            }
            // The time-out applies to each read, so a packet trickling in pieces can take longer
            // than timeoutMs in total.
            if (!ReadSome(timeoutMs))
                return false;
        }
    }

    // Appends what arrives within the time; false on time-out or close.
    bool ReadSome(int timeoutMs)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        uint8_t chunk[65536];
        ssize_t n = recv(m_fd, chunk, sizeof(chunk), 0);
        // An orderly close makes poll report the socket readable and recv return 0, so callers
        // cannot tell a close from a time-out by the result.
        if (n <= 0)
            return false;
        ++m_reads;
        m_lastRead = size_t(n);
        m_in.insert(m_in.end(), chunk, chunk + n);
        return true;
    }

    const std::vector<uint8_t>& Buffered() const { return m_in; }
    int Reads() const { return m_reads; }
    size_t LastRead() const { return m_lastRead; }

private:
    int m_fd = -1;
    bool m_connected = false;
    // Bytes received but not yet consumed by Receive: possibly part of a packet, or several
    // packets.
    std::vector<uint8_t> m_in;
    int m_reads = 0;
    size_t m_lastRead = 0;
};

std::unique_ptr<GsBody> NewBody(uint16_t cmd)
{
    auto body = std::make_unique<GsBody>();
    body->construct(cmd);
    return body;
}

// Each test gets its own server, so connection counts start from zero. Clients are locals of the
// test body and are closed before the server is destroyed.
class FakeGameServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_NE(0, server.Port());
    }

    FakeGameServer server;
    std::unique_ptr<GsPack> reply = std::make_unique<GsPack>();
};

} // namespace

TEST_F(FakeGameServerTest, ExchangesLoginAndHeartbeat)
{
    server.SetScript(120, [](const FakeGameServer::Request& req, FakeGameServer::Reply& r) {
        r.body->stAccountLoginRes.nResult = 0;
        // Echoing a request field shows that the script received the decoded body, not just the
        // command.
        r.body->stAccountLoginRes.dwValue = req.body->stAccountLoginReq.dwClientVersion;
        r.openId = "SERVER-ID";
    });
    TestClient client(server.Port());
    ASSERT_TRUE(client.Connected());

    auto login = NewBody(120);
    login->stAccountLoginReq.dwClientVersion = 0x01020304;
    login->stAccountLoginReq.wLanguage = 1;
    std::strcpy(login->stAccountLoginReq.stCltPlatform.szClientVer, "1.2.3.4");
    login->stAccountLoginReq.stOpenAuth.stToken1.iTokenLen = 3;
    std::memcpy(login->stAccountLoginReq.stOpenAuth.stToken1.abToken, "tok", 3);
    ASSERT_TRUE(client.Send(120, 7, "", *login));
    ASSERT_TRUE(client.Receive(*reply));
    EXPECT_EQ(121, reply->stHead.wCmd);
    EXPECT_EQ(7u, reply->stHead.dwRequestID);
    EXPECT_STREQ("SERVER-ID", reply->stHead.szOpenID);
    EXPECT_EQ(0x01020304u, reply->stBody.stAccountLoginRes.dwValue);

    FakeGameServer::Request seen;
    ASSERT_TRUE(server.WaitForRequest(120, &seen));
    EXPECT_EQ(0, seen.decodeResult);
    EXPECT_EQ(3, seen.body->stAccountLoginReq.stOpenAuth.stToken1.iTokenLen);
    EXPECT_STREQ("1.2.3.4", seen.body->stAccountLoginReq.stCltPlatform.szClientVer);
    EXPECT_EQ(1, seen.body->stAccountLoginReq.wLanguage);

    auto beat = NewBody(122);
    ASSERT_TRUE(client.Send(122, 8, "SERVER-ID", *beat));
    ASSERT_TRUE(client.Receive(*reply));
    EXPECT_EQ(123, reply->stHead.wCmd);
    EXPECT_EQ(8u, reply->stHead.dwRequestID);
    ASSERT_TRUE(server.WaitForRequest(122, &seen));
    EXPECT_STREQ("SERVER-ID", seen.head.szOpenID);
}

TEST_F(FakeGameServerTest, PushesNotificationsWithSequenceZero)
{
    TestClient client(server.Port());
    // Push reaches only clients connected at that moment, so the accept must have happened first.
    ASSERT_TRUE(server.WaitForConnections(1));
    auto body = NewBody(111);
    body->stLeaveGameNot.bReason = 3;
    std::strcpy(body->stLeaveGameNot.szMessage, "bye");
    server.Push(111, *body);
    ASSERT_TRUE(client.Receive(*reply));
    EXPECT_EQ(111, reply->stHead.wCmd);
    EXPECT_EQ(0u, reply->stHead.dwRequestID);
    EXPECT_EQ(3, reply->stBody.stLeaveGameNot.bReason);
    EXPECT_STREQ("bye", reply->stBody.stLeaveGameNot.szMessage);
}

TEST_F(FakeGameServerTest, ScriptCanWithholdTheReplyAndDelayIsHonoured)
{
    server.SetScript(128, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) { r.send = false; });
    TestClient client(server.Port());
    auto body = NewBody(128);
    ASSERT_TRUE(client.Send(128, 1, "P", *body));
    EXPECT_FALSE(client.Receive(*reply, 200));

    server.SetReplyDelay(std::chrono::milliseconds(300));
    ASSERT_TRUE(client.Send(122, 2, "P", *NewBody(122)));
    // The reply is due after about 300 ms, so the first 100 ms must stay silent; the next call
    // waits out the rest.
    EXPECT_FALSE(client.ReadSome(100));
    ASSERT_TRUE(client.Receive(*reply, 3000));
    EXPECT_EQ(2u, reply->stHead.dwRequestID);
}

TEST_F(FakeGameServerTest, ClosesOnRequestAndAcceptsANewConnection)
{
    server.CloseOnRequest(124);
    {
        TestClient client(server.Port());
        ASSERT_TRUE(client.Send(124, 1, "P", *NewBody(124)));
        EXPECT_FALSE(client.Receive(*reply, 3000));
        // The request is recorded even though it was never answered.
        ASSERT_TRUE(server.WaitForRequest(124, nullptr));
    }
    TestClient again(server.Port());
    // The count covers accepted connections, including the one already closed, hence 2.
    ASSERT_TRUE(server.WaitForConnections(2));
    ASSERT_TRUE(again.Send(122, 2, "P", *NewBody(122)));
    ASSERT_TRUE(again.Receive(*reply));
    EXPECT_EQ(123, reply->stHead.wCmd);
}

TEST_F(FakeGameServerTest, RequestSentJustBeforeTheClientClosesIsStillSeen)
{
    // The first request holds the server's thread while the second one and
    // the close arrive, so both reach the server in one read.
    server.SetScript(128, [](const FakeGameServer::Request&, FakeGameServer::Reply&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    {
        TestClient client(server.Port());
        ASSERT_TRUE(client.Send(128, 1, "P", *NewBody(128)));
        ASSERT_TRUE(server.WaitForRequest(128, nullptr));
        ASSERT_TRUE(client.Send(122, 2, "P", *NewBody(122)));
    }
    FakeGameServer::Request last;
    ASSERT_TRUE(server.WaitForRequest(122, &last));
    EXPECT_EQ(2u, last.head.dwRequestID);
}

TEST_F(FakeGameServerTest, SplitsAndCoalescesOutgoingPackets)
{
    TestClient client(server.Port());
    ASSERT_TRUE(server.WaitForConnections(1));
    server.SetSplitWrites(5, std::chrono::milliseconds(100));
    server.Push(118, *NewBody(118));
    ASSERT_TRUE(client.ReadSome(3000));
    // The first read sees the first chunk, or (a client slowed down, as under
    // ThreadSanitizer) a few whole chunks, never the whole packet.
    EXPECT_EQ(0u, client.LastRead() % 5);
    // Building the same notification, with sequence id 0 and an empty open id, gives the full
    // length to compare with.
    EXPECT_LT(client.LastRead(), FakeGameServer::BuildPacket(118, 0, "", *NewBody(118)).size());
    ASSERT_TRUE(client.Receive(*reply));
    EXPECT_EQ(118, reply->stHead.wCmd);

    server.SetSplitWrites(0);
    server.SetCoalesce(3);
    server.Push(118, *NewBody(118));
    server.Push(224, *NewBody(224));
    // Two packets are queued and the threshold is three, so nothing may leave yet; the next push
    // releases them all.
    EXPECT_FALSE(client.ReadSome(100));
    server.Push(110, *NewBody(110));
    ASSERT_TRUE(client.ReadSome(3000));
    int reads = client.Reads();
    for (uint16_t cmd : {118, 224, 110}) {
        ASSERT_TRUE(client.Receive(*reply));
        EXPECT_EQ(cmd, reply->stHead.wCmd);
    }
    // An unchanged read count proves that all three packets came out of the single read above, in
    // the order they were pushed.
    EXPECT_EQ(reads, client.Reads());
}

TEST_F(FakeGameServerTest, CorruptedRepliesFailWhereTheyShould)
{
    // splitResult is what cutting the packet by its length must return, decodeResult what
    // unpacking it must return. The latter is checked only when the cut succeeds.
    struct Case
    {
        FakeGameServer::Corruption corruption;
        uint16_t cmd;
        int splitResult;
        int decodeResult;
    };
    const Case cases[] = {
        {FakeGameServer::Corruption::ZeroLength, 122, ErrBadPkgLen, 0},
        {FakeGameServer::Corruption::ShortLength, 122, ErrBadPkgLen, 0},
        {FakeGameServer::Corruption::OverCapacityCount, 138, 0, ErrCountOverflow},
        {FakeGameServer::Corruption::BadString, 132, 0, ErrStrUnterminated},
        {FakeGameServer::Corruption::BadString, 122, 0, ErrStrUnterminated}, // no body string: the open id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.corruption));
        server.SetScript(138, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
            // The fault replaces this count on the wire with the array's capacity plus one.
            r.body->stGetHeartListRes.wCount = 2;
        });
        TestClient client(server.Port());
        // The fault is used up by one reply, so it is armed again for each case, before the
        // request goes out.
        server.CorruptNextReply(c.corruption);
        ASSERT_TRUE(client.Send(c.cmd, 9, "P", *NewBody(c.cmd)));
        ASSERT_TRUE(client.ReadSome(3000));
        // The total length starts at offset 6, so with fewer than eight bytes there is no length
        // for SplitPacket to reject.
        while (client.Buffered().size() < 8)
            ASSERT_TRUE(client.ReadSome(3000));
        uint32_t length = 0;
        EXPECT_EQ(c.splitResult,
                  GsHead::SplitPacket(client.Buffered().data(), uint32_t(client.Buffered().size()), length));
        if (c.splitResult == 0) {
            int rc = 0;
            ASSERT_TRUE(client.Receive(*reply, 3000, &rc));
            EXPECT_EQ(c.decodeResult, rc);
        }
    }
}

TEST_F(FakeGameServerTest, ClosesAStreamWhoseLengthCannotHoldAHeader)
{
    TestClient client(server.Port());
    // The zeros from offset 6 on give a total length smaller than a header.
    const uint8_t bad[] = {0x12, 0x07, 0, 9, 0, 122, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(client.SendRaw(bad, sizeof(bad)));
    EXPECT_FALSE(client.ReadSome(3000)); // closed
    // A time-out would also have made the read fail; the counter shows that the stream was refused
    // for its length.
    EXPECT_EQ(1, server.ProtocolErrors());
}

TEST_F(FakeGameServerTest, CutsRequestsOutOfAnyPiecesOfTheStream)
{
    TestClient client(server.Port());
    std::vector<uint8_t> stream;
    for (uint32_t seq : {1u, 2u, 3u}) {
        std::vector<uint8_t> packet = FakeGameServer::BuildPacket(122, seq, "P", *NewBody(122));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    // The first two in one write, the third byte by byte in three writes.
    size_t third = stream.size() - stream.size() / 3;
    ASSERT_TRUE(client.SendRaw(stream.data(), third));
    ASSERT_TRUE(client.SendRaw(stream.data() + third, 3));
    // Both waits match 122 but return different requests, since a request is handed out once. They
    // also ensure that the server has handled the first two packets before more of the third is
    // sent.
    ASSERT_TRUE(server.WaitForRequest(122, nullptr));
    ASSERT_TRUE(server.WaitForRequest(122, nullptr));
    // With the three bytes already sent, this piece ends at offset 6 of the packet, one byte into
    // its length field. The server must keep the fragment until the last write completes it.
    ASSERT_TRUE(client.SendRaw(stream.data() + third + 3, 4));
    ASSERT_TRUE(client.SendRaw(stream.data() + third + 7, stream.size() - third - 7));
    for (uint32_t seq : {1u, 2u, 3u}) {
        ASSERT_TRUE(client.Receive(*reply));
        EXPECT_EQ(seq, reply->stHead.dwRequestID);
    }
}
