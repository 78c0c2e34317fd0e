#include "SystemAccount.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The kernel answers at once; a reply later than this is not coming.
constexpr int kReplyWaitMs = 1000;

// A netlink socket of the kernel's socket diagnostics, its answers bounded
// in time.
int OpenDiagSocket()
{
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    timeval wait{};
    wait.tv_sec = kReplyWaitMs / 1000;
    wait.tv_usec = (kReplyWaitMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    return fd;
}

// Whether the kernel's answer names the socket asked for, held open by a
// process (an inode of its own) and connected.
bool HeldOpen(const inet_diag_msg& socketInfo, const sockaddr_in& local, const sockaddr_in& remote)
{
    return socketInfo.id.idiag_sport == local.sin_port && socketInfo.id.idiag_dport == remote.sin_port &&
           socketInfo.id.idiag_src[0] == local.sin_addr.s_addr && socketInfo.id.idiag_dst[0] == remote.sin_addr.s_addr &&
           socketInfo.idiag_state == TCP_ESTABLISHED && socketInfo.idiag_inode != 0;
}

using Answer = SystemAccount::SocketOwners::Answer;

// One question on a diagnostics socket: Held with the owner, Gone when the
// kernel answers that it holds no such socket open, Unknown when no answer
// of the kernel's to this question comes.
Answer AskOwner(int fd, uint32_t sequence, const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid)
{
    // Without NLM_F_DUMP the kernel looks the one socket up by its four
    // ends instead of listing them all.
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
    if (sendto(fd, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) !=
        ssize_t(sizeof(request)))
        return Answer::Unknown;
    alignas(nlmsghdr) uint8_t reply[8192];
    for (;;) {
        sockaddr_nl from{};
        socklen_t fromSize = sizeof(from);
        const ssize_t got =
            recvfrom(fd, reply, sizeof(reply), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        // Only the kernel's answer counts (port id 0).
        if (got < 0 || fromSize != sizeof(from) || from.nl_pid != 0)
            return Answer::Unknown;
        const auto* head = reinterpret_cast<const nlmsghdr*>(reply);
        if (!NLMSG_OK(head, size_t(got)))
            return Answer::Unknown;
        // An answer to an earlier question that timed out is passed over.
        if (head->nlmsg_seq != sequence)
            continue;
        // No such socket: the kernel answers with an error.
        if (head->nlmsg_type == NLMSG_ERROR)
            return Answer::Gone;
        if (head->nlmsg_type != SOCK_DIAG_BY_FAMILY || head->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return Answer::Unknown;
        const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(head));
        if (!HeldOpen(*socketInfo, local, remote))
            return Answer::Gone;
        *uid = uid_t(socketInfo->idiag_uid);
        return Answer::Held;
    }
}

} // namespace

std::string SystemAccount::NameOf(const passwd* entry)
{
    if (entry == nullptr)
        return std::string();
    std::string full = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    full = full.substr(0, full.find(','));
    const size_t first = full.find_first_not_of(" \t");
    if (first != std::string::npos)
        return full.substr(first, full.find_last_not_of(" \t") - first + 1);
    return entry->pw_name != nullptr ? entry->pw_name : "";
}

std::string SystemAccount::NameOfUser(uid_t uid)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0)
        return std::string();
    return NameOf(found);
}

bool SystemAccount::TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote, uid_t* uid)
{
    SocketOwners owners;
    return owners.Owner(local, remote, uid);
}

SystemAccount::SocketOwners::SocketOwners() : m_fd(OpenDiagSocket()) {}

SystemAccount::SocketOwners::~SocketOwners()
{
    if (m_fd >= 0)
        close(m_fd);
}

SystemAccount::SocketOwners::Answer SystemAccount::SocketOwners::Ask(const sockaddr_in& local,
                                                                    const sockaddr_in& remote, uid_t* uid)
{
    if (m_fd < 0)
        m_fd = OpenDiagSocket();
    if (m_fd < 0)
        return Answer::Unknown;
    // Sequence 0 is no question's.
    if (++m_sequence == 0)
        ++m_sequence;
    return AskOwner(m_fd, m_sequence, local, remote, uid);
}
