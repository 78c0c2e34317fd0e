#include "FakeGameServer.h"
#include "GsServerLoop.h"
#include "LocalServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <set>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace CSProto;

namespace {

using LocalServerAbuse = LocalServerFixture;

// What the victim of a case does once the bystander is logged in.
enum class Act
{
    HalfALogin,         // connects, sends half a 120, then nothing
    SilentAfterLogin,   // logs in, then nothing
    FloodWithoutReading, // logs in, then sends heartbeats and reads no reply
    ConnectOverTheCap,  // one more connection than the cap allows
    BadMagic,           // logs in, then a packet with another magic
    BadVersion,         // logs in, then a packet of another protocol version
    LongerThanTheBound, // logs in, then a header announcing more than the bound
};

std::vector<uint8_t> HeartBeat()
{
    return FakeGameServer::BuildPacket(122, 7, "P3", *NewBody(122));
}

} // namespace

// Each bound is made short in turn (the others keep the bundle's values);
// the victim's connection alone is closed, with one log line naming the
// bound, while a second client's heartbeats keep being answered.
TEST_F(LocalServerAbuse, EachAbuseClosesOnlyItsOwnConnectionWhileAnotherIsServed)
{
    struct Case
    {
        const char* name;
        std::function<void(LocalServerSettings&)> bound;
        Act act;
        const char* logged;
    } cases[] = {
        {"slow login", [](LocalServerSettings& s) { s.loginTimeoutMs = 300; }, Act::HalfALogin, "no login within"},
        // The bystander too is silent while the victim logs in: long enough
        // for that login on a loaded machine.
        {"idle after login", [](LocalServerSettings& s) { s.idleTimeoutMs = 2000; }, Act::SilentAfterLogin,
         "no packet within"},
        {"non-reader", [](LocalServerSettings& s) { s.maxUnsentBytes = 0x10000; }, Act::FloodWithoutReading,
         "does not read"},
        {"over the cap", [](LocalServerSettings& s) { s.maxConnections = 2; }, Act::ConnectOverTheCap,
         "connection cap"},
        {"bad magic", nullptr, Act::BadMagic, "wrong magic"},
        {"bad version", nullptr, Act::BadVersion, "wrong protocol version"},
        {"a packet longer than the bound", [](LocalServerSettings& s) { s.maxUncutBytes = 4096; },
         Act::LongerThanTheBound, "outgrew"},
    };
    const LocalServerSettings defaults = settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings = defaults;
        if (c.bound)
            c.bound(settings);
        RestartServer();
        auto bystander = Player("TOKEN-B", "P2");
        const size_t before = LogLines();

        std::unique_ptr<RawGameClient> filler;
        std::unique_ptr<RawGameClient> victim;
        std::atomic<bool> flooding{false};
        std::thread flooder;
        std::vector<uint8_t> packet = HeartBeat();
        switch (c.act) {
        case Act::HalfALogin: {
            victim = std::make_unique<RawGameClient>();
            ASSERT_TRUE(victim->Connect(server->Port()));
            auto login = FakeGameServer::BuildPacket(120, 1, "P3", *NewBody(120));
            ASSERT_TRUE(victim->SendBytes(std::vector<uint8_t>(login.begin(), login.begin() + long(login.size() / 2))));
            break;
        }
        case Act::SilentAfterLogin: victim = Player("TOKEN-V", "P3"); break;
        case Act::FloodWithoutReading: {
            // A small receive window: the kernel's buffers hold few replies,
            // so the server's own queue reaches its bound soon even on a
            // loaded machine.
            victim = Player("TOKEN-V", "P3", 4096);
            std::vector<uint8_t> batch;
            for (int i = 0; i < 1000; ++i)
                batch.insert(batch.end(), packet.begin(), packet.end());
            flooding = true;
            flooder = std::thread([&, batch] {
                while (flooding && victim->SendBytes(batch)) {
                }
            });
            break;
        }
        case Act::ConnectOverTheCap:
            filler = Player("TOKEN-F", "P4");
            victim = std::make_unique<RawGameClient>();
            ASSERT_TRUE(victim->Connect(server->Port()));
            break;
        case Act::BadMagic:
            victim = Player("TOKEN-V", "P3");
            packet[0] = 0xDE;
            packet[1] = 0xAD;
            ASSERT_TRUE(victim->SendBytes(packet));
            break;
        case Act::BadVersion:
            victim = Player("TOKEN-V", "P3");
            packet[kHeadVersionOffset] = 0xFF;
            packet[kHeadVersionOffset + 1] = 0xFF;
            ASSERT_TRUE(victim->SendBytes(packet));
            break;
        case Act::LongerThanTheBound:
            victim = Player("TOKEN-V", "P3");
            packet[kHeadPkgLenOffset] = 60000 >> 8;
            packet[kHeadPkgLenOffset + 1] = 60000 & 0xFF;
            ASSERT_TRUE(victim->SendBytes(packet));
            break;
        }

        // The bystander is answered all along, until the victim is closed
        // (a bound on a loaded machine; the usual case takes well under a second).
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (LogLines() == before && std::chrono::steady_clock::now() < until) {
            auto beat = bystander->Call(122);
            ASSERT_TRUE(beat) << "the other connection waits for the victim";
            EXPECT_EQ(123, beat->stHead.wCmd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        flooding = false;
        EXPECT_TRUE(victim->WaitClosed()) << "the victim's connection is closed";
        victim->Shutdown();
        if (flooder.joinable())
            flooder.join();
        {
            std::lock_guard<std::mutex> lock(logMutex);
            ASSERT_EQ(before + 1, log.size()) << "one log line";
            EXPECT_NE(std::string::npos, log.back().find(c.logged)) << log.back();
        }
        auto beat = bystander->Call(122);
        ASSERT_TRUE(beat) << "the other connection is still served";
        EXPECT_EQ(123, beat->stHead.wCmd);
    }
}

namespace {

std::unique_ptr<GsBody> RankPageRequest()
{
    auto request = NewBody(206);
    request->stGetRankListReq.bPageSize = 30;
    request->stGetRankListReq.bPage = 1;
    return request;
}

} // namespace

// The store serves connections in turn: a login that comes while another
// connection has thirty requests waiting is served after that connection's
// request in hand, not after its whole queue. The store is held by a lock
// on the state file while the queue and the login come in; the rankings
// read after it count the new player in every page.
TEST_F(LocalServerAbuse, ALoginIsNotServedBehindAnotherConnectionsQueue)
{
    auto busy = Player("TOKEN-A", "P1");
    auto watcher = Player("TOKEN-W", "P2");
    auto counted = busy->Call(206, RankPageRequest().get());
    ASSERT_TRUE(counted);
    const uint16_t playersBefore = counted->stBody.stGetRankListRes.wTotalCount;
    // The new connection's first login is named on a thread of its own
    // before it joins the round; a login without a token, refused, takes
    // that naming now, so that the login below joins the round as the loop
    // reads it, whatever the namer's thread is given of the processor.
    auto fresh = std::make_unique<RawGameClient>();
    fresh->openId = "NEW";
    ASSERT_TRUE(fresh->Connect(server->Port()));
    auto refused = fresh->Call(120);
    ASSERT_TRUE(refused);
    ASSERT_EQ(LocalGameServer::kRefused, refused->stBody.stAccountLoginRes.nResult);

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    // A change the store waits on, then rankings behind it.
    auto toggle = NewBody(134);
    toggle->stSetToggleBitReq.bBit = 2;
    toggle->stSetToggleBitReq.bValue = 1;
    busy->Send(134, toggle.get());
    constexpr int kQueued = 30;
    for (int i = 0; i < kQueued; ++i)
        busy->Send(206, RankPageRequest().get());
    // Each round trip is a turn of the loop, which takes a few packets of
    // each connection a turn: the whole queue is in before the login.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(watcher->Call(122));
    auto request = NewBody(120);
    GSOpenToken& token = request->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(token.abToken, "TOKEN-N", 7);
    token.iTokenLen = 7;
    fresh->Send(120, request.get());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(watcher->Call(122));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);

    auto login = fresh->Read();
    ASSERT_TRUE(login);
    ASSERT_EQ(0, login->stBody.stAccountLoginRes.nResult);
    auto toggled = busy->Read();
    ASSERT_TRUE(toggled);
    EXPECT_EQ(135, toggled->stHead.wCmd);
    int withTheNewPlayer = 0;
    for (int i = 0; i < kQueued; ++i) {
        auto page = busy->Read();
        ASSERT_TRUE(page);
        ASSERT_EQ(207, page->stHead.wCmd);
        if (page->stBody.stGetRankListRes.wTotalCount == playersBefore + 1)
            ++withTheNewPlayer;
    }
    EXPECT_EQ(kQueued, withTheNewPlayer) << "pages answered before the login";
}

// New accounts are bounded per minute of the server's clock: past the
// setting a login of an unknown open id is refused with a text and
// registers nothing, while known players log in as ever; the next minute
// registers again.
TEST_F(LocalServerAbuse, NewAccountsAreBoundedPerMinute)
{
    settings.newAccountsPerMinute = 3;
    RestartServer();
    now = (now.load() / 60) * 60; // the start of a minute
    auto login = [this](const std::string& id) {
        RawGameClient client;
        client.openId = id;
        EXPECT_TRUE(client.Connect(server->Port()));
        auto reply = client.Login("TOKEN-" + id);
        return reply ? reply->stBody.stAccountLoginRes : AccountLoginRes{};
    };
    for (const char* id : {"N1", "N2", "N3"})
        EXPECT_EQ(0, login(id).nResult) << id;
    const AccountLoginRes refused = login("N4");
    EXPECT_EQ(LocalGameServer::kRefused, refused.nResult);
    EXPECT_NE('\0', refused.szMessage[0]) << "the login page shows why";
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id = 'N4'"}));
    EXPECT_EQ(0, login("N1").nResult) << "a known player";
    now += 59;
    EXPECT_EQ(LocalGameServer::kRefused, login("N5").nResult) << "the same minute";
    now += 1;
    EXPECT_EQ(0, login("N4").nResult) << "the next minute";
}

// New accounts are bounded per system account first, then in all: one
// account of this machine registers its allowance of the minute and is
// refused past it, while another account registers until the server-wide
// bound; a known player logs in as ever, and the next minute registers
// again. A connection whose account cannot be told registers nobody, in
// any minute: its allowance would be that of every such connection.
TEST_F(LocalServerAbuse, NewAccountsAreBoundedPerSystemAccountThenInAll)
{
    std::mutex mutex;
    std::string account;
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return account == "?" ? LocalGameServer::ConnectionOwner() : AccountNamed(account);
    };
    settings.newAccountsPerSystemAccount = 5;
    settings.newAccountsPerMinute = 8;
    RestartServer();
    now = (now.load() / 60) * 60; // the start of a minute
    auto login = [&](const std::string& from, const std::string& id) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            account = from;
        }
        RawGameClient client;
        client.openId = id;
        EXPECT_TRUE(client.Connect(server->Port()));
        auto reply = client.Login("TOKEN-" + id);
        return reply ? reply->stBody.stAccountLoginRes : AccountLoginRes{};
    };
    struct Case
    {
        const char* account;
        const char* id;
        bool accepted;
    } cases[] = {
        {"ann", "A1", true},  {"ann", "A2", true},  {"ann", "A3", true},  {"ann", "A4", true},
        {"ann", "A5", true},  {"ann", "A6", false}, // past the account's five
        {"bob", "B1", true},  {"bob", "B2", true},  {"bob", "B3", true},
        {"cy", "C1", false},                        // past the server's eight
        {"ann", "A1", true},                        // a known player
        {"?", "B1", true},                          // a known player from an account not told
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.id);
        const AccountLoginRes reply = login(c.account, c.id);
        if (c.accepted) {
            EXPECT_EQ(0, reply.nResult);
        } else {
            EXPECT_EQ(LocalGameServer::kRefused, reply.nResult);
            EXPECT_NE('\0', reply.szMessage[0]) << "the login page shows why";
            EXPECT_NE(std::string::npos, std::string(reply.szMessage).find("in a minute")) << reply.szMessage;
        }
    }
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id IN ('A6', 'C1')"}));
    now += 60;
    const AccountLoginRes untold = login("?", "U1");
    EXPECT_EQ(LocalGameServer::kRefused, untold.nResult) << "from an account not told";
    EXPECT_NE('\0', untold.szMessage[0]) << "the login page shows why";
    EXPECT_NE(std::string::npos, std::string(untold.szMessage).find("cannot tell which account")) << untold.szMessage;
    EXPECT_EQ(0, login("ann", "A6").nResult) << "the next minute";
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id = 'U1'"}));
}

namespace {

// The port of a connection's client end.
uint16_t ClientPort(const sockaddr_in& remote)
{
    return ntohs(remote.sin_port);
}

} // namespace

// The store serves the system accounts of the machine in turn: a login of
// one account that comes behind a burst of another account's logins is
// served after at most the one in hand, not after the burst. The store is
// held by a lock on the state file while the burst and the login come in;
// the order the players were registered in is the order they were served.
TEST_F(LocalServerAbuse, OneAccountsBurstOfLoginsHoldsBackNoOtherAccountsLogin)
{
    std::mutex mutex;
    std::set<uint16_t> others; // the client ports of the other account's connections
    std::atomic<int> named{0};
    namer = [&](const sockaddr_in&, const sockaddr_in& remote) {
        ++named;
        std::lock_guard<std::mutex> lock(mutex);
        return AccountNamed(others.count(ClientPort(remote)) ? "other" : "burst");
    };
    settings.newAccountsPerMinute = settings.newAccountsPerSystemAccount = 1000;
    RestartServer();
    constexpr int kBurst = 120;
    std::vector<std::unique_ptr<RawGameClient>> burst;
    for (int i = 0; i < kBurst; ++i) {
        burst.push_back(std::make_unique<RawGameClient>());
        burst.back()->openId = "B" + std::to_string(1000 + i);
        ASSERT_TRUE(burst.back()->Connect(server->Port()));
    }
    RawGameClient other;
    other.openId = "OTHER";
    ASSERT_TRUE(other.Connect(server->Port()));
    {
        sockaddr_in own{};
        socklen_t size = sizeof(own);
        ASSERT_EQ(0, getsockname(other.Fd(), reinterpret_cast<sockaddr*>(&own), &size));
        std::lock_guard<std::mutex> lock(mutex);
        others.insert(ntohs(own.sin_port));
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(StatePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    auto login = [](RawGameClient& client) {
        auto request = NewBody(120);
        GSOpenToken& token = request->stAccountLoginReq.stOpenAuth.stToken1;
        std::memcpy(token.abToken, "TOKEN", 5);
        token.iTokenLen = 5;
        client.Send(120, request.get());
    };
    for (auto& client : burst)
        login(*client);
    // Every login of the burst named (and so in the store's round) before
    // the other account's comes.
    for (int wait = 0; named < kBurst && wait < 6000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(kBurst, named.load());
    login(other);
    for (int wait = 0; named < kBurst + 1 && wait < 6000; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(kBurst + 1, named.load());
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);

    auto answer = other.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(0, answer->stBody.stAccountLoginRes.nResult);
    for (auto& client : burst) {
        auto reply = client->Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(0, reply->stBody.stAccountLoginRes.nResult);
    }
    const std::string order = StateSnapshot(StatePath(), {"SELECT open_id FROM players ORDER BY rowid"});
    const size_t before = std::count(order.begin(), order.begin() + long(order.find("OTHER|")), '\n');
    EXPECT_LE(before, 2u) << "logins of the burst served before the other account's";
}

// Once named, a system account holds at most its connections: one more is
// closed at its login, unanswered and unregistered, with a log line, while another account
// logs in; connections of the account closed make room again, for as many.
TEST_F(LocalServerAbuse, ASystemAccountHoldsAtMostItsConnections)
{
    settings.maxConnectionsPerSystemAccount = 3;
    std::mutex mutex;
    std::string account = "holder";
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return AccountNamed(account);
    };
    RestartServer();
    std::vector<std::unique_ptr<RawGameClient>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(Player("TOKEN-H", "PH"));
    // A new player's login on one more connection of the account.
    RawGameClient over;
    over.openId = "PX";
    ASSERT_TRUE(over.Connect(server->Port()));
    const size_t before = LogLines();
    EXPECT_FALSE(over.Login("TOKEN-X")) << "answered past the account's connections";
    EXPECT_TRUE(over.WaitClosed());
    {
        std::lock_guard<std::mutex> lock(logMutex);
        ASSERT_EQ(before + 1, log.size());
        EXPECT_NE(std::string::npos, log.back().find("system account holds its most connections")) << log.back();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "another";
    }
    auto other = Player("TOKEN-O", "PO");
    ASSERT_TRUE(other->Call(122)) << "another account's player is served";
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "holder";
    }
    held.pop_back();
    held.pop_back();
    // The closed connections' counts go with their closes, behind their
    // packets: room for two again, each kept open.
    std::vector<std::unique_ptr<RawGameClient>> again;
    for (int attempt = 0; attempt < 100 && again.size() < 2; ++attempt) {
        auto retry = std::make_unique<RawGameClient>();
        retry->openId = "PH";
        ASSERT_TRUE(retry->Connect(server->Port()));
        auto reply = retry->Login("TOKEN-H");
        if (reply) {
            EXPECT_EQ(0, reply->stBody.stAccountLoginRes.nResult);
            again.push_back(std::move(retry));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_EQ(2u, again.size()) << "room again once two of its connections closed";
    // Room for those two alone: the account holds its most again.
    RawGameClient past;
    past.openId = "PH";
    ASSERT_TRUE(past.Connect(server->Port()));
    EXPECT_FALSE(past.Login("TOKEN-H")) << "answered past the account's connections";
    EXPECT_TRUE(past.WaitClosed());
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id = 'PX'"}))
        << "the login closed unanswered was registered";
}

// A connection closed before it was ever named (here: a request before
// its login) gives back no place: the connections that cannot be told
// keep their bound, with a stray one opened and closed among them.
TEST_F(LocalServerAbuse, AConnectionClosedUnnamedGivesBackNoAccountsPlace)
{
    settings.maxConnectionsPerSystemAccount = 2;
    std::mutex mutex;
    std::string account = "holder";
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return account == "?" ? LocalGameServer::ConnectionOwner() : AccountNamed(account);
    };
    RestartServer();
    // Registered while named: a connection that cannot be told registers none.
    Player("TOKEN-1", "P1").reset();
    Player("TOKEN-2", "P2").reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "?";
    }
    std::vector<std::unique_ptr<RawGameClient>> held;
    held.push_back(Player("TOKEN-1", "P1"));
    held.push_back(Player("TOKEN-2", "P2"));
    RawGameClient stray;
    ASSERT_TRUE(stray.Connect(server->Port()));
    ASSERT_TRUE(stray.SendBytes(HeartBeat()));
    EXPECT_TRUE(stray.WaitClosed()) << "a request before a login closes its connection";
    // Answered in a turn after the stray's close was handed over.
    ASSERT_TRUE(held[0]->Call(122));
    RawGameClient over;
    over.openId = "P1";
    ASSERT_TRUE(over.Connect(server->Port()));
    EXPECT_FALSE(over.Login("TOKEN-1")) << "a third connection of what cannot be told was answered";
}

// A holder of silent connections at the connection cap keeps nobody out:
// the connection silent longest makes way for a new one, and a player logs
// in while the holder opens hundreds more. The log tells the connections
// that made way at most once a second, with a count of the others.
TEST_F(LocalServerAbuse, SilentConnectionsAtTheCapMakeWayAndAreLoggedAtABoundedRate)
{
    settings.maxConnections = 20;
    settings.maxConnectionsPerSystemAccount = 20;
    RestartServer();
    auto bystander = Player("TOKEN-B", "PB");
    const size_t before = LogLines();
    const auto started = std::chrono::steady_clock::now();
    std::vector<int> silent;
    for (int i = 0; i < 300; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server->Port());
        ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        silent.push_back(fd);
    }
    auto player = Player("TOKEN-P", "PP");
    ASSERT_TRUE(player->Call(122)) << "a player logged in past the holder's connections";
    ASSERT_TRUE(bystander->Call(122)) << "the bystander, who spoke, stays";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    size_t lines = 0;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        for (size_t i = before; i < log.size(); ++i)
            lines += log[i].find("make way") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2 + size_t(seconds)) << "lines for " << silent.size() << " connections in " << seconds << " s";
    for (int fd : silent)
        close(fd);
}

namespace {

// Takes every packet and answers none; the test sends from its own thread.
class SilentHandler : public GsServerLoop::Handler
{
public:
    bool OnPacket(int, const uint8_t*, uint32_t) override { return true; }
};

// Records what the loop tells, for a test to wait on.
class RecordingHandler : public GsServerLoop::Handler
{
public:
    void OnAccept(int connection) override { Note([&] { accepted.push_back(connection); }); }
    bool OnPacket(int connection, const uint8_t*, uint32_t) override
    {
        Note([&] { spoke.push_back(connection); });
        return true;
    }
    void OnDrop(int connection, GsServerLoop::Drop why) override
    {
        Note([&] { dropped.emplace_back(connection, why); });
    }
    void OnClose(int connection) override { Note([&] { closed.push_back(connection); }); }

    // Waits (10 s at most) until seen holds, under the handler's lock.
    bool WaitFor(const std::function<bool()>& seen)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), seen);
    }
    static bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> accepted, spoke, closed;
    std::vector<std::pair<int, GsServerLoop::Drop>> dropped;

private:
    void Note(const std::function<void()>& what)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            what();
        }
        changed.notify_all();
    }
};

int ConnectTo(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the socket has bytes to read within ms.
bool ReadableWithin(int fd, int ms)
{
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, ms) == 1 && (ready.revents & POLLIN) != 0;
}

} // namespace

// A reply sent from another thread than the loop's (the store's) is written
// by the loop's thread: the sender never makes a socket call under the
// loop's lock, where being preempted would stall every answer of the loop.
TEST(LocalServerLoop, AReplyFromAnotherThreadIsWrittenByTheLoopNotUnderItsLock)
{
    SilentHandler handler;
    GsServerLoop loop(handler);
    ASSERT_TRUE(loop.Start());
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(loop.Port());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    std::vector<int> open;
    for (int tries = 0; open.empty() && tries < 500; ++tries) {
        open = loop.Connections();
        if (open.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(open.size(), 1u);
    {
        std::lock_guard<std::recursive_mutex> lock(loop.Mutex());
        ASSERT_TRUE(loop.Send(open[0], {1, 2, 3}));
        EXPECT_FALSE(ReadableWithin(fd, 200)) << "written by the sender, under the loop's lock";
    }
    ASSERT_TRUE(ReadableWithin(fd, 10000));
    uint8_t got[3] = {};
    EXPECT_EQ(recv(fd, got, sizeof(got), MSG_WAITALL), 3);
    EXPECT_EQ(got[2], 3);
    close(fd);
    loop.Stop();
}

// At the cap, the connection that makes way is the one silent longest among
// those still open and silent: one that spoke since, and one closed since,
// are passed over, whatever their place in accept order.
TEST(LocalServerLoop, AtTheCapTheSilentLongestMakesWayPastSpokenAndClosedConnections)
{
    RecordingHandler handler;
    GsServerLoop::Limits limits;
    limits.maxConnections = 3;
    GsServerLoop loop(handler, limits);
    ASSERT_TRUE(loop.Start());
    int fds[5] = {-1, -1, -1, -1, -1}; // the clients of connections 1 to 5
    auto connectNext = [&](int connection) {
        fds[connection - 1] = ConnectTo(loop.Port());
        return fds[connection - 1] >= 0 &&
               handler.WaitFor([&] { return RecordingHandler::Has(handler.accepted, connection); });
    };
    ASSERT_TRUE(connectNext(1));
    ASSERT_TRUE(connectNext(2));
    // The second goes while the first stays silent before it.
    close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(handler.WaitFor([&] { return RecordingHandler::Has(handler.closed, 2); }));
    ASSERT_TRUE(connectNext(3));
    ASSERT_TRUE(connectNext(4));
    // Now the first speaks: the cap is reached with 1 (spoken), 3 and 4 (silent).
    const std::vector<uint8_t> packet = HeartBeat();
    ASSERT_EQ(ssize_t(packet.size()), send(fds[0], packet.data(), packet.size(), MSG_NOSIGNAL));
    ASSERT_TRUE(handler.WaitFor([&] { return RecordingHandler::Has(handler.spoke, 1); }));

    ASSERT_TRUE(connectNext(5));
    ASSERT_TRUE(handler.WaitFor([&] { return RecordingHandler::Has(handler.closed, 3); }));
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        ASSERT_EQ(1u, handler.dropped.size());
        EXPECT_EQ(3, handler.dropped[0].first) << "the silent longest of those open made way";
        EXPECT_EQ(GsServerLoop::Drop::Displaced, handler.dropped[0].second);
    }
    EXPECT_EQ((std::vector<int>{1, 4, 5}), loop.Connections());
    loop.Stop();
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}
