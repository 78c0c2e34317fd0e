#include "GsServerLoop.h"

#include "GsHead.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

GsServerLoop::GsServerLoop(Handler& handler) : m_handler(handler) {}

GsServerLoop::~GsServerLoop()
{
    Stop();
}

bool GsServerLoop::Start(uint16_t port)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_running)
        return true;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 64) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
        pipe2(m_wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        close(fd);
        return false;
    }
    m_listenFd = fd;
    m_port = ntohs(addr.sin_port);
    m_nextId = 0;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void GsServerLoop::Stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_running && !m_thread.joinable())
            return;
        m_running = false;
        Wake();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& client : m_clients) {
        CloseClient(*client);
        m_handler.OnClose(client->id);
    }
    m_clients.clear();
    if (m_listenFd >= 0)
        close(m_listenFd);
    m_listenFd = -1;
    for (int& fd : m_wakeFds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

bool GsServerLoop::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_running;
}

bool GsServerLoop::Send(int connection, std::vector<uint8_t> bytes, Clock::time_point notBefore)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Client* client = Find(connection);
    if (!client)
        return false;
    client->out.push_back(Chunk{std::move(bytes), 0, notBefore});
    Wake();
    return true;
}

void GsServerLoop::Close(int connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Dropped by the loop: a handler may be running on this client now.
    if (Client* client = Find(connection))
        CloseClient(*client);
    Wake();
}

void GsServerLoop::CloseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& client : m_clients)
        CloseClient(*client);
    Wake();
}

std::vector<int> GsServerLoop::Connections() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<int> ids;
    for (auto& client : m_clients)
        if (!client->closing)
            ids.push_back(client->id);
    return ids;
}

GsServerLoop::Client* GsServerLoop::Find(int connection) const
{
    for (auto& client : m_clients)
        if (client->id == connection && !client->closing)
            return client.get();
    return nullptr;
}

void GsServerLoop::Wake()
{
    // The loop's own thread polls again before it sleeps: a reply queued by
    // a handler is written in the same round.
    if (std::this_thread::get_id() == m_loopThread)
        return;
    if (m_wakeFds[1] >= 0) {
        char c = 1;
        (void)!write(m_wakeFds[1], &c, 1);
    }
}

void GsServerLoop::Run()
{
    std::vector<pollfd> fds;
    std::vector<int> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_loopThread = std::this_thread::get_id();
    }
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (!m_running)
                return;
            fds.clear();
            ids.clear();
            fds.push_back({m_wakeFds[0], POLLIN, 0});
            fds.push_back({m_listenFd, POLLIN, 0});
            auto now = Clock::now();
            for (auto& client : m_clients) {
                short events = POLLIN;
                if (!client->out.empty()) {
                    auto due = client->out.front().notBefore;
                    if (due <= now) {
                        events |= POLLOUT;
                    } else {
                        int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()) + 1;
                        timeout = timeout < 0 ? ms : std::min(timeout, ms);
                    }
                }
                fds.push_back({client->fd, events, 0});
                ids.push_back(client->id);
            }
        }
        poll(fds.data(), fds.size(), timeout);

        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_running)
            return;
        if (fds[0].revents) {
            char drain[64];
            while (read(m_wakeFds[0], drain, sizeof(drain)) > 0) {}
        }
        if (fds[1].revents & POLLIN)
            AcceptAll();
        for (size_t i = 2; i < fds.size(); ++i) {
            Client* client = Find(ids[i - 2]);
            if (!client)
                continue;
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadClient(*client)) {
                CloseClient(*client);
                continue;
            }
            if (!client->closing && !WriteClient(*client))
                CloseClient(*client);
        }
        for (size_t i = 0; i < m_clients.size();) {
            if (m_clients[i]->closing) {
                int id = m_clients[i]->id;
                m_clients.erase(m_clients.begin() + long(i));
                m_handler.OnClose(id);
            } else {
                ++i;
            }
        }
    }
}

void GsServerLoop::AcceptAll()
{
    for (;;) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        // Requests and replies are small and each waits for the other.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->id = ++m_nextId;
        int id = client->id;
        m_clients.push_back(std::move(client));
        m_handler.OnAccept(id);
    }
}

bool GsServerLoop::ReadClient(Client& client)
{
    // What arrived before the peer closed is still handled: a client may
    // send its last request and hang up at once.
    bool open = true;
    uint8_t chunk[16384];
    for (;;) {
        ssize_t n = recv(client.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n > 0) {
            client.in.insert(client.in.end(), chunk, chunk + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        open = false;
        break;
    }
    size_t offset = 0;
    while (!client.closing) {
        uint32_t length = 0;
        int rc = CSProto::GsHead::SplitPacket(client.in.data() + offset, uint32_t(client.in.size() - offset), length);
        if (rc != 0) {
            m_handler.OnStreamError(client.id, rc);
            return false;
        }
        if (length == 0)
            break;
        if (!m_handler.OnPacket(client.id, client.in.data() + offset, length))
            return false;
        offset += length;
    }
    if (client.closing)
        return false;
    client.in.erase(client.in.begin(), client.in.begin() + long(offset));
    return open;
}

bool GsServerLoop::WriteClient(Client& client)
{
    auto now = Clock::now();
    while (!client.out.empty() && client.out.front().notBefore <= now) {
        Chunk& chunk = client.out.front();
        ssize_t n = send(client.fd, chunk.bytes.data() + chunk.offset, chunk.bytes.size() - chunk.offset,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        chunk.offset += size_t(n);
        if (chunk.offset == chunk.bytes.size())
            client.out.pop_front();
    }
    return true;
}

void GsServerLoop::CloseClient(Client& client)
{
    if (client.fd >= 0)
        close(client.fd);
    client.fd = -1;
    client.closing = true;
}
