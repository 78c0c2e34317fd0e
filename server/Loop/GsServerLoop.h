#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The socket side of a game server: one thread polls the listening socket
// (127.0.0.1 only) and every accepted connection, cuts each received stream
// into packets by the total length at offset 6 and hands them, whole, to
// its handler; what the handler sends waits in a per-connection write queue.
//
// Handler calls run on the loop's thread with Mutex() held. Every method is
// safe from any thread; a handler may call them. Connections are numbered
// from 1 in accept order and never reused during one Start.
class GsServerLoop
{
public:
    using Clock = std::chrono::steady_clock;

    class Handler
    {
    public:
        virtual ~Handler() = default;
        virtual void OnAccept(int /*connection*/) {}
        // One whole packet; false closes the connection at once.
        virtual bool OnPacket(int connection, const uint8_t* data, uint32_t size) = 0;
        // The stream's length field cannot hold a header (the codec's code);
        // the connection closes after this call.
        virtual void OnStreamError(int /*connection*/, int /*code*/) {}
        // The connection has been dropped from the loop.
        virtual void OnClose(int /*connection*/) {}
    };

    explicit GsServerLoop(Handler& handler);
    ~GsServerLoop();
    GsServerLoop(const GsServerLoop&) = delete;
    GsServerLoop& operator=(const GsServerLoop&) = delete;

    // Listens on 127.0.0.1:port (0: the system picks) and starts the thread.
    bool Start(uint16_t port = 0);
    // Closes every connection and the listener; joins the thread.
    void Stop();
    uint16_t Port() const { return m_port; }
    bool IsRunning() const;

    std::recursive_mutex& Mutex() const { return m_mutex; }

    // Queues bytes for a connection, not written before notBefore. False
    // when the connection is not open.
    bool Send(int connection, std::vector<uint8_t> bytes, Clock::time_point notBefore = Clock::time_point());
    void Close(int connection);
    void CloseAll();
    // Open connections, in accept order.
    std::vector<int> Connections() const;

private:
    struct Chunk
    {
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        Clock::time_point notBefore;
    };
    struct Client
    {
        int fd = -1;
        int id = 0;
        std::vector<uint8_t> in;
        std::deque<Chunk> out;
        bool closing = false;
    };

    void Run();
    void Wake();
    void AcceptAll();
    bool ReadClient(Client& client);
    bool WriteClient(Client& client);
    void CloseClient(Client& client);
    Client* Find(int connection) const;

    Handler& m_handler;
    mutable std::recursive_mutex m_mutex;
    std::thread m_thread;
    std::thread::id m_loopThread; // read under the mutex: m_thread changes unlocked in Stop
    bool m_running = false;
    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    uint16_t m_port = 0;
    int m_nextId = 0;
    std::vector<std::unique_ptr<Client>> m_clients;
};
