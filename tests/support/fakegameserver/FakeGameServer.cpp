#include "FakeGameServer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace CSProto;
using Clock = std::chrono::steady_clock;

namespace {

// Big enough for any body of the catalogue at full capacity.
constexpr size_t kPacketCapacity = 1 << 18;
// A length below the header size for Corruption::ShortLength.
constexpr uint16_t kShortLength = 10;

} // namespace

FakeGameServer::FakeGameServer() = default;

FakeGameServer::~FakeGameServer()
{
    Stop();
}

bool FakeGameServer::Start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_running)
        return true;
    if (!m_listener.Open())
        return false;
    if (pipe2(m_wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_listener.Stop();
        return false;
    }
    m_port = m_listener.Port();
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    m_listener.StartAccepting([this](int fd) { AddClient(fd); }, true);
    return true;
}

void FakeGameServer::Stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_running && !m_thread.joinable())
            return;
        m_running = false;
        Wake();
    }
    // Outside the lock: the accept loop takes it for each new client.
    m_listener.Stop();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& client : m_clients)
        CloseClient(*client);
    m_clients.clear();
    m_held.clear();
    for (int& fd : m_wakeFds) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    m_changed.notify_all();
}

void FakeGameServer::SetScript(uint16_t cmd, Script script)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_scripts[cmd] = std::move(script);
}

void FakeGameServer::SetAutoReply(bool on)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_autoReply = on;
}

void FakeGameServer::Push(uint16_t cmd, const GsBody& body, const std::string& openId)
{
    EnqueueAll(BuildPacket(cmd, 0, openId, body));
}

void FakeGameServer::SendRaw(const std::vector<uint8_t>& bytes)
{
    EnqueueAll(bytes);
}

bool FakeGameServer::WaitForRequest(uint16_t cmd, Request* out, int timeoutMs)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    size_t found = 0;
    auto ready = [&] {
        for (size_t i = 0; i < m_requests.size(); ++i) {
            if (!m_taken[i] && m_requests[i].head.wCmd == cmd) {
                found = i;
                return true;
            }
        }
        return false;
    };
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    m_taken[found] = true;
    if (out)
        *out = m_requests[found];
    return true;
}

std::vector<FakeGameServer::Request> FakeGameServer::Requests() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_requests;
}

int FakeGameServer::ConnectionCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connections;
}

bool FakeGameServer::WaitForConnections(int n, int timeoutMs)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_connections >= n; });
}

int FakeGameServer::OpenConnectionCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int open = 0;
    for (auto& client : m_clients)
        open += client->closing ? 0 : 1;
    return open;
}

int FakeGameServer::ProtocolErrors() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_protocolErrors;
}

void FakeGameServer::SetReplyDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_delay = delay;
}

void FakeGameServer::CloseOnRequest(uint16_t cmd)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_closeOn[cmd] = true;
}

void FakeGameServer::CloseConnections()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The clients are dropped by the server's loop: a script may be running
    // on one of them right now.
    for (auto& client : m_clients)
        CloseClient(*client);
    m_held.clear();
    Wake();
}

void FakeGameServer::SetSplitWrites(size_t chunkBytes, std::chrono::milliseconds gap)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_chunkBytes = chunkBytes;
    m_chunkGap = gap;
}

void FakeGameServer::SetCoalesce(size_t packets)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_coalesce = packets;
    if (packets <= 1) {
        for (auto& client : m_clients)
            FlushHeld(*client);
        Wake();
    }
}

void FakeGameServer::CorruptNextReply(Corruption corruption)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_nextCorruption = corruption;
}

std::vector<uint8_t> FakeGameServer::BuildPacket(uint16_t cmd, uint32_t requestId, const std::string& openId,
                                                 const GsBody& body, Corruption corruption)
{
    GsHead head;
    head.construct();
    head.wMagic = kGsMagic;
    head.wCmd = cmd;
    head.dwRequestID = requestId;
    std::strncpy(head.szOpenID, openId.c_str(), sizeof(head.szOpenID) - 1);

    std::vector<uint8_t> out(kPacketCapacity);
    GsBody& target = const_cast<GsBody&>(body);
    auto build = [&](bool headFault) {
        SkarnWriteBuf buf(out.data(), uint32_t(out.size()));
        int rc = 0;
        bool applied = false;
        if (headFault) {
            FaultPacker packer(buf, FaultPacker::Fault::BadString);
            rc = packer.run(head, 0);
            applied = packer.applied();
        } else {
            rc = head.pack(buf, 0);
        }
        if (rc == 0 && (corruption == Corruption::OverCapacityCount || corruption == Corruption::BadString) &&
            !headFault) {
            FaultPacker packer(buf, corruption == Corruption::BadString ? FaultPacker::Fault::BadString
                                                                        : FaultPacker::Fault::OverCapacityCount);
            rc = target.visit(cmd, packer, 0);
            applied = packer.applied();
        } else if (rc == 0) {
            rc = body.pack(cmd, buf, 0);
        }
        return std::make_pair(rc == 0 ? buf.position() : 0u, applied);
    };
    auto [size, applied] = build(false);
    if (corruption == Corruption::BadString && !applied)
        size = build(true).first;
    out.resize(size);
    if (out.size() < kMinHeadSize)
        return out;
    // A fake may send what no real peer should: the length is cut to 16 bits.
    uint16_t total = uint16_t(out.size());
    if (corruption == Corruption::ZeroLength)
        total = 0;
    else if (corruption == Corruption::ShortLength)
        total = kShortLength;
    out[kHeadVersionOffset] = 0;
    out[kHeadVersionOffset + 1] = uint8_t(kProtoVersion);
    out[kHeadPkgLenOffset] = uint8_t(total >> 8);
    out[kHeadPkgLenOffset + 1] = uint8_t(total);
    return out;
}

void FakeGameServer::Wake()
{
    if (m_wakeFds[1] >= 0) {
        char c = 1;
        (void)!write(m_wakeFds[1], &c, 1);
    }
}

void FakeGameServer::Run()
{
    std::vector<pollfd> fds;
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (!m_running)
                return;
            fds.clear();
            fds.push_back({m_wakeFds[0], POLLIN, 0});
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
        for (size_t i = 1; i < fds.size(); ++i) {
            Client* client = nullptr;
            for (auto& c : m_clients)
                if (c->fd == fds[i].fd && !c->closing)
                    client = c.get();
            if (!client)
                continue;
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadClient(*client)) {
                CloseClient(*client);
                continue;
            }
            if (!WriteClient(*client))
                CloseClient(*client);
        }
        size_t before = m_clients.size();
        for (size_t i = 0; i < m_clients.size();) {
            if (m_clients[i]->closing) {
                m_held.erase(m_clients[i]->id);
                m_clients.erase(m_clients.begin() + long(i));
            } else {
                ++i;
            }
        }
        if (m_clients.size() != before)
            m_changed.notify_all();
    }
}

void FakeGameServer::AddClient(int fd)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_running) {
        close(fd);
        return;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->id = ++m_connections;
    m_clients.push_back(std::move(client));
    m_changed.notify_all();
    // The serving loop polls the new socket from its next round.
    Wake();
}

bool FakeGameServer::ReadClient(Client& client)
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
    for (;;) {
        uint32_t length = 0;
        int rc = GsHead::SplitPacket(client.in.data() + offset, uint32_t(client.in.size() - offset), length);
        if (rc != 0) {
            ++m_protocolErrors;
            return false;
        }
        if (length == 0)
            break;
        if (!HandlePacket(client, client.in.data() + offset, length))
            return false;
        offset += length;
    }
    client.in.erase(client.in.begin(), client.in.begin() + long(offset));
    return open;
}

bool FakeGameServer::HandlePacket(Client& client, const uint8_t* data, uint32_t size)
{
    Request request;
    request.bytes.assign(data, data + size);
    request.connection = client.id;
    request.body = std::make_shared<GsBody>();
    uint32_t used = 0;
    request.decodeResult = request.head.unpack(data, size, &used, 0);
    if (request.decodeResult == 0) {
        request.body->construct(request.head.wCmd);
        request.decodeResult = request.body->unpack(request.head.wCmd, data + used, size - used, nullptr, 0);
    }
    m_requests.push_back(request);
    m_taken.push_back(false);
    m_changed.notify_all();

    uint16_t cmd = request.head.wCmd;
    if (m_closeOn.count(cmd))
        return false;
    if (request.decodeResult != 0)
        return true;
    auto script = m_scripts.find(cmd);
    if (script == m_scripts.end() && !m_autoReply)
        return true;

    Reply reply;
    reply.cmd = uint16_t(cmd + 1);
    reply.requestId = request.head.dwRequestID;
    reply.openId = request.head.szOpenID;
    reply.body = std::make_unique<GsBody>();
    reply.body->construct(reply.cmd);
    if (script != m_scripts.end())
        script->second(request, reply);
    if (!reply.send || client.closing)
        return true;
    Corruption corruption = m_nextCorruption;
    m_nextCorruption = Corruption::None;
    Enqueue(client, BuildPacket(reply.cmd, reply.requestId, reply.openId, *reply.body, corruption));
    return true;
}

bool FakeGameServer::WriteClient(Client& client)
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

void FakeGameServer::Enqueue(Client& client, std::vector<uint8_t> packet)
{
    if (m_coalesce > 1) {
        auto& held = m_held[client.id];
        held.push_back(std::move(packet));
        if (held.size() >= m_coalesce)
            FlushHeld(client);
        Wake();
        return;
    }
    auto notBefore = Clock::now() + m_delay;
    if (m_chunkBytes == 0 || packet.size() <= m_chunkBytes) {
        client.out.push_back(Chunk{std::move(packet), 0, notBefore});
    } else {
        for (size_t start = 0; start < packet.size(); start += m_chunkBytes) {
            size_t end = std::min(packet.size(), start + m_chunkBytes);
            client.out.push_back(
                Chunk{std::vector<uint8_t>(packet.begin() + long(start), packet.begin() + long(end)), 0, notBefore});
            notBefore += m_chunkGap;
        }
    }
    Wake();
}

void FakeGameServer::EnqueueAll(std::vector<uint8_t> packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto& client : m_clients)
        if (!client->closing)
            Enqueue(*client, packet);
}

void FakeGameServer::FlushHeld(Client& client)
{
    auto it = m_held.find(client.id);
    if (it == m_held.end() || it->second.empty())
        return;
    std::vector<uint8_t> joined;
    for (auto& packet : it->second)
        joined.insert(joined.end(), packet.begin(), packet.end());
    it->second.clear();
    client.out.push_back(Chunk{std::move(joined), 0, Clock::now() + m_delay});
}

void FakeGameServer::CloseClient(Client& client)
{
    if (client.fd >= 0)
        close(client.fd);
    client.fd = -1;
    client.closing = true;
}
