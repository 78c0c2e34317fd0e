#include "FakeGameServer.h"
#include "LocalServerFixture.h"
#include "SystemAccount.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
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
                return AccountNamed("");
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_released; });
            return AccountNamed(name);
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
        return AccountNamed("Named");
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
    EXPECT_STREQ("Named (2)", enter->stBody.stEnterGameRes.stStaticPlayer.szName) << "the account's second player";
    // Two logins on one connection are named once.
    ASSERT_TRUE(fresh->Login("TOKEN-F"));
    EXPECT_EQ(2, namings.load()) << "connections named besides the two logins";
}

// Players of one system account are told apart: the first goes by the
// account's name, each later one by "name (2)", "name (3)"..., cut so that
// the number fits the name field on a whole character. Each keeps his own
// at every login and over a restart, and sees the others by theirs.
TEST_F(LocalServerNaming, PlayersOfOneSystemAccountAreToldApart)
{
    // 31 two-byte characters and one byte: the field's 63 bytes.
    std::string longName;
    for (int i = 0; i < 31; ++i)
        longName += "\xC3\xA9";
    longName += "x";
    std::mutex mutex;
    std::string account = "root";
    namer = [&](const sockaddr_in&, const sockaddr_in&) {
        std::lock_guard<std::mutex> lock(mutex);
        return AccountNamed(account);
    };
    RestartServer();
    auto ownName = [](RawGameClient& client) {
        auto enter = client.EnterGame();
        return enter ? std::string(enter->stBody.stEnterGameRes.stStaticPlayer.szName) : std::string("no reply");
    };
    auto first = Player("TOKEN-1", "P1");
    auto second = Player("TOKEN-2", "P2");
    auto third = Player("TOKEN-3", "P3");
    EXPECT_EQ("root", ownName(*first));
    EXPECT_EQ("root (2)", ownName(*second));
    EXPECT_EQ("root (3)", ownName(*third));
    auto again = Player("TOKEN-2", "P2");
    EXPECT_EQ("root (2)", ownName(*again)) << "his name at the next login";
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "ann";
    }
    auto elsewhere = Player("TOKEN-1", "P1");
    EXPECT_EQ("ann", ownName(*elsewhere)) << "the first player, from another account";
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "root";
    }
    auto kept = Player("TOKEN-2", "P2");
    EXPECT_EQ("root (2)", ownName(*kept)) << "a name is not taken from its player when another's is free";

    auto top = third->Call(206, [] {
        auto request = NewBody(206);
        request->stGetRankListReq.bPageSize = 30;
        request->stGetRankListReq.bPage = 1;
        return request;
    }().get());
    ASSERT_TRUE(top);
    std::map<std::string, std::string> shown;
    const GetRankListRes& list = top->stBody.stGetRankListRes;
    for (size_t i = 0; i < list.bCount; ++i)
        shown[list.astFriend[i].szPlayerID] = list.astFriend[i].szName;
    EXPECT_EQ("ann", shown["P1"]);
    EXPECT_EQ("root (2)", shown["P2"]);
    EXPECT_EQ("root (3)", shown["P3"]);

    {
        std::lock_guard<std::mutex> lock(mutex);
        account = longName;
    }
    auto longFirst = Player("TOKEN-4", "P4");
    auto longSecond = Player("TOKEN-5", "P5");
    EXPECT_EQ(longName, ownName(*longFirst));
    const std::string cut = ownName(*longSecond);
    EXPECT_EQ(longName.substr(0, 58) + " (2)", cut) << "the number fits the field, no character split";

    RestartServer();
    {
        std::lock_guard<std::mutex> lock(mutex);
        account = "root";
    }
    auto afterRestart = Player("TOKEN-3", "P3");
    EXPECT_EQ("root (3)", ownName(*afterRestart)) << "kept in the state file";
}

namespace {

// A login request (120) of openId with its token, as bytes.
std::vector<uint8_t> LoginPacket(const std::string& openId, const std::string& token)
{
    auto body = NewBody(120);
    GSOpenToken& entry = body->stAccountLoginReq.stOpenAuth.stToken1;
    std::memcpy(entry.abToken, token.data(), token.size());
    entry.iTokenLen = int32_t(token.size());
    return FakeGameServer::BuildPacket(120, 1, openId, *body);
}

} // namespace

// A connection the namer finds gone (its client's socket held open by
// nobody) is closed unserved, even while our end still reads it open: a
// known player's login on it is neither answered nor applied, and the
// closing is logged.
TEST_F(LocalServerNaming, ALoginTheNamerFindsGoneIsClosedUnanswered)
{
    auto gone = std::make_shared<std::atomic<bool>>(false);
    namer = [gone](const sockaddr_in&, const sockaddr_in&) {
        LocalGameServer::ConnectionOwner owner = AccountNamed("Ann");
        if (gone->load()) {
            owner = LocalGameServer::ConnectionOwner();
            owner.gone = true;
        }
        return owner;
    };
    RestartServer();
    Player("TOKEN-A", "PA");
    gone->store(true);
    RawGameClient client;
    client.openId = "PA";
    ASSERT_TRUE(client.Connect(server->Port()));
    EXPECT_FALSE(client.Login("TOKEN-A")) << "a login answered on a connection gone";
    EXPECT_TRUE(client.WaitClosed());
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_NE(log.end(), std::find_if(log.begin(), log.end(), [](const std::string& line) {
                  return line.find("gone before its login was named") != std::string::npos;
              }));
}

// A login whose client hangs up while the namer asks about it is gone by
// the time its name comes: it is neither served nor registered, its close
// is logged, and it takes no place of its account, whose next login is
// served. The namer here closes the client's end and returns only once the
// loop has taken the close in (a logged-in player's heartbeat, answered on
// the loop's thread, comes back after it).
TEST_F(LocalServerNaming, ALoginClosedWhileItIsNamedIsNeitherServedNorCounted)
{
    settings.maxConnectionsPerSystemAccount = 1;
    RawGameClient leaving;
    leaving.openId = "PL";
    std::unique_ptr<RawGameClient> bystander;
    std::mutex mutex;
    std::condition_variable changed;
    int leavingFd = -1;
    bool left = false;
    namer = [&](const sockaddr_in&, const sockaddr_in& remote) {
        int fd = -1;
        RawGameClient* beside = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            fd = leavingFd;
            beside = bystander.get();
        }
        sockaddr_in end{};
        socklen_t size = sizeof(end);
        if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&end), &size) != 0 || end.sin_port != remote.sin_port)
            return AccountNamed(beside ? "leaver" : "bystander");
        shutdown(fd, SHUT_WR);
        const bool closed = leaving.WaitClosed();
        const bool answered = beside->Call(122) != nullptr;
        std::lock_guard<std::mutex> lock(mutex);
        left = closed && answered;
        changed.notify_all();
        return AccountNamed("leaver");
    };
    RestartServer();
    {
        auto logged = Player("TOKEN-B", "PB");
        std::lock_guard<std::mutex> lock(mutex);
        bystander = std::move(logged);
    }
    ASSERT_TRUE(leaving.Connect(server->Port()));
    {
        std::unique_lock<std::mutex> lock(mutex);
        leavingFd = leaving.Fd();
    }
    ASSERT_TRUE(leaving.SendBytes(LoginPacket("PL", "TOKEN-L")));
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return left; }))
            << "the server took in the client's close while naming it";
    }
    RawGameClient next;
    next.openId = "PN";
    ASSERT_TRUE(next.Connect(server->Port()));
    auto login = next.Login("TOKEN-N");
    ASSERT_TRUE(login) << "the account's place was taken by the login gone";
    EXPECT_EQ(0, login->stBody.stAccountLoginRes.nResult);
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id = 'PL'"}))
        << "the login gone was registered";
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_NE(log.end(), std::find_if(log.begin(), log.end(), [](const std::string& line) {
                  return line.find("gone before its login was named") != std::string::npos;
              }));
}

// A login whose client has closed is gone even while the loop has not read
// the close: here its connection's reading is paused (a login and more
// requests than a connection may queue, waiting behind another login's
// naming). The namer, which would name it, is not asked: it is neither
// served nor registered, and its close is logged.
TEST_F(LocalServerNaming, ALoginWhoseClientClosedUnreadIsNeitherServedNorRegistered)
{
    HeldNamer held;
    namer = held.Namer("Held");
    RestartServer();
    auto other = Player("TOKEN-O", "PO");
    RawGameClient holding;
    holding.openId = "PH";
    ASSERT_TRUE(holding.Connect(server->Port()));
    ASSERT_TRUE(holding.SendBytes(LoginPacket("PH", "TOKEN-H")));
    ASSERT_TRUE(held.Held());

    constexpr int kRequests = 40; // past the 32 a connection may queue
    {
        RawGameClient closing;
        closing.openId = "PC";
        ASSERT_TRUE(closing.Connect(server->Port()));
        ASSERT_TRUE(closing.SendBytes(LoginPacket("PC", "TOKEN-C")));
        for (int i = 1; i < kRequests; ++i)
            closing.Send(122);
    }
    // Each heartbeat's round trip is a turn of the loop at least, in which
    // the closed connection's packets are cut until its reading pauses.
    for (int i = 0; i < kRequests; ++i)
        ASSERT_TRUE(other->Call(122)) << i;
    held.Release();
    auto holdingLogin = holding.Read();
    ASSERT_TRUE(holdingLogin);
    EXPECT_EQ(0, holdingLogin->stBody.stAccountLoginRes.nResult);
    // Named after the closed one: once answered, that one was settled.
    RawGameClient next;
    next.openId = "PN";
    ASSERT_TRUE(next.Connect(server->Port()));
    auto login = next.Login("TOKEN-N");
    ASSERT_TRUE(login);
    EXPECT_EQ(0, login->stBody.stAccountLoginRes.nResult);
    EXPECT_EQ("0|\n", StateSnapshot(StatePath(), {"SELECT COUNT(*) FROM players WHERE open_id = 'PC'"}))
        << "the login of a client closed was registered";
    std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_NE(log.end(), std::find_if(log.begin(), log.end(), [](const std::string& line) {
                  return line.find("gone before its login was named") != std::string::npos;
              }));
}

// A login whose connection is closed at once is gone before it is named:
// the socket its client closed belongs to nobody, and reads as root's or as
// no one's. Such a login is neither served nor registered; one that stays
// is named after the account its client runs as. The tries run in a child
// process, as another account where the test may take one (as root), so
// that a login named "root" is a wrong name here too.
TEST_F(LocalServerNaming, ALoginGoneBeforeItIsNamedIsNeitherServedNorRegistered)
{
    namer = nullptr; // this machine's: the kernel's owner of each socket
    RestartServer();
    const uid_t account = getuid() == 0 ? 65534 : getuid();
    const std::string expected = SystemAccount::NameOfUser(account);
    if (expected.empty())
        GTEST_SKIP() << "the account " << account << " has no name to tell from none";
    constexpr int kTries = 50;
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < kTries; ++i)
        packets.push_back(LoginPacket("GONE" + std::to_string(i), "TOKEN-G"));
    const std::vector<uint8_t> last = LoginPacket("LAST", "TOKEN-L");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server->Port());

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls safe after fork: take the account, log in and hang up
        // at once, then log in once and wait for the answer.
        if (getuid() == 0 && setuid(account) != 0)
            _exit(2);
        for (const std::vector<uint8_t>& packet : packets) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                write(fd, packet.data(), packet.size()) != ssize_t(packet.size()))
                _exit(3);
            close(fd);
        }
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            write(fd, last.data(), last.size()) != ssize_t(last.size()))
            _exit(4);
        // The answer of the last login: every earlier one was named before
        // it and served (or passed over) before it, in its account's turn.
        uint8_t reply[64];
        if (read(fd, reply, sizeof(reply)) <= 0)
            _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's status " << status;

    const std::string rows = StateSnapshot(
        StatePath(), {"SELECT open_id, name FROM players LEFT JOIN names USING(open_id) ORDER BY open_id"});
    // A login served in time is the account's player: its name, or the
    // name with its number when an earlier player of the account has it.
    const auto ofAccount = [&expected](const std::string& name) {
        return name == expected || (name.rfind(expected + " (", 0) == 0 && name.back() == ')');
    };
    std::istringstream lines(rows);
    std::string line;
    int registered = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("GONE", 0) != 0)
            continue;
        ++registered;
        EXPECT_TRUE(ofAccount(line.substr(line.find('|') + 1, line.rfind('|') - line.find('|') - 1)))
            << "a login registered under another account's name: " << line;
    }
    // The last login is the account's next player after those served in
    // time, told apart from them by its number.
    const std::string lastName = registered == 0 ? expected : expected + " (" + std::to_string(registered + 1) + ")";
    EXPECT_NE(std::string::npos, rows.find("LAST|" + lastName + "|\n")) << rows;
    std::printf("%d of %d logins closed at once were served in time\n", registered, kTries);
}
