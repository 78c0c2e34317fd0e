#include "FakeGameServer.h"
#include "LocalServerFixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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
        {"idle after login", [](LocalServerSettings& s) { s.idleTimeoutMs = 500; }, Act::SilentAfterLogin,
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
// again.
TEST_F(LocalServerAbuse, NewAccountsAreBoundedPerSystemAccountThenInAll)
{
    std::mutex mutex;
    std::string account;
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return account;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " " + c.id);
        const AccountLoginRes reply = login(c.account, c.id);
        if (c.accepted) {
            EXPECT_EQ(0, reply.nResult);
        } else {
            EXPECT_EQ(LocalGameServer::kRefused, reply.nResult);
            EXPECT_NE('\0', reply.szMessage[0]) << "the login page shows why";
        }
    }
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id IN ('A6', 'C1')"}));
    now += 60;
    EXPECT_EQ(0, login("ann", "A6").nResult) << "the next minute";
}
