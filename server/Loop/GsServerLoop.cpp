#include "GsServerLoop.h"

#include "GsHead.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Epoll tags of the descriptors that are not connections (ids are int).
constexpr uint64_t kWakeTag = ~0ull;
constexpr uint64_t kListenTag = ~0ull - 1;
constexpr uint64_t kNewcomersTag = ~0ull - 2;
constexpr int kListenerTimer = 0;

// A connection's turn: one read, and at most this many packets handed
// over; the rest waits for the next wake-up.
constexpr size_t kPacketsPerTurn = 8;
constexpr int kAcceptsPerTurn = 64;
constexpr int kEventsPerWait = 256;
// A turn's share of what a burst brings: due time-outs, and new connections
// with their first packets. Each goes on past its share only for its first
// item; the rest waits for the next turn, after the logged-in players'.
constexpr std::chrono::microseconds kBurstShare{300};
constexpr size_t kChunksPerWrite = 64;
constexpr size_t kFlushBatch = 4096;
constexpr size_t kJoinedChunk = 16384;
// How long accepting rests after it failed for want of descriptors or
// memory, unless a connection closes first.
constexpr std::chrono::seconds kAcceptRetry{1};

uint32_t AnnouncedLength(const std::vector<uint8_t>& in)
{
    if (in.size() < CSProto::kHeadPkgLenOffset + 2)
        return 0;
    return uint32_t(in[CSProto::kHeadPkgLenOffset]) << 8 | in[CSProto::kHeadPkgLenOffset + 1];
}

// A packet (or a length too short for one, which cutting refuses) is there.
bool HasWholePacket(const std::vector<uint8_t>& in)
{
    return in.size() >= CSProto::kHeadPkgLenOffset + 2 && AnnouncedLength(in) <= in.size();
}

} // namespace

const char* GsServerLoop::DropText(Drop why)
{
    switch (why) {
    case Drop::ConnectionCap: return "refused: the connection cap is reached";
    case Drop::DescriptorLimit: return "refused: the process has no file descriptor left";
    case Drop::Displaced: return "closed to make way for a new connection: it had sent nothing";
    case Drop::UncutBytes: return "a packet outgrew the bound on bytes read before it is whole";
    case Drop::UnsentBytes: return "its write queue passed its bound: the peer does not read";
    case Drop::LoginTimeout: return "no login within the login time-out";
    case Drop::IdleTimeout: return "no packet within the idle time-out";
    }
    return "closed";
}

GsServerLoop::GsServerLoop(Handler& handler) : GsServerLoop(handler, Limits()) {}

GsServerLoop::GsServerLoop(Handler& handler, Limits limits) : m_handler(handler), m_limits(limits) {}

GsServerLoop::~GsServerLoop()
{
    Stop();
}

bool GsServerLoop::Listen(uint16_t port, std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_listenFd >= 0)
        return true;
    auto fail = [&](const char* step) {
        int err = errno;
        if (error)
            *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + step + ": " + std::strerror(err);
        CloseFds();
        return false;
    };
    m_listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return fail("socket");
    int one = 1;
    setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof(addr);
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
        return fail("bind");
    if (listen(m_listenFd, SOMAXCONN) != 0)
        return fail("listen");
    if (getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return fail("getsockname");
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    m_newcomersFd = epoll_create1(EPOLL_CLOEXEC);
    if (m_epollFd < 0 || m_newcomersFd < 0)
        return fail("epoll");
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        return fail("eventfd");
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeTag;
    epoll_event accept{};
    accept.events = EPOLLIN;
    accept.data.u64 = kListenTag;
    epoll_event newcomers{};
    newcomers.events = EPOLLIN;
    newcomers.data.u64 = kNewcomersTag;
    if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wake) != 0 ||
        epoll_ctl(m_newcomersFd, EPOLL_CTL_ADD, m_listenFd, &accept) != 0 ||
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_newcomersFd, &newcomers) != 0)
        return fail("epoll_ctl");
    // Without it the server still works; it only cannot shed clients at
    // the descriptor limit and pauses accepting instead.
    m_reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_port = ntohs(addr.sin_port);
    return true;
}

bool GsServerLoop::Start(uint16_t port, std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_running)
        return true;
    if (!Listen(port, error))
        return false;
    m_nextId = 0;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void GsServerLoop::Stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_running = false;
        Wake();
    }
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_loopThread = std::thread::id();
    m_acceptPaused = false;
    for (int id : Connections())
        CloseClient(*m_clients[id]);
    Reap();
    m_clients.clear();
    m_silent.clear();
    m_work.clear();
    m_flush.clear();
    m_timers = decltype(m_timers)();
    CloseFds();
}

void GsServerLoop::CloseFds()
{
    for (int* fd : {&m_listenFd, &m_epollFd, &m_newcomersFd, &m_wakeFd, &m_reserveFd}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

bool GsServerLoop::IsRunning() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_running;
}

bool GsServerLoop::Send(int connection, std::vector<uint8_t> bytes, Clock::time_point notBefore,
                        bool startIdleClock)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Client* client = Find(connection);
    if (!client)
        return false;
    if (startIdleClock)
        StartIdleClock(connection);
    if (m_limits.maxUnsentBytes != 0 && client->unsent + bytes.size() > m_limits.maxUnsentBytes) {
        DropClient(*client, Drop::UnsentBytes);
        Wake();
        return false;
    }
    client->unsent += bytes.size();
    // Replies due at once join the last queued ones: a client's pipelined
    // requests cost one write, not one per reply.
    Chunk* last = client->out.empty() ? nullptr : &client->out.back();
    if (last && notBefore == Clock::time_point() && last->notBefore == Clock::time_point() &&
        last->bytes.size() + bytes.size() <= kJoinedChunk)
        last->bytes.insert(last->bytes.end(), bytes.begin(), bytes.end());
    else
        client->out.push_back(Chunk{std::move(bytes), 0, notBefore});
    // Written by the loop's thread once its turn is over, together with the
    // turn's other replies: another thread holds the lock for no system
    // call of the socket's, so a thread preempted while it holds the lock
    // stalls no logged-in player's answer.
    if (!client->queuedForFlush) {
        client->queuedForFlush = true;
        m_flush.push_back(connection);
        Wake();
    }
    return true;
}

bool GsServerLoop::Close(int connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Removed by the loop: a handler may be running on this client now.
    Client* client = Find(connection);
    if (!client)
        return false;
    CloseClient(*client);
    Wake();
    return true;
}

void GsServerLoop::CloseAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& entry : m_clients)
        CloseClient(*entry.second);
    Wake();
}

std::vector<int> GsServerLoop::Connections() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<int> ids;
    ids.reserve(m_open);
    for (auto& entry : m_clients)
        if (!entry.second->closing)
            ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool GsServerLoop::PeerOpen(int connection, sockaddr_in* local, sockaddr_in* remote) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const Client* client = Find(connection);
    if (!client || client->peerClosed)
        return false;
    // The client's close reaches our socket at once over loopback: it is
    // then no longer connected, whether or not the loop has read its end.
    tcp_info info{};
    socklen_t size = sizeof(info);
    if (getsockopt(client->fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_state != TCP_ESTABLISHED)
        return false;
    if (local) {
        size = sizeof(*local);
        if (getsockname(client->fd, reinterpret_cast<sockaddr*>(local), &size) != 0 || size != sizeof(*local))
            return false;
    }
    if (remote) {
        size = sizeof(*remote);
        if (getpeername(client->fd, reinterpret_cast<sockaddr*>(remote), &size) != 0 || size != sizeof(*remote))
            return false;
    }
    return true;
}

void GsServerLoop::StartIdleClock(int connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Client* client = Find(connection);
    if (!client || client->idleClock)
        return;
    auto now = Clock::now();
    client->idleClock = true;
    // From now on its packets are served ahead of the newcomers' (where
    // the kernel cannot move it, it stays with them).
    epoll_event event{};
    event.events = client->events;
    event.data.u64 = uint64_t(client->id);
    client->loggedInSet = client->fd >= 0 && epoll_ctl(m_epollFd, EPOLL_CTL_ADD, client->fd, &event) == 0;
    if (client->loggedInSet)
        epoll_ctl(m_newcomersFd, EPOLL_CTL_DEL, client->fd, nullptr);
    // The login's answer may have waited for the store: that wait is not
    // the client's idleness.
    client->lastPacket = std::max(client->lastPacket, now);
    if (Schedule(*client, now))
        Wake();
}

void GsServerLoop::PauseReading(int connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Client* client = Find(connection);
    if (!client || client->paused)
        return;
    client->paused = true;
    Watch(*client);
}

void GsServerLoop::ResumeReading(int connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Client* client = Find(connection);
    if (!client || !client->paused)
        return;
    client->paused = false;
    Watch(*client);
    // Packets already read wait in its buffer: epoll will not report them.
    if (!client->queuedForWork && (HasWholePacket(client->in) || client->peerClosed)) {
        client->queuedForWork = true;
        m_work.push_back(connection);
    }
    Wake();
}

GsServerLoop::Client* GsServerLoop::Find(int connection) const
{
    auto it = m_clients.find(connection);
    return it != m_clients.end() && !it->second->closing ? it->second.get() : nullptr;
}

bool GsServerLoop::OnLoopThread() const
{
    return std::this_thread::get_id() == m_loopThread;
}

void GsServerLoop::Wake()
{
    // The loop's own thread looks at its lists before it sleeps again.
    if (OnLoopThread() || m_wakeFd < 0)
        return;
    uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof(one));
}

void GsServerLoop::Run()
{
    std::vector<epoll_event> events(kEventsPerWait);
    std::vector<int> work;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_loopThread = std::this_thread::get_id();
    }
    for (uint64_t turn = 1;; ++turn) {
        int timeout = -1;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (!m_running)
                return;
            if (!m_work.empty()) {
                timeout = 0;
            } else if (!m_timers.empty()) {
                auto wait = m_timers.top().first - Clock::now();
                auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
                timeout = int(std::clamp<decltype(ms)>(ms, 0, INT_MAX));
            }
        }
        // The logged-in connections, the wake-up and, as one descriptor,
        // whether any newcomer is ready.
        int ready = epoll_wait(m_epollFd, events.data(), int(events.size()), timeout);

        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_running)
            return;
        auto now = Clock::now();
        work.swap(m_work);
        for (int id : work)
            if (Client* client = Find(id))
                client->queuedForWork = false;
        bool newcomers = false;
        for (int i = 0; i < ready; ++i) {
            const uint64_t tag = events[size_t(i)].data.u64;
            if (tag == kWakeTag) {
                uint64_t count = 0;
                (void)!read(m_wakeFd, &count, sizeof(count));
            } else if (tag == kNewcomersTag) {
                newcomers = true;
            } else {
                OnReady(events[size_t(i)], turn, now);
            }
        }
        for (int id : work) {
            Client* client = Find(id);
            if (!client || client->turn == turn)
                continue;
            client->turn = turn;
            if (client->paused)
                Flush(*client, now);
            else
                Serve(*client, now);
        }
        work.clear();
        // Replies queued outside a client's turn (timers, other handlers).
        for (size_t i = 0; i < m_flush.size(); ++i)
            if (Client* client = Find(m_flush[i]))
                Flush(*client, now);
        m_flush.clear();
        FireTimers(now, Clock::now() + kBurstShare);
        // Last, within their share: a burst of them waits for the next
        // turns, not the logged-in players' answers.
        if (newcomers)
            ServeNewcomers(events, turn, now, Clock::now() + kBurstShare);
        Reap();
    }
}

void GsServerLoop::ServeNewcomers(std::vector<epoll_event>& events, uint64_t turn, Clock::time_point now,
                                  Clock::time_point until)
{
    // Those not served stay ready for the next turn.
    const int ready = epoll_wait(m_newcomersFd, events.data(), int(events.size()), 0);
    for (int i = 0; i < ready && (i == 0 || Clock::now() < until); ++i) {
        if (events[size_t(i)].data.u64 == kListenTag)
            AcceptAll(now, until);
        else
            OnReady(events[size_t(i)], turn, now);
    }
}

void GsServerLoop::OnReady(const epoll_event& event, uint64_t turn, Clock::time_point now)
{
    Client* client = Find(int(event.data.u64));
    if (!client)
        return;
    const uint32_t what = event.events;
    if ((what & EPOLLOUT) && !WriteClient(*client, now)) {
        CloseClient(*client);
        return;
    }
    if (!(what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        return;
    if (client->paused) {
        // Nothing is read while paused; a peer that is gone altogether
        // would otherwise be reported on every wake-up.
        if (what & (EPOLLHUP | EPOLLERR))
            CloseClient(*client);
        return;
    }
    client->turn = turn;
    Serve(*client, now);
}

void GsServerLoop::AcceptAll(Clock::time_point now, Clock::time_point until)
{
    for (int accepted = 0; !m_acceptPaused && accepted < kAcceptsPerTurn && (accepted == 0 || Clock::now() < until);) {
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors, a silent connection gives its own up.
            const bool outOfDescriptors = errno == EMFILE || errno == ENFILE;
            if (outOfDescriptors && DisplaceSilent())
                continue;
            // Accept takes a descriptor before it looks at the backlog: out
            // of descriptors it fails even when nobody waits.
            Shed shed = outOfDescriptors ? ShedOneConnection() : Shed::Failed;
            if (shed == Shed::One) {
                ++accepted;
                continue;
            }
            if (shed == Shed::Failed) {
                // No reserve, or out of memory: the listener would stay
                // readable, so it rests instead of spinning.
                PauseAccepting(now);
            }
            return;
        }
        ++accepted;
        if (m_limits.maxConnections != 0 && m_open >= m_limits.maxConnections && !DisplaceSilent()) {
            close(fd);
            m_handler.OnDrop(0, Drop::ConnectionCap);
            continue;
        }
        // Requests and replies are small and each waits for the other.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->id = ++m_nextId;
        client->acceptedAt = client->lastPacket = now;
        client->events = EPOLLIN | EPOLLRDHUP;
        epoll_event event{};
        event.events = client->events;
        event.data.u64 = uint64_t(client->id);
        if (epoll_ctl(m_newcomersFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        int id = client->id;
        Client& added = *client;
        m_clients.emplace(id, std::move(client));
        ++m_open;
        // The ids of connections closed or spoken since are dropped from the
        // front as they reach it: the list stays within the connections
        // accepted in a login time-out or so.
        while (!m_silent.empty()) {
            const Client* oldest = Find(m_silent.front());
            if (oldest && oldest->silent)
                break;
            m_silent.pop_front();
        }
        m_silent.push_back(id);
        Schedule(added, now);
        m_handler.OnAccept(id);
    }
}

bool GsServerLoop::DisplaceSilent()
{
    while (!m_silent.empty()) {
        Client* oldest = Find(m_silent.front());
        m_silent.pop_front();
        if (oldest && oldest->silent) {
            DropClient(*oldest, Drop::Displaced);
            return true;
        }
    }
    return false;
}

GsServerLoop::Shed GsServerLoop::ShedOneConnection()
{
    if (m_reserveFd < 0)
        return Shed::Failed;
    close(m_reserveFd);
    m_reserveFd = -1;
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    int err = errno;
    if (fd >= 0) {
        close(fd);
        m_handler.OnDrop(0, Drop::DescriptorLimit);
    }
    m_reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        return Shed::One;
    return err == EAGAIN || err == EWOULDBLOCK ? Shed::None : Shed::Failed;
}

void GsServerLoop::PauseAccepting(Clock::time_point now)
{
    if (m_acceptPaused)
        return;
    m_acceptPaused = true;
    epoll_event event{};
    event.data.u64 = kListenTag;
    epoll_ctl(m_newcomersFd, EPOLL_CTL_MOD, m_listenFd, &event);
    m_timers.push(Timer{now + kAcceptRetry, kListenerTimer});
}

void GsServerLoop::ResumeAccepting()
{
    if (!m_acceptPaused)
        return;
    m_acceptPaused = false;
    if (m_reserveFd < 0)
        m_reserveFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenTag;
    epoll_ctl(m_newcomersFd, EPOLL_CTL_MOD, m_listenFd, &event);
}

void GsServerLoop::Serve(Client& client, Clock::time_point now)
{
    // Read only when no whole packet waits from the last turn: the buffer
    // stays within one read of the bound.
    if (!client.peerClosed && !HasWholePacket(client.in)) {
        for (;;) {
            ssize_t n = recv(client.fd, m_readBuf, sizeof(m_readBuf), MSG_DONTWAIT);
            if (n > 0)
                client.in.insert(client.in.end(), m_readBuf, m_readBuf + n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                client.peerClosed = true;
            break;
        }
    }
    // What arrived before the peer closed is still handled: a client may
    // send its last request and hang up at once.
    // A client that leaves its replies unread gets one packet a turn: its
    // requests only grow its queue toward the bound.
    size_t budget = client.peerClosed ? SIZE_MAX : client.blocked ? 1 : kPacketsPerTurn;
    if (!CutPackets(client, budget, now))
        return;
    if (client.paused) {
        Flush(client, now);
        return;
    }
    if (HasWholePacket(client.in)) {
        if (!client.queuedForWork) {
            client.queuedForWork = true;
            m_work.push_back(client.id);
        }
        Flush(client, now);
    } else if (client.peerClosed) {
        // Its replies are offered once; a peer that only stopped writing
        // may still read them.
        Flush(client, now);
        CloseClient(client);
    } else if (m_limits.maxUncutBytes != 0 &&
               (client.in.size() > m_limits.maxUncutBytes || AnnouncedLength(client.in) > m_limits.maxUncutBytes)) {
        DropClient(client, Drop::UncutBytes);
    } else {
        Flush(client, now);
    }
}

void GsServerLoop::Flush(Client& client, Clock::time_point now)
{
    if (!client.queuedForFlush || client.closing)
        return;
    // More of its packets wait and it is served again at once: its replies
    // go out together after a later turn, not a system call per turn.
    if (client.queuedForWork && !client.blocked && client.unsent < kFlushBatch)
        return;
    client.queuedForFlush = false;
    // A socket that took less than offered says when it takes more.
    if (client.blocked)
        return;
    if (!WriteClient(client, now))
        CloseClient(client);
    else
        Schedule(client, now);
}

bool GsServerLoop::CutPackets(Client& client, size_t budget, Clock::time_point now)
{
    size_t offset = 0;
    for (size_t handed = 0; handed < budget && !client.closing && !client.paused; ++handed) {
        uint32_t length = 0;
        int rc = CSProto::GsHead::SplitPacket(client.in.data() + offset, uint32_t(client.in.size() - offset), length);
        if (rc != 0) {
            m_handler.OnStreamError(client.id, rc);
            CloseClient(client);
            return false;
        }
        if (length == 0)
            break;
        client.lastPacket = now;
        client.silent = false;
        if (!m_handler.OnPacket(client.id, client.in.data() + offset, length)) {
            CloseClient(client);
            return false;
        }
        offset += length;
    }
    if (client.closing)
        return false;
    client.in.erase(client.in.begin(), client.in.begin() + long(offset));
    return true;
}

bool GsServerLoop::WriteClient(Client& client, Clock::time_point now)
{
    bool blocked = false;
    while (!client.out.empty() && client.out.front().notBefore <= now) {
        iovec parts[kChunksPerWrite];
        size_t count = 0;
        for (auto it = client.out.begin(); it != client.out.end() && count < kChunksPerWrite && it->notBefore <= now;
             ++it)
            parts[count++] = iovec{it->bytes.data() + it->offset, it->bytes.size() - it->offset};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        ssize_t n = sendmsg(client.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            blocked = true;
            break;
        }
        size_t written = size_t(n);
        client.unsent -= written;
        while (written > 0) {
            Chunk& chunk = client.out.front();
            size_t take = std::min(written, chunk.bytes.size() - chunk.offset);
            chunk.offset += take;
            written -= take;
            if (chunk.offset == chunk.bytes.size())
                client.out.pop_front();
        }
    }
    if (client.blocked != blocked) {
        client.blocked = blocked;
        Watch(client);
    }
    return true;
}

void GsServerLoop::Watch(Client& client)
{
    uint32_t events = (client.paused ? 0u : uint32_t(EPOLLIN | EPOLLRDHUP)) | (client.blocked ? uint32_t(EPOLLOUT) : 0u);
    if (client.fd < 0 || events == client.events)
        return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = uint64_t(client.id);
    if (epoll_ctl(client.loggedInSet ? m_epollFd : m_newcomersFd, EPOLL_CTL_MOD, client.fd, &event) == 0)
        client.events = events;
}

bool GsServerLoop::Schedule(Client& client, Clock::time_point now)
{
    auto next = Clock::time_point::max();
    if (!client.idleClock && m_limits.loginTimeout.count() > 0)
        next = client.acceptedAt + m_limits.loginTimeout;
    if (client.idleClock && m_limits.idleTimeout.count() > 0)
        next = std::min(next, client.lastPacket + m_limits.idleTimeout);
    if (!client.out.empty() && client.out.front().notBefore > now)
        next = std::min(next, client.out.front().notBefore);
    // One entry at or before the earliest due time is enough: a later one is
    // pushed when it pops (deadlines only move later as packets arrive).
    if (next >= client.scheduled)
        return false;
    client.scheduled = next;
    m_timers.push(Timer{next, client.id});
    return true;
}

void GsServerLoop::FireTimers(Clock::time_point now, Clock::time_point until)
{
    // Those left due fire in the next turn, which waits for nothing.
    for (bool first = true; !m_timers.empty() && m_timers.top().first <= now && (first || Clock::now() < until);
         first = false) {
        Timer due = m_timers.top();
        m_timers.pop();
        if (due.second == kListenerTimer) {
            ResumeAccepting();
            continue;
        }
        Client* client = Find(due.second);
        if (!client)
            continue;
        if (due.first == client->scheduled)
            client->scheduled = Clock::time_point::max();
        // Paused, it is the server that does not read: no idleness of the client's.
        if (client->paused)
            client->lastPacket = now;
        if (!client->idleClock && m_limits.loginTimeout.count() > 0 &&
            now >= client->acceptedAt + m_limits.loginTimeout) {
            DropClient(*client, Drop::LoginTimeout);
            continue;
        }
        if (client->idleClock && m_limits.idleTimeout.count() > 0 &&
            now >= client->lastPacket + m_limits.idleTimeout) {
            DropClient(*client, Drop::IdleTimeout);
            continue;
        }
        if (!WriteClient(*client, now)) {
            CloseClient(*client);
            continue;
        }
        Schedule(*client, now);
    }
}

void GsServerLoop::DropClient(Client& client, Drop why)
{
    if (client.closing)
        return;
    m_handler.OnDrop(client.id, why);
    CloseClient(client);
}

void GsServerLoop::CloseClient(Client& client)
{
    if (client.closing)
        return;
    // Closing the descriptor also takes it out of the epoll set.
    if (client.fd >= 0)
        close(client.fd);
    client.fd = -1;
    client.closing = true;
    --m_open;
    m_dead.push_back(client.id);
}

void GsServerLoop::Reap()
{
    if (m_dead.empty())
        return;
    std::vector<int> dead;
    dead.swap(m_dead);
    for (int id : dead) {
        m_clients.erase(id);
        m_handler.OnClose(id);
    }
    // A descriptor is free again.
    ResumeAccepting();
}
