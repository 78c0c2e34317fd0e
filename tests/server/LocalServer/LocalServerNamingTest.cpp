#include "LocalServerFixture.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace CSProto;

namespace {

using LocalServerNaming = LocalServerFixture;

// A namer the test holds back: the first naming is answered at once, each
// later one waits until released.
class HeldNamer
{
public:
    ~HeldNamer() { Release(); }
    LocalGameServer::AccountNamer Namer(std::string name)
    {
        return [this, name](const sockaddr_in&, const sockaddr_in&) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (++m_started == 1)
                return std::string();
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            return name;
        };
    }
    // Waits (up to a minute) until a held naming has begun.
    bool Held()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_started > 1; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_released = false;
};

// Connections made and left silent, closed with the object.
class Crowd
{
public:
    ~Crowd()
    {
        for (int fd : m_fds)
            close(fd);
    }
    // Opens count connections at once: every connect is started before any
    // is accepted. The number opened.
    size_t Open(uint16_t port, size_t count)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        for (size_t i = 0; i < count; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0)
                break;
            m_fds.push_back(fd);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 && errno != EINPROGRESS)
                break;
        }
        return m_fds.size();
    }

private:
    std::vector<int> m_fds;
};

// Connections the process can hold at once besides the test's own few
// (each is two descriptors here, both ends), up to want.
size_t ConnectionRoom(size_t want)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max && limit.rlim_cur < 2 * want + 256) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 2 * want + 256);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return std::min<size_t>(want, limit.rlim_cur > 256 ? (limit.rlim_cur - 256) / 2 : 0);
}

} // namespace

// Naming a player waits for nobody else: while the namer takes its time
// over one login, a logged-in player's heartbeats and whole games are
// answered; the held login is answered, under its name, once named.
TEST_F(LocalServerNaming, ASlowNamingHoldsBackNoOtherPlayer)
{
    HeldNamer held;
    namer = held.Namer("Slow Sam");
    RestartServer();
    auto other = Player("TOKEN-O", "PO");

    RawGameClient slow;
    slow.openId = "PS";
    ASSERT_TRUE(slow.Connect(server->Port()));
    auto request = NewBody(120);
    GSOpenToken& token = request->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(token.abToken, "TOKEN-S", 7);
    token.iTokenLen = 7;
    slow.Send(120, request.get());
    ASSERT_TRUE(held.Held());

    for (int i = 0; i < 3; ++i) {
        auto beat = other->Call(122);
        ASSERT_TRUE(beat) << "a heartbeat waits for the naming";
        EXPECT_EQ(123, beat->stHead.wCmd);
        auto game = other->PlayGame(0, 100 + uint32_t(i));
        ASSERT_TRUE(game) << "a game waits for the naming";
        EXPECT_EQ(0, game->stBody.stSeasonScoreRes.nResult);
    }
    held.Release();
    auto login = slow.Read();
    ASSERT_TRUE(login);
    EXPECT_EQ(0, login->stBody.stAccountLoginRes.nResult);
    auto enter = slow.EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_STREQ("Slow Sam", enter->stBody.stEnterGameRes.stStaticPlayer.szName);
}

// A burst of connections that never log in costs no naming: a player is
// named once, at his login, whatever number of connections was opened. A
// logged-in player's heartbeats are answered through the burst, and a
// fresh login among it is answered and named.
TEST_F(LocalServerNaming, ABurstOfConnectionsIsNotNamedOnlyLoginsAre)
{
    std::atomic<int> namings{0};
    namer = [&namings](const sockaddr_in&, const sockaddr_in&) {
        ++namings;
        // A namer that takes its time, as reading a long listing did.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::string("Named");
    };
    RestartServer();
    auto player = Player("TOKEN-A", "PA");
    ASSERT_EQ(1, namings.load());

    const size_t burst = ConnectionRoom(1000);
    ASSERT_GE(burst, 100u) << "the descriptor limit leaves no room for a burst";
    Crowd crowd;
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        EXPECT_EQ(burst, crowd.Open(server->Port(), burst));
        opened = true;
    });
    int beats = 0;
    while (!opened || beats < 3) {
        auto beat = player->Call(122);
        ASSERT_TRUE(beat) << "a heartbeat is not answered during the burst";
        EXPECT_EQ(123, beat->stHead.wCmd);
        ++beats;
    }
    opener.join();
    auto fresh = Player("TOKEN-F", "PF");
    auto enter = fresh->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_STREQ("Named", enter->stBody.stEnterGameRes.stStaticPlayer.szName);
    // Two logins on one connection are named once.
    ASSERT_TRUE(fresh->Login("TOKEN-F"));
    EXPECT_EQ(2, namings.load()) << "connections named besides the two logins";
}
