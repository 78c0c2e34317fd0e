#include "LocalServerFixture.h"
#include "SystemAccount.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using namespace CSProto;

namespace {

// A descriptor closed with its scope, or before.
struct Fd
{
    int fd = -1;
    explicit Fd(int value = -1) : fd(value) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void Close()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

// Both ends of a connected socket: its own, then its peer's.
bool Ends(int fd, sockaddr_in* own, sockaddr_in* peer)
{
    socklen_t size = sizeof(*own);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(own), &size) != 0)
        return false;
    size = sizeof(*peer);
    return getpeername(fd, reinterpret_cast<sockaddr*>(peer), &size) == 0;
}

// A socket made as the account of uid where the process may take it for a
// moment (as root), else as the process's own account; the account it was
// made as.
int SocketOf(uid_t wanted, uid_t* madeAs)
{
    const uid_t own = geteuid();
    *madeAs = own;
    if (own == 0 && wanted != 0 && seteuid(wanted) == 0) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (seteuid(own) != 0)
            std::abort(); // the rest of the tests would run as another account
        *madeAs = wanted;
        return fd;
    }
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

using LocalServerSocketOwner = LocalServerFixture;

} // namespace

// The namer a server has by default names a connection after the account
// that made its client's socket: that account's user id and the name the
// system lists for it. As root the client's socket is made as another
// account, so that an answer of user 0 (what the kernel reads for a socket
// nobody holds) is told apart. Once the client has closed it, nobody's.
TEST(SocketOwnerNamer, NamesTheAccountThatMadeTheClientsSocket)
{
    constexpr uid_t kNobody = 65534;
    Fd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in listening{};
    listening.sin_family = AF_INET;
    listening.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(listening);
    ASSERT_GE(listener.fd, 0);
    ASSERT_EQ(0, bind(listener.fd, reinterpret_cast<sockaddr*>(&listening), sizeof(listening)));
    ASSERT_EQ(0, listen(listener.fd, 4));
    ASSERT_EQ(0, getsockname(listener.fd, reinterpret_cast<sockaddr*>(&listening), &size));

    uid_t account = 0;
    Fd client(SocketOf(kNobody, &account));
    ASSERT_GE(client.fd, 0);
    ASSERT_EQ(0, connect(client.fd, reinterpret_cast<sockaddr*>(&listening), sizeof(listening)));
    Fd served(accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(served.fd, 0);
    sockaddr_in ours{}, theirs{};
    ASSERT_TRUE(Ends(served.fd, &ours, &theirs));

    LocalGameServer::AccountNamer namer = LocalGameServer::SocketOwnerNamer();
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask == 0 ? "the first naming" : "a naming with the name kept");
        const LocalGameServer::ConnectionOwner owner = namer(ours, theirs);
        EXPECT_TRUE(owner.known);
        EXPECT_FALSE(owner.gone);
        EXPECT_EQ(account, owner.uid);
        EXPECT_EQ(SystemAccount::NameOfUser(account), owner.name);
    }

    client.Close();
    const LocalGameServer::ConnectionOwner after = namer(ours, theirs);
    EXPECT_FALSE(after.known) << "named " << after.uid;
    EXPECT_TRUE(after.gone);
}

// User 0 is an account like any other: a player whose connection root
// owns registers and goes by root's name, within root's own allowance.
TEST_F(LocalServerSocketOwner, APlayerOfUserZeroRegistersLikeAnyOther)
{
    namer = [](const sockaddr_in&, const sockaddr_in&) {
        LocalGameServer::ConnectionOwner owner;
        owner.known = true;
        owner.uid = 0;
        owner.name = "root";
        return owner;
    };
    settings.newAccountsPerSystemAccount = 1;
    RestartServer();
    now = (now.load() / 60) * 60; // the start of a minute
    auto player = Player("TOKEN-R", "PR");
    auto enter = player->EnterGame();
    ASSERT_TRUE(enter);
    EXPECT_STREQ("root", enter->stBody.stEnterGameRes.stStaticPlayer.szName);

    RawGameClient second;
    second.openId = "PR2";
    ASSERT_TRUE(second.Connect(server->Port()));
    auto refused = second.Login("TOKEN-R2");
    ASSERT_TRUE(refused);
    EXPECT_EQ(LocalGameServer::kRefused, refused->stBody.stAccountLoginRes.nResult) << "past root's allowance";
    now += 60;
    auto next = second.Login("TOKEN-R2");
    ASSERT_TRUE(next);
    EXPECT_EQ(0, next->stBody.stAccountLoginRes.nResult) << "the next minute";
}
