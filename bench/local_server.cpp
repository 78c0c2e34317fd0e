// Round trips of the local game server over loopback, in one run:
// - heartbeats (122 -> 123) of one client with no other connection open and
//   with thousands of idle (logged-in, silent) ones: `ratio:` is the second
//   over the first, what one machine's idle players cost the active ones;
// - the same while another client floods heartbeats and reads no reply
//   (closed at its write bound, it logs in again and goes on): the flood
//   ratio, over the quiet case;
// - heartbeats with 1 and 8 connections against a bare TCP echo of the same
//   23 bytes (one polling thread): the echo ratio;
// - whole games (spend 130, start 216, result 124), each spend and result
//   one transaction;
// - a fresh login (120 of a new open id, then 100) on a server of 20,000
//   registered players, alone and while another client keeps 32 rankings
//   (206) in flight: the login ratio, the quiet time over the flooded one;
// - a burst: 3,000 connections opened at once (none logs in) on a server
//   that names its players after their sockets' owners, as the program
//   does: the time until a fresh login behind them is answered, and a
//   logged-in player's slowest heartbeat through the burst, against the same
//   with none opened: the burst ratio, the quiet slowest over the burst's.
// - a login burst: 3,000 connections of one system account each sending a
//   login (every one served), and a fresh login of another account behind
//   them: its time, and a logged-in player's slowest heartbeat through the
//   burst against the same with no burst: the login burst ratio.
// `ratio:` is the least of the idle, the login, the burst and the login
// burst ratios.
// Every reply is checked: its command, its request id and, for results, the
// score the server kept.
#include "BenchUtil.h"
#include "GsBody.h"
#include "GsPack.h"
#include "LocalGameServer.h"
#include "PlayerStore.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CSProto;
using Clock = std::chrono::steady_clock;

namespace {

// Header (16 bytes with the open id's length), "P1" and its NUL, a 4-byte body.
constexpr size_t kHeartBeatBytes = 23;
const char* const kOpenId = "P1";

int Connect(uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool RecvAll(int fd, uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

std::vector<uint8_t> Packet(uint16_t cmd, uint32_t requestId, const GsBody& body, const char* openId = kOpenId)
{
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = cmd;
    head.dwRequestID = requestId;
    std::snprintf(head.szOpenID, sizeof(head.szOpenID), "%s", openId);
    // Built on the stack: the clients' own cost stays small next to the
    // round trip they time.
    uint8_t bytes[0x10000];
    SkarnWriteBuf buf(bytes, uint32_t(sizeof(bytes)));
    head.pack(buf, kProtoVersion);
    body.pack(cmd, buf, kProtoVersion);
    std::vector<uint8_t> out(bytes, bytes + buf.position());
    out[kHeadVersionOffset + 1] = uint8_t(kProtoVersion);
    out[kHeadPkgLenOffset] = uint8_t(out.size() >> 8);
    out[kHeadPkgLenOffset + 1] = uint8_t(out.size());
    return out;
}

// Reads one whole packet into pack; false on a close or what does not decode.
bool ReadPacket(int fd, GsPack& pack)
{
    uint8_t bytes[0x10000];
    if (!RecvAll(fd, bytes, kHeadPkgLenOffset + 2))
        return false;
    uint32_t total = uint32_t(bytes[kHeadPkgLenOffset]) << 8 | bytes[kHeadPkgLenOffset + 1];
    if (total < kHeadPkgLenOffset + 2 || !RecvAll(fd, bytes + kHeadPkgLenOffset + 2, total - kHeadPkgLenOffset - 2))
        return false;
    return pack.unpack(bytes, total, 0) == 0;
}

bool Login(int fd, const std::string& token, const char* openId = kOpenId)
{
    auto body = std::make_unique<GsBody>();
    body->construct(120);
    GSOpenToken& entry = body->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(entry.abToken, token.data(), token.size());
    entry.iTokenLen = int32_t(token.size());
    auto packet = Packet(120, 1, *body, openId);
    auto pack = std::make_unique<GsPack>();
    return SendAll(fd, packet.data(), packet.size()) && ReadPacket(fd, *pack) && pack->stHead.wCmd == 121 &&
           pack->stBody.stAccountLoginRes.nResult == 0;
}

// One heartbeat connection: send, wait for the 23-byte answer, check it.
// Returns the round trips done before the deadline; -1 on a wrong answer.
long HeartBeats(int fd, Clock::time_point until, bool echo)
{
    auto body = std::make_unique<GsBody>();
    body->construct(122);
    long trips = 0;
    uint8_t reply[kHeartBeatBytes];
    std::vector<uint8_t> packet = Packet(122, 0, *body);
    if (packet.size() != kHeartBeatBytes)
        return -1;
    for (uint32_t id = 2; Clock::now() < until; ++id) {
        for (int i = 0; i < 4; ++i)
            packet[8 + size_t(i)] = uint8_t(id >> (24 - 8 * i));
        if (!SendAll(fd, packet.data(), packet.size()) ||
            !RecvAll(fd, reply, sizeof(reply)))
            return -1;
        uint16_t cmd = uint16_t(reply[4] << 8 | reply[5]);
        uint32_t gotId = uint32_t(reply[8]) << 24 | uint32_t(reply[9]) << 16 | uint32_t(reply[10]) << 8 | reply[11];
        if (cmd != (echo ? 122 : 123) || gotId != id)
            return -1;
        ++trips;
    }
    return trips;
}

// The bare echo: one thread polls the listener and every connection and
// writes back what it reads.
class EchoServer
{
public:
    bool Start()
    {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(m_listen, 64) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || pipe2(m_stop, O_CLOEXEC) != 0)
            return false;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop()
    {
        (void)!write(m_stop[1], "x", 1);
        m_thread.join();
        for (int fd : m_clients)
            close(fd);
        close(m_listen);
        close(m_stop[0]);
        close(m_stop[1]);
    }
    uint16_t Port() const { return m_port; }

private:
    void Run()
    {
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            fds.push_back({m_stop[0], POLLIN, 0});
            fds.push_back({m_listen, POLLIN, 0});
            for (int fd : m_clients)
                fds.push_back({fd, POLLIN, 0});
            poll(fds.data(), fds.size(), -1);
            if (fds[0].revents)
                return;
            if (fds[1].revents) {
                int fd = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd >= 0) {
                    int one = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                    m_clients.push_back(fd);
                }
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                uint8_t buf[4096];
                ssize_t n = recv(fds[i].fd, buf, sizeof(buf), 0);
                if (n > 0) {
                    SendAll(fds[i].fd, buf, size_t(n));
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    close(fds[i].fd);
                    m_clients.erase(std::find(m_clients.begin(), m_clients.end(), fds[i].fd));
                }
            }
        }
    }

    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    uint16_t m_port = 0;
    std::vector<int> m_clients;
    std::thread m_thread;
};

// Round trips per second over all connections; -1 on a wrong answer.
double Rate(uint16_t port, int connections, double seconds, bool echo)
{
    std::vector<int> fds;
    for (int i = 0; i < connections; ++i) {
        int fd = Connect(port);
        if (fd < 0 || (!echo && !Login(fd, "bench-token")))
            return -1;
        fds.push_back(fd);
    }
    std::vector<long> trips(size_t(connections), 0);
    std::vector<std::thread> threads;
    auto start = Clock::now();
    auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int i = 0; i < connections; ++i)
        threads.emplace_back([&, i] { trips[size_t(i)] = HeartBeats(fds[size_t(i)], until, echo); });
    for (auto& t : threads)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long total = 0;
    for (long t : trips) {
        if (t < 0)
            return -1;
        total += t;
    }
    for (int fd : fds)
        close(fd);
    return double(total) / elapsed;
}

// One request and its reply, checked for its command and request id.
bool Call(int fd, uint16_t cmd, uint32_t id, const GsBody& body, GsPack& reply)
{
    auto packet = Packet(cmd, id, body);
    return SendAll(fd, packet.data(), packet.size()) && ReadPacket(fd, reply) && reply.stHead.wCmd == cmd + 1 &&
           reply.stHead.dwRequestID == id;
}

// Whole games on one connection: a heart spent, the start, the result;
// games per second.
double GameRate(uint16_t port, double seconds)
{
    int fd = Connect(port);
    if (fd < 0 || !Login(fd, "bench-token"))
        return -1;
    auto spend = std::make_unique<GsBody>();
    spend->construct(130);
    spend->stGoldCostOrder.bCount = 1;
    spend->stGoldCostOrder.astEvent[0].wValue = 1; // one heart, the quick mode
    auto start = std::make_unique<GsBody>();
    start->construct(216);
    auto result = std::make_unique<GsBody>();
    result->construct(124);
    auto pack = std::make_unique<GsPack>();
    long games = 0;
    uint32_t id = 1;
    auto begin = Clock::now();
    auto until = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (uint32_t score = 1; Clock::now() < until; ++score) {
        spend->stGoldCostOrder.ullTime = score;
        result->stSeasonScoreReq.dwValue4 = score;
        bool right = Call(fd, 130, ++id, *spend, *pack) && pack->stBody.stCostGoldOrderRes.nResult == 0 &&
                     Call(fd, 216, ++id, *start, *pack) && Call(fd, 124, ++id, *result, *pack) &&
                     pack->stBody.stSeasonScoreRes.nResult == 0 &&
                     pack->stBody.stSeasonScoreRes.stQuickPlayInfo.dwLastScore == score;
        if (!right) {
            close(fd);
            return -1;
        }
        ++games;
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    close(fd);
    return double(games) / elapsed;
}

// Connections that log in and then say nothing.
class IdleCrowd
{
public:
    ~IdleCrowd() { Close(); }
    bool Open(uint16_t port, int count)
    {
        for (int i = 0; i < count; ++i) {
            int fd = Connect(port);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            if (!Login(fd, "bench-token"))
                return false;
        }
        return true;
    }
    void Close()
    {
        for (int fd : m_fds)
            close(fd);
        m_fds.clear();
    }

private:
    std::vector<int> m_fds;
};

// A client that logs in and sends heartbeats without ever reading; closed
// by the server at its write bound, it logs in again and goes on.
class Flooder
{
public:
    explicit Flooder(uint16_t port) : m_port(port)
    {
        auto body = std::make_unique<GsBody>();
        body->construct(122);
        for (uint32_t id = 2; id < 1002; ++id) {
            auto packet = Packet(122, id, *body);
            m_batch.insert(m_batch.end(), packet.begin(), packet.end());
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~Flooder()
    {
        m_stop = true;
        int fd = m_fd.load();
        if (fd >= 0)
            shutdown(fd, SHUT_RDWR);
        m_thread.join();
    }
    long Closed() const { return m_closed; }

private:
    void Run()
    {
        while (!m_stop) {
            int fd = Connect(m_port);
            if (fd < 0)
                continue;
            m_fd = fd;
            if (Login(fd, "bench-token")) {
                while (!m_stop && SendAll(fd, m_batch.data(), m_batch.size())) {
                }
                if (!m_stop)
                    ++m_closed;
            }
            m_fd = -1;
            close(fd);
        }
    }

    uint16_t m_port;
    std::vector<uint8_t> m_batch;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_fd{-1};
    std::atomic<long> m_closed{0};
    std::thread m_thread;
};

// Registers players straight into a state file, each with a week's score
// of each mode, as many a server of this machine could hold.
bool RegisterPlayers(const std::string& path, int count, int64_t now)
{
    PlayerStore store;
    std::string error;
    if (!store.Open(path, &error)) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    const int64_t week = (now - 4 * 86400) / (7 * 86400);
    for (int i = 0; i < count; ++i) {
        PlayerRecord player;
        char id[16];
        std::snprintf(id, sizeof(id), "R%05d", i);
        player.openId = id;
        player.hearts = 5;
        player.heartTime = now;
        for (PlayerRecord::Mode& mode : player.modes) {
            mode.week = week;
            mode.weekScore = uint32_t((i * 7919) % 50000);
            mode.prevWeekScore = uint32_t((i * 104729) % 30000);
        }
        if (store.CheckToken(player, std::string(32, char(i))) != PlayerStore::TokenCheck::Registered)
            return false;
    }
    return true;
}

// A fresh login as the game makes it: connect, 120 of a new open id, then
// 100; its time in seconds, -1 when an answer is not the right one.
double FreshLogin(uint16_t port, const std::string& id, const std::function<void(int fd)>& connected = nullptr)
{
    auto begin = Clock::now();
    int fd = Connect(port);
    if (fd < 0)
        return -1;
    if (connected)
        connected(fd);
    auto enter = std::make_unique<GsBody>();
    enter->construct(100);
    enter->stEnterGameReq.value = 2;
    auto packet = Packet(100, 2, *enter, id.c_str());
    auto reply = std::make_unique<GsPack>();
    bool right = Login(fd, "fresh-token", id.c_str()) && SendAll(fd, packet.data(), packet.size()) &&
                 ReadPacket(fd, *reply) && reply->stHead.wCmd == 101 && reply->stBody.stEnterGameRes.nResult == 0 &&
                 id == reply->stBody.stEnterGameRes.stStaticPlayer.szPlayerID;
    double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    close(fd);
    return right ? seconds : -1;
}

// A client that keeps 32 rankings (206, the page holding its own row) in
// flight, each answer checked: a page of rows among all the server's players.
class RankFlooder
{
public:
    static constexpr int kInFlight = 32;

    RankFlooder(uint16_t port, int players) : m_players(players)
    {
        m_fd = Connect(port);
        if (m_fd < 0 || !Login(m_fd, "flood-token", "FLOOD")) {
            m_wrong = true;
            return;
        }
        auto body = std::make_unique<GsBody>();
        body->construct(206);
        body->stGetRankListReq.bPageSize = 30;
        m_packet = Packet(206, 2, *body, "FLOOD");
        m_thread = std::thread([this] { Run(); });
    }
    ~RankFlooder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    // Blocks until the flood has had answers (it is going), false when one was wrong.
    bool Started()
    {
        while (!m_wrong && m_answered < kInFlight)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !m_wrong;
    }
    long Answered() const { return m_answered; }
    bool Wrong() const { return m_wrong; }

private:
    void Run()
    {
        for (int i = 0; i < kInFlight; ++i)
            if (!SendAll(m_fd, m_packet.data(), m_packet.size())) {
                m_wrong = true;
                return;
            }
        auto reply = std::make_unique<GsPack>();
        while (!m_stop) {
            const GetRankListRes& list = reply->stBody.stGetRankListRes;
            if (!ReadPacket(m_fd, *reply) || reply->stHead.wCmd != 207 || list.nResult != 0 ||
                list.wTotalCount < std::min(m_players, 0xFFFF) || list.bCount == 0 ||
                !SendAll(m_fd, m_packet.data(), m_packet.size())) {
                m_wrong = true;
                return;
            }
            ++m_answered;
        }
    }

    int m_players;
    int m_fd = -1;
    std::vector<uint8_t> m_packet;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_wrong{false};
    std::atomic<long> m_answered{0};
    std::thread m_thread;
};

// A logged-in player's heartbeats, one after another on a thread of their
// own until stopped: the slowest round trip.
class Beater
{
public:
    explicit Beater(uint16_t port)
    {
        m_fd = Connect(port);
        if (m_fd < 0 || !Login(m_fd, "beat-token", "BEAT")) {
            m_wrong = true;
            return;
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~Beater()
    {
        Stop();
        if (m_fd >= 0)
            close(m_fd);
    }
    // The slowest round trip in seconds; -1 after a wrong answer.
    double Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_wrong ? -1 : m_slowest;
    }

private:
    void Run()
    {
        auto body = std::make_unique<GsBody>();
        body->construct(122);
        std::vector<uint8_t> packet = Packet(122, 0, *body, "BEAT");
        uint8_t reply[0x100];
        for (uint32_t id = 2; !m_stop; ++id) {
            for (int i = 0; i < 4; ++i)
                packet[8 + size_t(i)] = uint8_t(id >> (24 - 8 * i));
            auto begin = Clock::now();
            // The reply is as long as the request: the same header and a 4-byte body.
            if (!SendAll(m_fd, packet.data(), packet.size()) || !RecvAll(m_fd, reply, packet.size()) ||
                uint16_t(reply[4] << 8 | reply[5]) != 123) {
                m_wrong = true;
                return;
            }
            m_slowest = std::max(m_slowest, std::chrono::duration<double>(Clock::now() - begin).count());
        }
    }

    int m_fd = -1;
    double m_slowest = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_wrong{false};
    std::thread m_thread;
};

// Connections opened at once: every connect is started before any is
// accepted, and none sends a byte.
class Burst
{
public:
    ~Burst()
    {
        for (int fd : m_fds)
            close(fd);
    }
    bool Open(uint16_t port, int count)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        for (int i = 0; i < count; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno != EINPROGRESS)
                return false;
        }
        return true;
    }

private:
    std::vector<int> m_fds;
};

// Connections of one system account, each sending a login of one known
// player and reading no answer; made one after another as fast as the
// machine connects.
class LoginBurst
{
public:
    ~LoginBurst()
    {
        for (int fd : m_fds)
            close(fd);
    }
    bool Open(uint16_t port, int count, const std::vector<uint8_t>& login)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = Connect(port);
            if (fd < 0)
                return false;
            m_fds.push_back(fd);
            if (!SendAll(fd, login.data(), login.size()))
                return false;
        }
        return true;
    }

private:
    std::vector<int> m_fds;
};

struct BurstFigures
{
    double freshLogin = -1;  // seconds from its connect to its enter-game answer
    double slowestBeat = -1; // seconds
};

// A logged-in player beats while `opened` connections are opened at once
// and a fresh login comes behind them; the beats go on for a while after,
// as the server accepts the rest.
BurstFigures TimeBurst(uint16_t port, int opened, const std::string& freshId, double settle)
{
    BurstFigures figures;
    Beater beater(port);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    Burst burst;
    if (!burst.Open(port, opened)) {
        std::fprintf(stderr, "cannot open %d connections at once\n", opened);
        beater.Stop();
        return figures;
    }
    figures.freshLogin = FreshLogin(port, freshId);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    figures.slowestBeat = beater.Stop();
    return figures;
}

// A logged-in player beats while `logins` connections of one system
// account each send a login, and a fresh login of another account comes
// behind them (connected marks its connection as that account's).
BurstFigures TimeLoginBurst(uint16_t port, int logins, const std::string& freshId, double settle,
                            const std::function<void(int fd)>& connected)
{
    BurstFigures figures;
    Beater beater(port);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    auto body = std::make_unique<GsBody>();
    body->construct(120);
    GSOpenToken& entry = body->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(entry.abToken, "burst-token", 11);
    entry.iTokenLen = 11;
    const std::vector<uint8_t> login = Packet(120, 1, *body, "BURST");
    LoginBurst burst;
    if (!burst.Open(port, logins, login)) {
        std::fprintf(stderr, "cannot open %d connections that log in\n", logins);
        beater.Stop();
        return figures;
    }
    figures.freshLogin = FreshLogin(port, freshId, connected);
    std::this_thread::sleep_for(std::chrono::duration<double>(settle));
    figures.slowestBeat = beater.Stop();
    return figures;
}

// The runs in milliseconds, as they came.
std::string Listed(const std::vector<double>& runs)
{
    std::string text;
    for (double run : runs) {
        char one[32];
        std::snprintf(one, sizeof(one), "%s%.0f", text.empty() ? "" : " ", run * 1000);
        text += one;
    }
    return text;
}

// Resident memory of this process in KiB (the server's and the clients').
long ResidentKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof(line), status))
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Raises the soft limit on descriptors to the hard one; the connections
// the process can hold (each is two descriptors here, both ends).
int RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 20) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    bool smoke = SmokeRun(argc, argv);
    const int repeats = smoke ? 1 : 3;
    const double seconds = smoke ? 0.1 : 1.0;
    int idle = smoke ? 300 : 3000;
    const int room = RaiseDescriptorLimit() - 200;
    if (room < idle) {
        std::printf("note: the descriptor limit allows %d idle connections, not %d\n", room, idle);
        idle = std::max(room, 0);
    }

    char dirTemplate[] = "/tmp/bench_local_server.XXXXXX";
    if (!mkdtemp(dirTemplate)) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    std::string dir = dirTemplate;
    // The built-in values (of the bundle, only the game's scoring tables are
    // read), with hearts enough for the games and a clock on which one
    // recovers at each request.
    LocalServerSettings settings;
    settings.maxHearts = 255;
    // Thousands of idle players of this one system account.
    settings.maxConnectionsPerSystemAccount = settings.maxConnections;
    std::atomic<int64_t> tick{1'700'000'000};
    LocalGameServer server(settings, [&] { return tick += settings.heartRecoverSeconds; });
    server.SetLog([](const std::string& line) {
        // The flooder's closing is the bound at work, not a fault.
        if (line.find("does not read") == std::string::npos)
            std::fprintf(stderr, "server: %s\n", line.c_str());
    });
    std::string error;
    EchoServer echo;
    if (!server.Start(dir + "/state.db", 0, &error) || !echo.Start()) {
        std::fprintf(stderr, "cannot start: %s\n", error.c_str());
        return 1;
    }
    const uint16_t port = server.Port();
    bool ok = true;
    auto check = [&](const std::vector<double>& runs, const char* what) {
        if (SpreadOf(runs).min >= 0)
            return true;
        std::fprintf(stderr, "wrong answer: %s\n", what);
        ok = false;
        return false;
    };

    // Idle connections.
    std::vector<double> quiet, crowded;
    for (int r = 0; r < repeats; ++r)
        quiet.push_back(Rate(port, 1, seconds, false));
    IdleCrowd crowd;
    const long residentBefore = ResidentKiB();
    if (!crowd.Open(port, idle)) {
        std::fprintf(stderr, "cannot open %d idle connections\n", idle);
        return 1;
    }
    if (idle > 0)
        std::printf("memory per idle connection: %.1f KiB\n", double(ResidentKiB() - residentBefore) / idle);
    for (int r = 0; r < repeats; ++r)
        crowded.push_back(Rate(port, 1, seconds, false));
    crowd.Close();
    double idleRatio = 0;
    if (check(quiet, "quiet heartbeats") && check(crowded, "heartbeats among idle connections")) {
        idleRatio = Median(crowded) / Median(quiet);
        std::printf("heartbeat, 1 connection: %.0f round trips/s alone, %.0f/s with %d idle connections open "
                    "(%.2f of it)\n",
                    Median(quiet), Median(crowded), idle, idleRatio);
    }

    // A flood from a client that does not read.
    std::vector<double> calm, flooded;
    long floodsClosed = 0;
    for (int r = 0; r < repeats; ++r) {
        calm.push_back(Rate(port, 1, seconds, false));
        Flooder flooder(port);
        flooded.push_back(Rate(port, 1, seconds, false));
        floodsClosed += flooder.Closed();
    }
    if (check(calm, "heartbeats before the flood") && check(flooded, "heartbeats during the flood"))
        std::printf("heartbeat, 1 connection: %.0f round trips/s alone, %.0f/s (logging in afresh) while another "
                    "client floods without reading, closed at its write bound %ld times (%.2f of it)\n",
                    Median(calm), Median(flooded), floodsClosed, Median(flooded) / Median(calm));
    if (ok)
        std::printf("flood ratio: %.2f\n", Median(flooded) / Median(calm));

    // Against a bare echo.
    double worst = 0;
    for (int connections : {1, 8}) {
        std::vector<double> ours, bare;
        for (int r = 0; r < repeats; ++r) {
            ours.push_back(Rate(port, connections, seconds, false));
            bare.push_back(Rate(echo.Port(), connections, seconds, true));
        }
        if (!check(ours, "heartbeats") || !check(bare, "echo"))
            continue;
        double ratio = Median(ours) / Median(bare);
        worst = connections == 1 ? ratio : std::min(worst, ratio);
        std::printf("heartbeat, %d connection%s: %.0f round trips/s (bare echo %.0f/s, %.2f of it)\n", connections,
                    connections == 1 ? "" : "s", Median(ours), Median(bare), ratio);
    }
    if (ok)
        std::printf("echo ratio: %.2f\n", worst);

    std::vector<double> games;
    for (int r = 0; r < repeats; ++r)
        games.push_back(GameRate(port, seconds));
    if (check(games, "a game"))
        std::printf("whole games (130, 216, 124; two transactions each): %.0f/s\n", Median(games));

    echo.Stop();
    server.Stop();

    // Fresh logins among many players, alone and while another client
    // floods rankings. Its own server on a real clock, taking any number
    // of new accounts: the logins time the store, not the bound.
    const int players = smoke ? 2000 : 20000;
    const int logins = smoke ? 3 : 40;
    const std::string crowdPath = dir + "/crowd.db";
    double loginRatio = 0;
    LocalServerSettings crowdSettings;
    crowdSettings.newAccountsPerMinute = crowdSettings.newAccountsPerSystemAccount = 1000000;
    LocalGameServer crowdServer(crowdSettings);
    crowdServer.SetLog([](const std::string& line) { std::fprintf(stderr, "server: %s\n", line.c_str()); });
    const int64_t wallNow = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    if (!RegisterPlayers(crowdPath, players, wallNow) || !crowdServer.Start(crowdPath, 0, &error)) {
        std::fprintf(stderr, "cannot start the server of %d players: %s\n", players, error.c_str());
        return 1;
    }
    std::vector<double> alone, flooded206;
    long rankings = 0;
    double floodSeconds = 0;
    int fresh = 0;
    auto timeLogins = [&](std::vector<double>& into) {
        std::vector<double> times;
        for (int i = 0; i < logins; ++i)
            times.push_back(FreshLogin(crowdServer.Port(), "F" + std::to_string(++fresh)));
        into.push_back(SpreadOf(times).min < 0 ? -1 : Median(times));
    };
    for (int r = 0; r < repeats; ++r) {
        timeLogins(alone);
        RankFlooder flooder(crowdServer.Port(), players);
        if (!flooder.Started()) {
            flooded206.push_back(-1);
            continue;
        }
        const long before = flooder.Answered();
        auto begin = Clock::now();
        timeLogins(flooded206);
        floodSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
        rankings += flooder.Answered() - before;
        if (flooder.Wrong())
            flooded206.back() = -1;
    }
    crowdServer.Stop();
    if (check(alone, "a fresh login") && check(flooded206, "a fresh login or a ranking during the flood")) {
        loginRatio = Median(alone) / Median(flooded206);
        std::printf("fresh login (120, 100) among %d players: %.2f ms alone, %.2f ms while another client keeps %d "
                    "rankings (206) in flight, %.0f rankings/s answered (%.2f of it)\n",
                    players, Median(alone) * 1000, Median(flooded206) * 1000, RankFlooder::kInFlight,
                    double(rankings) / floodSeconds, loginRatio);
        std::printf("login ratio: %.2f\n", loginRatio);
    }

    // A burst of connections on a server that names its players after their
    // sockets' owners (the program's namer, the default), against none.
    double burstRatio = 0;
    {
        LocalServerSettings burstSettings;
        burstSettings.newAccountsPerMinute = burstSettings.newAccountsPerSystemAccount = 1000000;
        burstSettings.maxConnectionsPerSystemAccount = burstSettings.maxConnections;
        LocalGameServer burstServer(burstSettings);
        burstServer.SetLog([](const std::string& line) { std::fprintf(stderr, "server: %s\n", line.c_str()); });
        if (!burstServer.Start(dir + "/burst.db", 0, &error)) {
            std::fprintf(stderr, "cannot start the burst's server: %s\n", error.c_str());
            return 1;
        }
        const int opened = std::min(smoke ? 300 : 3000, std::max(room, 0));
        const double settle = smoke ? 0.1 : 0.5;
        // A slowest round trip is one sample of a loaded machine's stalls:
        // the median of five runs of each.
        const int burstRepeats = smoke ? 1 : 5;
        std::vector<double> quietLogin, quietBeat, burstLogin, burstBeat;
        int fresh = 0;
        for (int r = 0; r < burstRepeats; ++r) {
            const BurstFigures quiet = TimeBurst(burstServer.Port(), 0, "Q" + std::to_string(++fresh), settle);
            const BurstFigures burst = TimeBurst(burstServer.Port(), opened, "B" + std::to_string(++fresh), settle);
            quietLogin.push_back(quiet.freshLogin);
            quietBeat.push_back(quiet.slowestBeat);
            burstLogin.push_back(burst.freshLogin);
            burstBeat.push_back(burst.slowestBeat);
            // The burst's connections closed: the server lets them go first.
            std::this_thread::sleep_for(std::chrono::duration<double>(2 * settle));
        }
        burstServer.Stop();
        if (check(quietLogin, "a fresh login with none opened") && check(quietBeat, "heartbeats with none opened") &&
            check(burstLogin, "a fresh login behind the burst") && check(burstBeat, "heartbeats through the burst")) {
            burstRatio = Median(quietBeat) / Median(burstBeat);
            std::printf("burst of %d connections opened at once: a fresh login behind them answered in %.1f ms "
                        "(%.1f ms with none opened); a logged-in player's slowest heartbeat %.2f ms (%.2f ms with "
                        "none opened, %.2f of it)\n",
                        opened, Median(burstLogin) * 1000, Median(quietLogin) * 1000, Median(burstBeat) * 1000,
                        Median(quietBeat) * 1000, burstRatio);
            std::printf("burst login: %.1f ms\n", Median(burstLogin) * 1000);
            std::printf("burst ratio: %.2f\n", burstRatio);
        }
    }

    // A burst of logins of one system account on a server that names its
    // players after their sockets' owners, the account's every connection
    // served (its bound raised), and a fresh login of another account
    // behind it: the program's namer, with that one connection told as
    // another account's.
    double loginBurstRatio = 0;
    {
        LocalServerSettings burstSettings;
        burstSettings.newAccountsPerMinute = burstSettings.newAccountsPerSystemAccount = 1000000;
        burstSettings.maxConnectionsPerSystemAccount = burstSettings.maxConnections;
        LocalGameServer burstServer(burstSettings);
        burstServer.SetLog([](const std::string& line) { std::fprintf(stderr, "server: %s\n", line.c_str()); });
        std::atomic<uint16_t> otherPort{0};
        const LocalGameServer::AccountNamer owners = LocalGameServer::SocketOwnerNamer();
        burstServer.SetAccountNamer([&otherPort, owners](const sockaddr_in& local, const sockaddr_in& remote) {
            LocalGameServer::ConnectionOwner owner = owners(local, remote);
            if (owner.known && ntohs(remote.sin_port) == otherPort.load())
                ++owner.uid;
            return owner;
        });
        // The burst's player, registered first: the burst's logins are known ones.
        const int first = burstServer.Start(dir + "/logins.db", 0, &error) ? Connect(burstServer.Port()) : -1;
        const bool registered = first >= 0 && Login(first, "burst-token", "BURST");
        if (first >= 0)
            close(first);
        if (!registered) {
            std::fprintf(stderr, "cannot start the login burst's server: %s\n", error.c_str());
            return 1;
        }
        const int logins = std::min(smoke ? 300 : 3000, std::max(room, 0));
        const double settle = smoke ? 0.1 : 0.5;
        const int burstRepeats = smoke ? 1 : 5;
        auto marked = [&otherPort](int fd) {
            sockaddr_in own{};
            socklen_t size = sizeof(own);
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) == 0)
                otherPort = ntohs(own.sin_port);
        };
        std::vector<double> quietLogin, quietBeat, burstLogin, burstBeat;
        int fresh = 0;
        for (int r = 0; r < burstRepeats; ++r) {
            const BurstFigures calm =
                TimeLoginBurst(burstServer.Port(), 0, "LQ" + std::to_string(++fresh), settle, marked);
            const BurstFigures burst =
                TimeLoginBurst(burstServer.Port(), logins, "LB" + std::to_string(++fresh), settle, marked);
            quietLogin.push_back(calm.freshLogin);
            quietBeat.push_back(calm.slowestBeat);
            burstLogin.push_back(burst.freshLogin);
            burstBeat.push_back(burst.slowestBeat);
            std::this_thread::sleep_for(std::chrono::duration<double>(2 * settle));
        }
        burstServer.Stop();
        if (check(quietLogin, "a fresh login with no burst") && check(quietBeat, "heartbeats with no burst") &&
            check(burstLogin, "a fresh login of another account behind the logins") &&
            check(burstBeat, "heartbeats through the logins")) {
            loginBurstRatio = Median(quietBeat) / Median(burstBeat);
            std::printf("burst of %d logins of one account: a fresh login of another account behind them answered "
                        "in %.1f ms (%.1f ms with none; each burst: %s); a logged-in player's slowest heartbeat "
                        "%.2f ms (%.2f ms with none, %.2f of it)\n",
                        logins, Median(burstLogin) * 1000, Median(quietLogin) * 1000, Listed(burstLogin).c_str(),
                        Median(burstBeat) * 1000, Median(quietBeat) * 1000, loginBurstRatio);
            std::printf("login burst login: %.1f ms\n", Median(burstLogin) * 1000);
            std::printf("login burst ratio: %.2f\n", loginBurstRatio);
        }
    }

    if (ok)
        std::printf("ratio: %.2f\n", std::min({idleRatio, loginRatio, burstRatio, loginBurstRatio}));
    for (const std::string& file : {dir + "/state.db", crowdPath, dir + "/burst.db", dir + "/logins.db"})
        for (const char* suffix : {"", "-wal", "-shm"})
            unlink((file + suffix).c_str());
    rmdir(dir.c_str());
    return ok ? 0 : 1;
}
