/*
 * Holds one loopback TCP socket and, on request, a thread that accepts on it. After Open, the
 * socket is used either by StartAccepting or by FillBacklog, which refuses while the thread
 * exists. AcceptLoop sleeps in poll on the socket and a pipe; Stop writes to the pipe, joins the
 * thread and only then closes the descriptors, so the loop never polls a closed or reused number.
 * Because of that join, the handler must not call Stop itself.
 */
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    return addr;
}

// More connects than any backlog we ask for can hold.
constexpr int kMaxFillers = 256;
// A connect that has not completed within this is held by a full queue.
constexpr int kFillerWaitMs = 200;

} // namespace

LoopbackListener::~LoopbackListener()
{
    Stop();
}

bool LoopbackListener::Open(int backlog)
{
    if (m_fd >= 0)
        return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    // Port 0 lets the system choose; getsockname then writes the chosen port back into addr.
    sockaddr_in addr = Loopback(0);
    socklen_t size = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0 || (backlog >= 0 && listen(fd, backlog) != 0)) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_port = ntohs(addr.sin_port);
    return true;
}

bool LoopbackListener::StartAccepting(AcceptHandler handler, bool nonBlocking)
{
    if (m_fd < 0 || m_thread.joinable() || !handler)
        return false;
    // A connection that goes away between poll and accept must not block
    // the loop where Stop cannot reach it.
    if (fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK) != 0 || pipe2(m_wakeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    m_handler = std::move(handler);
    m_thread = std::thread([this, nonBlocking] { AcceptLoop(nonBlocking); });
    return true;
}

void LoopbackListener::AcceptLoop(bool nonBlocking)
{
    const int flags = SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    for (;;) {
        // After an interrupted poll both revents are still 0, so the loop just polls again.
        pollfd fds[2] = {{m_wakeFds[0], POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Checked first, so a stop wins over connections still waiting in the queue.
        if (fds[0].revents != 0)
            return;
        if ((fds[1].revents & POLLIN) == 0)
            continue;
        int client = accept4(m_fd, nullptr, nullptr, flags);
        if (client >= 0)
            m_handler(client);
    }
}

void LoopbackListener::Stop()
{
    if (m_thread.joinable()) {
        char c = 1;
        (void)!write(m_wakeFds[1], &c, 1);
        m_thread.join();
    }
    // Resetting each descriptor to -1 makes a second Stop harmless and lets Open be used again.
    for (int& fd : m_wakeFds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    for (int fd : m_fillers)
        close(fd);
    m_fillers.clear();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_handler = nullptr;
}

bool LoopbackListener::FillBacklog()
{
    if (m_fd < 0 || m_thread.joinable())
        return false;
    for (int i = 0; i < kMaxFillers; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // Stored before connecting, so Stop closes it on every path and it keeps its place in the
        // queue until then.
        m_fillers.push_back(fd);
        sockaddr_in addr = Loopback(m_port);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        pollfd p{fd, POLLOUT, 0};
        // A result of 0 means the connect is still pending after the wait, the sign of a full
        // queue.
        if (poll(&p, 1, kFillerWaitMs) == 0)
            return true;
    }
    return false;
}
