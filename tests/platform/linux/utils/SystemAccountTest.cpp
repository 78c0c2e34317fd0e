#include "SystemAccount.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace {

// A descriptor closed with its scope.
struct Fd
{
    int fd = -1;
    explicit Fd(int value = -1) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

size_t OpenDescriptors()
{
    size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// A listener on 127.0.0.1 and its port.
int Listen(sockaddr_in* at)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    *at = address;
    return fd;
}

// Both ends of a connected socket: its own, then its peer's.
bool Ends(int fd, sockaddr_in* own, sockaddr_in* peer)
{
    socklen_t size = sizeof(*own);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(own), &size) != 0)
        return false;
    size = sizeof(*peer);
    return getpeername(fd, reinterpret_cast<sockaddr*>(peer), &size) == 0;
}

// A connection over loopback: the listener, the client's socket and the
// server's, and the client's two ends (its own, then the server's).
struct Loopback
{
    sockaddr_in listening{};
    Fd listener, client, served;
    sockaddr_in clientEnd{}, serverEnd{};

    // Listens, connects and accepts; false if a step failed.
    bool Open()
    {
        listener.fd = Listen(&listening);
        if (listener.fd < 0)
            return false;
        client.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client.fd < 0 || connect(client.fd, reinterpret_cast<sockaddr*>(&listening), sizeof(listening)) != 0)
            return false;
        served.fd = accept(listener.fd, nullptr, nullptr);
        return served.fd >= 0 && Ends(client.fd, &clientEnd, &serverEnd);
    }
};

// The lowest descriptor free now: the one the next socket takes.
int LowestFreeDescriptor()
{
    const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        close(fd);
    return fd;
}

// Whether a descriptor holds a netlink socket.
bool IsNetlinkSocket(int fd)
{
    int domain = 0;
    socklen_t size = sizeof(domain);
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_NETLINK;
}

// Asks the kernel, on a socket diagnostics socket, about the TCP socket of
// those ends under a sequence number of the caller's; the answer is left
// unread.
bool AskKernel(int fd, uint32_t sequence, const sockaddr_in& local, const sockaddr_in& remote)
{
    struct
    {
        nlmsghdr head;
        inet_diag_req_v2 body;
    } request{};
    request.head.nlmsg_len = sizeof(request);
    request.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.head.nlmsg_flags = NLM_F_REQUEST;
    request.head.nlmsg_seq = sequence;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = 1u << TCP_ESTABLISHED;
    request.body.id.idiag_sport = local.sin_port;
    request.body.id.idiag_dport = remote.sin_port;
    request.body.id.idiag_src[0] = local.sin_addr.s_addr;
    request.body.id.idiag_dst[0] = remote.sin_addr.s_addr;
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return sendto(fd, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) ==
           ssize_t(sizeof(request));
}

} // namespace

// An account is named by its full name (the first field of the GECOS entry)
// where it has one, else by its login name; two accounts of one machine get
// two names.
TEST(SystemAccount, FullNameOfTheAccountElseItsLoginName)
{
    struct Case
    {
        const char* login;
        const char* gecos;
        const char* name;
    } cases[] = {
        {"ann", "Ann Lee,Room 4,555-1234,,", "Ann Lee"},
        {"bob", "Bob", "Bob"},
        {"cy", "", "cy"},
        {"dee", ",,,", "dee"},
        {"eve", "  Eve Ray  ,x", "Eve Ray"},
        {"fay", "   ", "fay"},
        {"gus", nullptr, "gus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login);
        passwd entry{};
        std::string login = c.login;
        std::string gecos = c.gecos != nullptr ? c.gecos : "";
        entry.pw_name = login.data();
        entry.pw_gecos = c.gecos != nullptr ? gecos.data() : nullptr;
        EXPECT_EQ(c.name, SystemAccount::NameOf(&entry));
    }
    EXPECT_EQ("", SystemAccount::NameOf(nullptr)) << "no entry, no name";
}

// The owner of a socket is asked of the kernel by the socket's four ends:
// each end of a loopback connection is found under its own ends, and ends
// that no socket holds are not, nor a socket no process holds yet (one in
// a listener's queue).
TEST(SystemAccount, TcpSocketOwnerIsTheUidOfTheSocketWithBothEnds)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;
    sockaddr_in nobody = clientEnd;
    nobody.sin_port = htons(uint16_t(ntohs(clientEnd.sin_port) ^ 0x5A5A));
    sockaddr_in otherAddress = clientEnd;
    inet_pton(AF_INET, "127.0.0.2", &otherAddress.sin_addr);
    // A second connection left in the listener's queue: its server's socket
    // is connected, and no process holds it yet.
    Fd waiting(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(waiting.fd, 0);
    ASSERT_EQ(0, connect(waiting.fd, reinterpret_cast<const sockaddr*>(&link.listening), sizeof(link.listening)));
    sockaddr_in waitingEnd{}, waitingServerEnd{};
    ASSERT_TRUE(Ends(waiting.fd, &waitingEnd, &waitingServerEnd));

    struct Case
    {
        const char* what;
        sockaddr_in local;
        sockaddr_in remote;
        bool found;
    } cases[] = {
        {"the client's socket", clientEnd, serverEnd, true},
        {"the server's socket of the connection", serverEnd, clientEnd, true},
        {"a port nobody holds", nobody, serverEnd, false},
        {"another address", otherAddress, serverEnd, false},
        {"the waiting connection's client socket", waitingEnd, waitingServerEnd, true},
        {"the server's socket of the waiting connection, not accepted yet", waitingServerEnd, waitingEnd, false},
    };
    const size_t descriptors = OpenDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uid_t uid = 12345;
        EXPECT_EQ(c.found, SystemAccount::TcpSocketOwner(c.local, c.remote, &uid));
        if (c.found)
            EXPECT_EQ(getuid(), uid);
    }
    EXPECT_EQ(descriptors, OpenDescriptors()) << "each question's socket is closed";
}

// A socket its process has closed belongs to nobody, whatever the kernel
// still keeps of it: closed while its peer holds the connection (an orphan
// waiting for the peer's end), or in TIME-WAIT once both ends closed, or
// half closed by its own process. Only a socket a process holds open and
// connected has an owner.
TEST(SystemAccount, ASocketItsProcessClosedHasNoOwner)
{
    sockaddr_in listening{};
    Fd listener(Listen(&listening));
    ASSERT_GE(listener.fd, 0);
    struct Case
    {
        const char* what;
        bool closeClient;  // the client's process closes its socket
        bool closeServer;  // then the server's end closes too: TIME-WAIT
        bool halfClose;    // the client only shuts its writing down
    } cases[] = {
        {"an orphan: the client closed, the server holds on", true, false, false},
        {"TIME-WAIT: the client closed first, then the server", true, true, false},
        {"half closed by the client's process", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fd client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(0, connect(client.fd, reinterpret_cast<sockaddr*>(&listening), sizeof(listening)));
        Fd served(accept(listener.fd, nullptr, nullptr));
        ASSERT_GE(served.fd, 0);
        sockaddr_in clientEnd{}, serverEnd{};
        ASSERT_TRUE(Ends(client.fd, &clientEnd, &serverEnd));
        uid_t uid = 12345;
        ASSERT_TRUE(SystemAccount::TcpSocketOwner(clientEnd, serverEnd, &uid)) << "held open, it has one";
        if (c.halfClose)
            ASSERT_EQ(0, shutdown(client.fd, SHUT_WR));
        if (c.closeClient) {
            close(client.fd);
            client.fd = -1;
        }
        if (c.closeServer) {
            char byte;
            // The client's end reaches the server first: then the server closes.
            ASSERT_EQ(0, read(served.fd, &byte, 1));
            close(served.fd);
            served.fd = -1;
        }
        uid = 12345;
        EXPECT_FALSE(SystemAccount::TcpSocketOwner(clientEnd, serverEnd, &uid)) << "owned by " << uid;
        SystemAccount::SocketOwners owners;
        EXPECT_EQ(SystemAccount::SocketOwners::Answer::Gone, owners.Ask(clientEnd, serverEnd, &uid))
            << "the kernel's answer: no socket held open, not no answer";
    }
}

// One object asks many questions over one kernel socket: each answer is to
// its own question.
TEST(SystemAccount, SocketOwnersAnswerEachQuestionInTurn)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;
    sockaddr_in nobody = clientEnd;
    nobody.sin_port = htons(uint16_t(ntohs(clientEnd.sin_port) ^ 0x5A5A));
    SystemAccount::SocketOwners owners;
    const size_t descriptors = OpenDescriptors();
    for (int i = 0; i < 20; ++i) {
        uid_t uid = 12345;
        EXPECT_EQ(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &uid));
        EXPECT_EQ(getuid(), uid);
        EXPECT_EQ(SystemAccount::SocketOwners::Answer::Gone, owners.Ask(nobody, serverEnd, &uid));
    }
    EXPECT_EQ(descriptors, OpenDescriptors()) << "one kernel socket for them all";
}

// An answer on the kernel socket to another question (one that timed out,
// answered late) is passed over: each question gets its own answer.
TEST(SystemAccount, SocketOwnersPassOverAnAnswerToAnotherQuestion)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;
    sockaddr_in nobody = clientEnd;
    nobody.sin_port = htons(uint16_t(ntohs(clientEnd.sin_port) ^ 0x5A5A));
    // The kernel socket takes the lowest descriptor free.
    const int lowestFree = LowestFreeDescriptor();
    ASSERT_GE(lowestFree, 0);
    SystemAccount::SocketOwners owners;
    ASSERT_TRUE(IsNetlinkSocket(lowestFree)) << "the kernel socket took the lowest descriptor free";
    const struct
    {
        const char* what;
        uint32_t sequence; // the late question's
        const sockaddr_in& late; // the local end asked about by the late question
        const sockaddr_in& asked;
        SystemAccount::SocketOwners::Answer answer;
    } cases[] = {
        {"a socket nobody holds answered late", 0x40000001, nobody, clientEnd,
         SystemAccount::SocketOwners::Answer::Held},
        {"a held socket answered late", 0x40000002, clientEnd, nobody, SystemAccount::SocketOwners::Answer::Gone},
        // Sequence 0 is no question's, however many were asked.
        {"a socket nobody holds answered under sequence 0", 0, nobody, clientEnd,
         SystemAccount::SocketOwners::Answer::Held},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AskKernel(lowestFree, c.sequence, c.late, serverEnd));
        uid_t uid = 12345;
        EXPECT_EQ(c.answer, owners.Ask(c.asked, serverEnd, &uid));
    }
    uid_t uid = 12345;
    EXPECT_EQ(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &uid));
    EXPECT_EQ(getuid(), uid);
}

// Only the kernel's answer counts: a message another process sends to the
// kernel socket, dressed as the answer to the next question, is no answer.
TEST(SystemAccount, SocketOwnersTakeNoAnswerFromAnotherProcess)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    Fd& listener = link.listener;
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;
    // The kernel socket takes the lowest descriptor free.
    const int lowestFree = dup(listener.fd);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    SystemAccount::SocketOwners owners;
    // A first question binds the kernel socket to its port.
    uid_t first = 12345;
    ASSERT_EQ(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &first));
    sockaddr_nl target{};
    socklen_t size = sizeof(target);
    ASSERT_EQ(0, getsockname(lowestFree, reinterpret_cast<sockaddr*>(&target), &size));
    ASSERT_EQ(AF_NETLINK, target.nl_family) << "the kernel socket took the lowest descriptor free";
    ASSERT_NE(0u, target.nl_pid);

    // The second question's answer, as the kernel would give it, owned by
    // a made-up account.
    struct
    {
        nlmsghdr head;
        inet_diag_msg body;
    } forged{};
    forged.head.nlmsg_len = sizeof(forged);
    forged.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    forged.head.nlmsg_seq = 2;
    forged.body.idiag_family = AF_INET;
    forged.body.idiag_state = TCP_ESTABLISHED;
    forged.body.id.idiag_sport = clientEnd.sin_port;
    forged.body.id.idiag_dport = serverEnd.sin_port;
    forged.body.id.idiag_src[0] = clientEnd.sin_addr.s_addr;
    forged.body.id.idiag_dst[0] = serverEnd.sin_addr.s_addr;
    forged.body.idiag_uid = 4242;
    forged.body.idiag_inode = 1;
    Fd sender(socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    ASSERT_GE(sender.fd, 0);
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    to.nl_pid = target.nl_pid;
    if (sendto(sender.fd, &forged, sizeof(forged), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) !=
        ssize_t(sizeof(forged)))
        GTEST_SKIP() << "this system lets no process write to another's kernel socket";

    uid_t uid = 12345;
    EXPECT_NE(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &uid));
    EXPECT_NE(4242u, uid) << "an owner told by another process";
}

// A question whose answer does not come ends: the kernel socket waits for
// an answer a second at the most, not without end.
TEST(SystemAccount, SocketOwnersWaitForAnAnswerABoundedTime)
{
    // The kernel socket takes the lowest descriptor free.
    const int lowestFree = LowestFreeDescriptor();
    ASSERT_GE(lowestFree, 0);
    SystemAccount::SocketOwners owners;
    ASSERT_TRUE(IsNetlinkSocket(lowestFree)) << "the kernel socket took the lowest descriptor free";
    timeval wait{};
    socklen_t size = sizeof(wait);
    ASSERT_EQ(0, getsockopt(lowestFree, SOL_SOCKET, SO_RCVTIMEO, &wait, &size));
    const long long waitUs = static_cast<long long>(wait.tv_sec) * 1000000 + wait.tv_usec;
    EXPECT_GT(waitUs, 0) << "an answer that does not come is waited for without end";
    EXPECT_LE(waitUs, 1000000);
}

// Without a descriptor left for the kernel's socket the question is not
// answered, and no owner is made up; once descriptors are free again the
// same object asks the kernel.
TEST(SystemAccount, WithNoDescriptorLeftTheOwnerIsUnknownUntilOneIsFree)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    Fd& listener = link.listener;
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;

    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &before));
    // The lowest descriptor free is the limit: every one below it is taken.
    const int lowestFree = dup(listener.fd);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    struct Limit
    {
        rlimit kept;
        ~Limit() { setrlimit(RLIMIT_NOFILE, &kept); }
    } restore{before};
    rlimit none = before;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &none));

    SystemAccount::SocketOwners owners;
    uid_t uid = 12345;
    EXPECT_EQ(SystemAccount::SocketOwners::Answer::Unknown, owners.Ask(clientEnd, serverEnd, &uid));
    EXPECT_EQ(12345u, uid) << "no owner told";
    EXPECT_FALSE(SystemAccount::TcpSocketOwner(clientEnd, serverEnd, &uid));
    EXPECT_EQ(12345u, uid);

    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &before));
    EXPECT_EQ(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &uid));
    EXPECT_EQ(getuid(), uid);
}

// A socket another account made is told as that account's: run where the
// test may take another user id for a child (as root).
TEST(SystemAccount, TcpSocketOwnerTellsAnotherAccountsSocket)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to connect as another account";
    constexpr uid_t kNobody = 65534;
    sockaddr_in listening{};
    Fd listener(Listen(&listening));
    ASSERT_GE(listener.fd, 0);
    int hold[2];
    ASSERT_EQ(0, pipe(hold));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls safe after fork: take the account, connect, wait.
        close(hold[1]);
        if (setuid(kNobody) != 0)
            _exit(2);
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&listening), sizeof(listening)) != 0)
            _exit(3);
        char byte;
        (void)!read(hold[0], &byte, 1);
        _exit(0);
    }
    close(hold[0]);
    Fd served(accept(listener.fd, nullptr, nullptr));
    sockaddr_in serverEnd{}, clientEnd{};
    const bool ended = served.fd >= 0 && Ends(served.fd, &serverEnd, &clientEnd);
    uid_t uid = 0;
    const bool found = ended && SystemAccount::TcpSocketOwner(clientEnd, serverEnd, &uid);
    close(hold[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(found);
    EXPECT_EQ(kNobody, uid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Descriptor 0 is a descriptor like any other: a process started with its
// standard input closed gives it to the kernel socket, which answers there
// every question, as the only kernel socket, and closes it at the end.
TEST(SystemAccount, SocketOwnersOnDescriptorZeroAnswer)
{
    Loopback link;
    ASSERT_TRUE(link.Open());
    const sockaddr_in clientEnd = link.clientEnd, serverEnd = link.serverEnd;
    // The standard input put aside, and given back at the end.
    Fd input(fcntl(0, F_DUPFD_CLOEXEC, 3));
    close(0);
    {
        SystemAccount::SocketOwners owners;
        ASSERT_NE(-1, fcntl(0, F_GETFD)) << "the kernel socket took descriptor 0";
        const size_t descriptors = OpenDescriptors();
        for (int i = 0; i < 3; ++i) {
            uid_t uid = 12345;
            EXPECT_EQ(SystemAccount::SocketOwners::Answer::Held, owners.Ask(clientEnd, serverEnd, &uid));
            EXPECT_EQ(getuid(), uid);
        }
        EXPECT_EQ(descriptors, OpenDescriptors()) << "one kernel socket for them all";
    }
    EXPECT_EQ(-1, fcntl(0, F_GETFD)) << "the kernel socket closed with its owners";
    if (input.fd >= 0)
        dup2(input.fd, 0);
}
