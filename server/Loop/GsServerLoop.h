#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct epoll_event;
struct sockaddr_in;

// The socket side of a game server: one thread waits with epoll on the
// listening socket (127.0.0.1 only) and every accepted connection, cuts each
// received stream into packets by the total length at offset 6 and hands
// them, whole, to its handler; what the handler sends waits in a
// per-connection write queue.
//
// Each wake-up costs what is ready, not what is open: connections are found
// by id in a hash map, and time-outs wait in a heap ordered by due time. A
// connection hands over at most a few packets per wake-up, so a client that
// floods cannot keep the others waiting.
//
// Logged-in connections (StartIdleClock called) wait in an epoll set of
// their own and are served first in each wake-up; the listener and the
// connections not logged in yet come after them, within a share of a third
// of a millisecond or so (as do time-outs fallen due together): a burst of
// new connections, each with its login, is served over many short turns
// and never holds a logged-in player's answer longer than one of them.
//
// Limits (each 0 = none) close one connection past its bound, with one
// OnDrop call: the bytes of a packet not yet whole, the bytes queued to
// write, the time from accept until the handler calls StartIdleClock (the
// login), the time since the last packet after it, and the connections
// open at once. At that cap, and when the process runs out of descriptors,
// the connection that has waited longest without sending a byte makes way
// for the new one: connections that say nothing cannot keep every other
// client out. With none such, the pending connection is refused (accepted
// through a reserve descriptor and closed at once when descriptors ran
// out); if even that fails, accepting stops until a connection closes or a
// second has passed. The loop never spins.
//
// Handler calls run with Mutex() held, on the loop's thread, except OnDrop
// for a write queue over its bound, which runs on the thread that called
// Send. Every method is safe from any thread; a handler may call them.
// Connections are numbered from 1 in accept order and never reused during
// one Start.
class GsServerLoop
{
public:
    using Clock = std::chrono::steady_clock;

    struct Limits
    {
        size_t maxConnections = 0;
        size_t maxUncutBytes = 0;  // read, not yet a whole packet
        size_t maxUnsentBytes = 0; // queued, not yet taken by the socket
        std::chrono::milliseconds loginTimeout{0};
        std::chrono::milliseconds idleTimeout{0};
    };

    // Why the loop closed a connection of its own accord.
    enum class Drop
    {
        ConnectionCap,   // refused at accept: the cap was reached
        DescriptorLimit, // refused at accept: the process has no descriptor left
        Displaced,       // silent since accepted, closed to make way for a new connection
        UncutBytes,
        UnsentBytes,
        LoginTimeout,
        IdleTimeout,
    };
    static const char* DropText(Drop why);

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
        // A bound closed the connection (0 for one refused at accept); its
        // OnClose follows unless it was refused.
        virtual void OnDrop(int /*connection*/, Drop /*why*/) {}
        // The connection has been dropped from the loop.
        virtual void OnClose(int /*connection*/) {}
    };

    explicit GsServerLoop(Handler& handler);
    GsServerLoop(Handler& handler, Limits limits);
    ~GsServerLoop();
    GsServerLoop(const GsServerLoop&) = delete;
    GsServerLoop& operator=(const GsServerLoop&) = delete;

    // Binds and listens on 127.0.0.1:port (0: the system picks); clients
    // wait in the backlog until Start. False with the reason in *error.
    bool Listen(uint16_t port, std::string* error = nullptr);
    // Listens (unless Listen did) and starts the thread.
    bool Start(uint16_t port = 0, std::string* error = nullptr);
    // Closes every connection and the listener; joins the thread.
    void Stop();
    uint16_t Port() const { return m_port; }
    bool IsRunning() const;

    std::recursive_mutex& Mutex() const { return m_mutex; }

    // Queues bytes for a connection, not written before notBefore; the
    // loop's thread writes them at the end of its turn (woken for them when
    // another thread sends), never the caller under the lock. False
    // when the connection is not open or the queue passed its bound (the
    // connection is then closed). With startIdleClock, the login completes
    // with these bytes (as StartIdleClock, under the same lock).
    bool Send(int connection, std::vector<uint8_t> bytes, Clock::time_point notBefore = Clock::time_point(),
              bool startIdleClock = false);
    // True when it closed an open connection.
    bool Close(int connection);
    void CloseAll();
    // Open connections, in accept order.
    std::vector<int> Connections() const;
    // The login completed: the idle time-out holds from now on.
    void StartIdleClock(int connection);
    // Whether the connection is open at both ends: ours holds it and the
    // client has not closed its end (our socket is still connected); with
    // its two ends, ours and the client's, where asked.
    bool PeerOpen(int connection, sockaddr_in* local = nullptr, sockaddr_in* remote = nullptr) const;
    // Stops handing over the connection's packets (and reading it) until
    // ResumeReading: a handler whose queue of work for it is full.
    void PauseReading(int connection);
    void ResumeReading(int connection);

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
        size_t unsent = 0; // bytes in out not yet written
        Clock::time_point acceptedAt;
        Clock::time_point lastPacket;
        Clock::time_point scheduled = Clock::time_point::max(); // earliest entry in the timer heap
        bool idleClock = false;
        bool loggedInSet = false; // watched in m_epollFd, not m_newcomersFd
        bool paused = false;
        bool peerClosed = false;
        bool queuedForWork = false; // in m_work
        bool queuedForFlush = false; // owes a write of what the loop's thread queued
        bool blocked = false; // the socket took less than it was offered
        bool closing = false;
        bool silent = true; // no packet cut from it yet
        uint32_t events = 0;  // what epoll watches for it
        uint64_t turn = 0;    // the last wake-up that served it
    };
    using Timer = std::pair<Clock::time_point, int>; // due, connection (0: the listener)

    void Run();
    void Wake();
    bool OnLoopThread() const;
    void CloseFds();
    void AcceptAll(Clock::time_point now, Clock::time_point until);
    // New connections and their first packets, until the time given (one
    // at least); those left wait for the next turn.
    void ServeNewcomers(std::vector<epoll_event>& events, uint64_t turn, Clock::time_point now,
                        Clock::time_point until);
    void OnReady(const epoll_event& event, uint64_t turn, Clock::time_point now);
    enum class Shed
    {
        One,    // accepted through the reserve descriptor and closed
        None,   // nobody was waiting
        Failed, // no reserve, or accepting failed even with it
    };
    Shed ShedOneConnection();
    // Closes the connection silent longest; false with none.
    bool DisplaceSilent();
    void PauseAccepting(Clock::time_point now);
    void ResumeAccepting();
    void Serve(Client& client, Clock::time_point now);
    bool CutPackets(Client& client, size_t budget, Clock::time_point now);
    bool WriteClient(Client& client, Clock::time_point now);
    void Flush(Client& client, Clock::time_point now);
    void Watch(Client& client);
    bool Schedule(Client& client, Clock::time_point now);
    // Due time-outs until the time given (one at least).
    void FireTimers(Clock::time_point now, Clock::time_point until);
    void DropClient(Client& client, Drop why);
    void CloseClient(Client& client);
    void Reap();
    Client* Find(int connection) const;

    Handler& m_handler;
    const Limits m_limits;
    mutable std::recursive_mutex m_mutex;
    std::thread m_thread;
    std::thread::id m_loopThread; // read under the mutex: m_thread changes unlocked in Stop
    bool m_running = false;
    int m_listenFd = -1;
    int m_epollFd = -1;     // logged-in connections, the wake-up and m_newcomersFd
    int m_newcomersFd = -1; // the listener and connections not logged in
    int m_wakeFd = -1;
    int m_reserveFd = -1; // given up to accept and close a client when descriptors run out
    bool m_acceptPaused = false;
    uint16_t m_port = 0;
    int m_nextId = 0;
    std::unordered_map<int, std::unique_ptr<Client>> m_clients;
    size_t m_open = 0; // clients not closing
    std::vector<int> m_work;  // clients with whole packets left over from their turn
    std::vector<int> m_flush; // clients the loop's own thread queued bytes for
    std::vector<int> m_dead;  // closed, to be removed and reported
    // Connections in accept order, for the silent one that waited longest;
    // ids of closed or spoken ones are passed over when met.
    std::deque<int> m_silent;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>> m_timers;
    // A connection's turn reads at most this much.
    static constexpr size_t kReadChunk = 16384;
    uint8_t m_readBuf[kReadChunk];
};
