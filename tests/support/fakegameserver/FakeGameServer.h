#pragma once

#include "FaultPacker.h"
#include "GsPack.h"
#include "GsServerLoop.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A game server for tests, on an ephemeral port of 127.0.0.1. Its socket
// loop (GsServerLoop, shared with the local server) cuts the received
// stream into packets by the total length at offset 6; it decodes each
// request with the game codec, and answers it: reply id = request id +
// 1 with the request's sequence id echoed, the body from the command's
// script or, without one, a zeroed body. It pushes notifications (sequence
// id 0) and has fault switches for the cases a client must survive.
//
// Scripts run on the server's own thread; they may call the server's
// methods. Every method is safe to call from any thread.
//
//   FakeGameServer server;
//   ASSERT_TRUE(server.Start());
//   server.SetScript(120, [](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
//       r.body->stAccountLoginRes.nResult = 0;
//       r.openId = "P1";
//   });
//   ... connect to 127.0.0.1:server.Port() ...
//   FakeGameServer::Request req;
//   ASSERT_TRUE(server.WaitForRequest(122, &req));
class FakeGameServer : private GsServerLoop::Handler
{
public:
    // One packet received from a client.
    struct Request
    {
        CSProto::GsHead head{};
        std::shared_ptr<CSProto::GsBody> body; // decoded at version 9
        std::vector<uint8_t> bytes;            // the packet as it arrived
        int decodeResult = 0;                  // 0, or the codec's failure code
        int connection = 0;                    // which accepted connection, from 1
    };

    // The reply a script shapes. Filled in before the script runs: cmd =
    // request's + 1, the request's sequence id and open id, a zeroed body.
    struct Reply
    {
        uint16_t cmd = 0;
        uint32_t requestId = 0;
        std::string openId;
        std::unique_ptr<CSProto::GsBody> body;
        bool send = true; // false: no answer at all
    };

    using Script = std::function<void(const Request&, Reply&)>;

    // How a packet goes wrong on its way out.
    enum class Corruption
    {
        None,
        ZeroLength,        // the total length field is 0
        ShortLength,       // the total length is below the header size
        OverCapacityCount, // the body's first count is one above its capacity
        BadString,         // the body's first string (else the open id) lacks its NUL
    };

    FakeGameServer();
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    // Listens on 127.0.0.1 at a port the system picks; false on failure.
    bool Start();
    // Closes every connection and the listening socket; joins the thread.
    void Stop();
    uint16_t Port() const { return m_port; }

    // Replies to the request command cmd are shaped by script.
    void SetScript(uint16_t cmd, Script script);
    // Whether requests without a script get a zeroed reply (default true).
    void SetAutoReply(bool on);

    // Sends a notification (sequence id 0) to every connected client.
    void Push(uint16_t cmd, const CSProto::GsBody& body, const std::string& openId = std::string());
    // Sends bytes exactly as given to every connected client.
    void SendRaw(const std::vector<uint8_t>& bytes);

    // Waits until a request with this command has arrived that no earlier
    // wait returned; true with a copy of it. Requests are kept in order.
    bool WaitForRequest(uint16_t cmd, Request* out, int timeoutMs = 5000);
    std::vector<Request> Requests() const;
    // Connections accepted so far, and waiting for the n-th.
    int ConnectionCount() const;
    bool WaitForConnections(int n, int timeoutMs = 5000);
    int OpenConnectionCount() const;
    // Streams closed because their length field could not hold a header.
    int ProtocolErrors() const;

    // Fault switches.
    // Every answer and push leaves this much later. A server starts with
    // LUMORA_SLOW_SERVER_MS of the environment, when set (tools/slow-server.sh).
    void SetReplyDelay(std::chrono::milliseconds delay);
    // A request with this command closes its connection instead of being
    // answered (false: answered again).
    void CloseOnRequest(uint16_t cmd, bool close = true);
    // Closes every client connection now (the server keeps listening).
    void CloseConnections();
    // Outgoing packets are written in chunks of chunkBytes, gap apart (0 = whole).
    void SetSplitWrites(size_t chunkBytes, std::chrono::milliseconds gap = std::chrono::milliseconds(5));
    // Outgoing packets are held until this many are queued and then written
    // with one send (0 or 1 = each on its own).
    void SetCoalesce(size_t packets);
    // The next reply (not pushes) goes out with this fault; one shot.
    void CorruptNextReply(Corruption corruption);

    // Builds one packet with the codec at version 9, optionally damaged.
    // The body must hold the member that cmd selects.
    static std::vector<uint8_t> BuildPacket(uint16_t cmd, uint32_t requestId, const std::string& openId,
                                            const CSProto::GsBody& body, Corruption corruption = Corruption::None);

private:
    // GsServerLoop::Handler, on the loop's thread with the mutex held.
    void OnAccept(int connection) override;
    bool OnPacket(int connection, const uint8_t* data, uint32_t size) override;
    void OnStreamError(int connection, int code) override;
    void OnClose(int connection) override;

    void Enqueue(int connection, std::vector<uint8_t> packet);
    void EnqueueAll(std::vector<uint8_t> packet);
    void FlushHeld(int connection);

    GsServerLoop m_loop;
    // The loop's own: scripts run under it and may call back into the server.
    std::recursive_mutex& m_mutex;
    std::condition_variable_any m_changed;
    uint16_t m_port = 0;

    std::map<int, std::vector<std::vector<uint8_t>>> m_held; // coalescing, by connection
    int m_connections = 0;
    int m_protocolErrors = 0;
    std::vector<Request> m_requests;
    std::vector<bool> m_taken;

    std::map<uint16_t, Script> m_scripts;
    bool m_autoReply = true;
    std::chrono::milliseconds m_delay{0};
    std::map<uint16_t, bool> m_closeOn;
    size_t m_chunkBytes = 0;
    std::chrono::milliseconds m_chunkGap{5};
    size_t m_coalesce = 0;
    Corruption m_nextCorruption = Corruption::None;
};
