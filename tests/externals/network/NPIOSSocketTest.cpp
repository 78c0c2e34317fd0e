/*
 * Exercises the client socket over real loopback connections, with a fake server or a bare
 * listener as the peer. Connect and SendData only start work; the outcome arrives through the
 * callback while PumpUntil or PumpFor runs the updates, so a test starts something, pumps until
 * its recorder shows the result, then often pumps on to catch a second report. DestroySocket
 * queues a socket, and the deletion comes at the end of an update, which several tests depend on.
 * The recorder has to outlive the sockets that report to it.
 */
#include "FakeGameServer.h"
#include "NPIOSSocket.h"
#include "NPSocketManager.h"
#include "NetworkTestUtil.h"
#include "TestPortwayService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SocketRecorder : public NPSocketCallBack
{
public:
    int connects = 0;
    std::string host;
    int port = 0;
    std::vector<uint8_t> data;
    std::vector<NPSocketError> errors;
    // Runs inside the connect callback, which lets a test close or destroy the socket while the
    // socket's own code is still on the stack.
    std::function<void(NPBaseSocket*)> onConnect;

    void OnSocketDidConnectToHost(NPBaseSocket* socket, const char* h, int p) override
    {
        ++connects;
        host = h;
        port = p;
        if (onConnect)
            onConnect(socket);
    }
    void OnSocketDidReadData(NPBaseSocket*, const unsigned char* bytes, int length) override
    {
        // Appended, since a stream may deliver one packet in several reads or several packets in
        // one; tests look at the total.
        data.insert(data.end(), bytes, bytes + length);
    }
    void OnSocketError(NPBaseSocket*, NPSocketError error) override { errors.push_back(error); }
};

class SocketTest : public ::testing::Test
{
protected:
    // GoogleTest calls this before it destroys the fixture, so the sockets are gone while the
    // recorder they point to still exists.
    void TearDown() override { NPSocketManager::ShutDown(); }

    NPBaseSocket* Open(const char* host, int port, int timeout = 5)
    {
        NPBaseSocket* socket = NPSocketManager::CreateSocket(&recorder);
        socket->Connect(host, port, timeout);
        return socket;
    }

    SocketRecorder recorder;
};

} // namespace

TEST_F(SocketTest, BytesSentBeforeTheConnectionArriveInOrder)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    NPBaseSocket* socket = Open("127.0.0.1", server.Port());
    std::vector<uint8_t> login = TestPacket(120, 1);
    std::vector<uint8_t> beat = TestPacket(122, 2);
    socket->SendData(login.data(), int(login.size()));
    socket->SendData(beat.data(), int(beat.size()));
    // No update has run yet, so the connection can't have been reported and both packets are still
    // waiting inside the socket.
    EXPECT_FALSE(socket->IsConnected());

    ASSERT_TRUE(PumpUntil([&] { return server.Requests().size() == 2; }));
    std::vector<FakeGameServer::Request> requests = server.Requests();
    EXPECT_EQ(120, requests[0].head.wCmd);
    EXPECT_EQ(122, requests[1].head.wCmd);
    EXPECT_EQ(1, recorder.connects);
    EXPECT_EQ("127.0.0.1", recorder.host);
    EXPECT_EQ(int(server.Port()), recorder.port);
    EXPECT_TRUE(socket->IsConnected());

    // The replies come back through the read callback, whole.
    ASSERT_TRUE(PumpUntil([&] { return recorder.data.size() >= 2 * 17; }));
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(SocketTest, ConnectionEndsAreReportedByKind)
{
    struct Case
    {
        const char* name;
        int backlog;      // -1: bound but not listening
        bool fillBacklog; // the listener never accepts and its queue is full
        NPSocketError expected;
    };
    const Case cases[] = {
        {"refused", -1, false, NP_SOCKET_ERROR_OTHER},
        {"connect time-out", 0, true, NP_SOCKET_ERROR_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocketRecorder ends;
        LoopbackListener listener;
        ASSERT_TRUE(listener.Open(c.backlog));
        if (c.fillBacklog) {
            // With the queue full and nobody accepting, a further connection attempt gets no
            // answer at all, so it ends by the time-out of 1 given to Connect below and not by a
            // refusal.
            ASSERT_TRUE(listener.FillBacklog());
        }
        NPBaseSocket* socket = NPSocketManager::CreateSocket(&ends);
        socket->Connect("127.0.0.1", listener.Port(), 1);
        ASSERT_TRUE(PumpUntil([&] { return !ends.errors.empty(); }, 5000));
        EXPECT_EQ(std::vector<NPSocketError>{c.expected}, ends.errors);
        EXPECT_EQ(0, ends.connects);
        // Keeps the updates running after the first error, because a second report of the same end
        // would only come in a later one.
        PumpFor(50);
        EXPECT_EQ(1u, ends.errors.size()) << "an end is reported once";
        NPSocketManager::DestroySocket(socket);
    }
}

TEST_F(SocketTest, PeerCloseIsReportedAsOtherError)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    Open("127.0.0.1", server.Port());
    // Both sides are waited for. The client may see the connection before the server has accepted
    // it, and CloseConnections would then have nothing to close.
    ASSERT_TRUE(PumpUntil([&] { return recorder.connects == 1 && server.OpenConnectionCount() == 1; }));
    server.CloseConnections();
    ASSERT_TRUE(PumpUntil([&] { return !recorder.errors.empty(); }));
    EXPECT_EQ(std::vector<NPSocketError>{NP_SOCKET_ERROR_OTHER}, recorder.errors);
}

TEST_F(SocketTest, SocketDestroyedInItsOwnCallbackStaysUsableUntilDeletion)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    NPBaseSocket* socket = Open("127.0.0.1", server.Port());
    recorder.onConnect = [&](NPBaseSocket* self) {
        NPSocketManager::DestroySocket(self);
        NPSocketManager::DestroySocket(self); // queued once, deleted once
        std::vector<uint8_t> beat = TestPacket(122, 7);
        self->SendData(beat.data(), int(beat.size()));
        self->Update();
        self->CloseSocket();
    };
    // The callback destroys, writes to, updates and closes the socket in turn. That works because
    // DestroySocket only queues it, so self is valid until the update that made the call reaches
    // its deletion step.
    ASSERT_TRUE(PumpUntil([&] { return recorder.connects == 1; }));
    (void)socket;
    PumpFor(30);
    EXPECT_EQ(1, recorder.connects);
    EXPECT_TRUE(recorder.errors.empty()) << "a closed socket reports nothing";
}

TEST_F(SocketTest, NothingIsReportedAfterClose)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    NPBaseSocket* socket = Open("127.0.0.1", server.Port());
    ASSERT_TRUE(PumpUntil([&] { return recorder.connects == 1 && server.OpenConnectionCount() == 1; }));
    auto body = std::make_unique<CSProto::GsBody>();
    body->construct(110);
    server.Push(110, *body);
    server.CloseConnections();
    // A plain sleep without any pumping: the pushed packet and the end of the connection have time
    // to arrive, but no update hands them out. CloseSocket then has to discard what is already
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    socket->CloseSocket();
    PumpFor(50);
    EXPECT_TRUE(recorder.data.empty());
    EXPECT_TRUE(recorder.errors.empty());
}

TEST_F(SocketTest, DestroyedSocketIsDeletedOnlyAfterTheServicesRan)
{
    // A service that uses the socket in step 3 of the update in which the
    // socket's own callback handed it to DestroySocket.
    struct Probe : TestPortwayService
    {
        // Set by the connect callback and used later in the same update, when the manager gets to
        // its services. It dangles once that update ends.
        NPBaseSocket* target = nullptr;
        int uses = 0;
        void Update(float frameTime) override
        {
            if (target) {
                std::vector<uint8_t> beat = TestPacket(122, 9);
                target->SendData(beat.data(), int(beat.size()));
                target->Update();
                ++uses;
            }
            TestPortwayService::Update(frameTime);
        }
    } probe;
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    Open("127.0.0.1", server.Port());
    recorder.onConnect = [&](NPBaseSocket* self) {
        NPSocketManager::DestroySocket(self);
        probe.target = self;
    };
    ASSERT_TRUE(PumpUntil([&] { return recorder.connects == 1; }));
    // Cleared before the next pump, or Probe would write to a deleted socket.
    probe.target = nullptr; // deleted at the end of that update
    // Exactly one use proves the order: the service ran after the callback had queued the socket
    // and before the socket was deleted.
    EXPECT_EQ(1, probe.uses);
    PumpFor(30);
    EXPECT_EQ(1, recorder.connects);
}

TEST_F(SocketTest, SocketDeletedDuringItsNameLookupIsNeverTouchedByIt)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    // Closed ones report nothing; the others may still connect in the
    // update that deletes them (they are live until its step 4).
    SocketRecorder closed;
    SocketRecorder open;
    // Even rounds close the socket and odd ones leave it open, so a lookup that ends late meets
    // both kinds. Each socket is deleted by the single update of its own round.
    for (int i = 0; i < 20; ++i) {
        bool close = i % 2 == 0;
        NPBaseSocket* socket = NPSocketManager::CreateSocket(close ? &closed : &open);
        socket->Connect("localhost", server.Port(), 5);
        if (close)
            socket->CloseSocket();
        NPSocketManager::DestroySocket(socket);
        NPSocketManager::Update(0.016f); // deleted, most often while its lookup runs
    }
    // The lookups finish on their own threads after their sockets are gone.
    PumpFor(300);
    // Only the closed sockets are held to zero connects. For the open ones either outcome is
    // right, so just their errors are checked.
    EXPECT_EQ(0, closed.connects);
    EXPECT_TRUE(closed.errors.empty());
    EXPECT_TRUE(open.errors.empty());
}

TEST_F(SocketTest, HostNamesAreResolvedAndConnected)
{
    FakeGameServer server;
    ASSERT_TRUE(server.Start());
    Open("localhost", server.Port());
    // An error also ends the wait, so a failed lookup shows at once in the checks below and not as
    // a time-out.
    ASSERT_TRUE(PumpUntil([&] { return recorder.connects == 1 || !recorder.errors.empty(); }));
    EXPECT_EQ(1, recorder.connects);
    EXPECT_EQ("localhost", recorder.host);
}

TEST_F(SocketTest, UnresolvableOrInvalidHostsEndWithOtherError)
{
    const struct
    {
        const char* host;
        int port;
    } cases[] = {{"", 80}, {"127.0.0.1", 0}, {"127.0.0.1", 70000}};
    // Ports outside 1 to 65535 must be refused as they stand. Cut to 16 bits, 70000 would become
    // 4464 and the socket would go to some other port.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        SocketRecorder ends;
        NPBaseSocket* socket = NPSocketManager::CreateSocket(&ends);
        socket->Connect(c.host, c.port, 5);
        ASSERT_TRUE(PumpUntil([&] { return !ends.errors.empty(); }, 10000));
        EXPECT_EQ(std::vector<NPSocketError>{NP_SOCKET_ERROR_OTHER}, ends.errors);
        NPSocketManager::DestroySocket(socket);
    }
}

TEST_F(SocketTest, LargeWritesSurvivePartialSends)
{
    LoopbackListener listener;
    ASSERT_TRUE(listener.Open(4));
    const size_t total = 8u << 20;
    std::vector<uint8_t> payload(total);
    // The shifted term changes every 8192 bytes: byte 0 is 0 and byte 8192 is 1. A lost, repeated
    // or swapped stretch of that length is therefore visible in the comparison.
    for (size_t i = 0; i < total; ++i)
        payload[i] = uint8_t(i * 31 + (i >> 13));

    std::vector<uint8_t> received;
    // Atomic because the pumping thread polls it while the reader runs. The received bytes have no
    // lock and are only looked at after the join.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        pollfd p{listener.Fd(), POLLIN, 0};
        // Waits at most 10 s for a connection, so the thread ends and can be joined even if the
        // client never connects.
        int fd = poll(&p, 1, 10000) == 1 ? accept(listener.Fd(), nullptr, nullptr) : -1;
        if (fd < 0) {
            done = true;
            return;
        }
        // A late reader: the sender's kernel buffer fills and sends go partial.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> chunk(16384);
        while (received.size() < total) {
            ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
            if (n <= 0)
                break;
            received.insert(received.end(), chunk.begin(), chunk.begin() + n);
        }
        close(fd);
        done = true;
    });
    NPBaseSocket* socket = Open("127.0.0.1", listener.Port());
    PumpUntil([&] { return recorder.connects == 1; });
    socket->SendData(payload.data(), int(payload.size()));
    bool finished = PumpUntil([&] { return done.load(); }, 20000);
    // Closing the client side ends the reader's recv; without it the join below could wait forever
    // on a stalled transfer.
    if (!finished)
        socket->CloseSocket();
    reader.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(received == payload);
}

TEST(NPHostInfo, HostTextIsCutTo255Characters)
{
    std::string longHost(300, 'h');
    NPHostInfo info(longHost.c_str(), 8000, 5);
    // Of the 300 characters 255 are kept, and the text still ends with its NUL, as building a
    // string from info.host needs.
    EXPECT_EQ(std::string(255, 'h'), std::string(info.host));
    EXPECT_EQ(8000, info.port);
    EXPECT_EQ(5, info.timeout);
    NPHostInfo none(nullptr, 1, 1);
    EXPECT_EQ(std::string(), std::string(none.host));
}
