/*
 * Accepts loopback connections, keeps the first bytes of each without answering, and sorts them by
 * whether they open like TLS. The handler runs on the accept thread and appends to m_connections
 * under m_lock; the counting methods work on the copy that Connections returns.
 */
#include "RecordingListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// How long a connection may stay silent before it is recorded as it is.
constexpr int kFirstBytesWaitMs = 500;
constexpr char kTlsHandshake = 0x16;
} // namespace

RecordingListener::RecordingListener()
{
    if (!m_listener.Open())
        return;
    m_listener.StartAccepting([this](int fd) {
        std::string bytes;
        char buffer[kKept];
        while (bytes.size() < kKept) {
            struct pollfd ready = {fd, POLLIN, 0};
            if (poll(&ready, 1, kFirstBytesWaitMs) <= 0)
                break;
            // Asks only for what is still lacking, so neither the buffer nor the kKept limit is
            // exceeded.
            const ssize_t got = recv(fd, buffer, kKept - bytes.size(), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, size_t(got));
        }
        close(fd);
        // Locked only after reading, so a slow peer does not hold up Connections.
        std::lock_guard<std::mutex> guard(m_lock);
        m_connections.push_back(std::move(bytes));
    });
}

RecordingListener::~RecordingListener()
{
    m_listener.Stop();
}

std::string RecordingListener::Host() const
{
    return "127.0.0.1:" + std::to_string(Port());
}

std::vector<std::string> RecordingListener::Connections() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_connections;
}

size_t RecordingListener::TlsConnections() const
{
    size_t count = 0;
    for (const std::string& bytes : Connections())
        count += !bytes.empty() && bytes[0] == kTlsHandshake;
    return count;
}

size_t RecordingListener::PlainConnections() const
{
    size_t count = 0;
    for (const std::string& bytes : Connections())
        count += !bytes.empty() && bytes[0] != kTlsHandshake;
    return count;
}
