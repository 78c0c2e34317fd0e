/*
 * Plays the server's side of the game protocol, with faults and delays on request. m_loop moves
 * the bytes and calls OnAccept, OnPacket and OnClose; OnPacket records the request, lets a script
 * shape the reply, and passes it through BuildPacket and Enqueue back to the loop. Tests change
 * settings and wait on m_changed under the loop's own mutex. That mutex has to be recursive, as
 * EnqueueAll holds it while Enqueue locks it again.
 */
#include "FakeGameServer.h"

#include <cstdlib>
#include <cstring>

using namespace CSProto;
using Clock = std::chrono::steady_clock;

namespace {

// Big enough for any body of the catalogue at full capacity.
constexpr size_t kPacketCapacity = 1 << 18;
// A length below the header size for Corruption::ShortLength.
constexpr uint16_t kShortLength = 10;

} // namespace

FakeGameServer::FakeGameServer() : m_loop(*this), m_mutex(m_loop.Mutex())
{
    // A slow server for every test of the program: a wait that ends on a
    // pause instead of on the answer fails under it.
    const char* slow = std::getenv("LUMORA_SLOW_SERVER_MS");
    // atoi gives 0 for text that is no number, so an unset, zero or unreadable value leaves the
    // delay as it was.
    if (slow != nullptr && std::atoi(slow) > 0)
        m_delay = std::chrono::milliseconds(std::atoi(slow));
}

FakeGameServer::~FakeGameServer()
{
    Stop();
}

bool FakeGameServer::Start()
{
    if (!m_loop.Start())
        return false;
    m_port = m_loop.Port();
    return true;
}

void FakeGameServer::Stop()
{
    // Outside the lock: the loop's thread takes it for each round.
    m_loop.Stop();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_held.clear();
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
    // Request id 0, since a push answers no request; it goes to every connection open now.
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
    // The oldest request not yet taken wins. With two of command 182 recorded, two waits get them
    // in order and a third runs into its timeout.
    auto ready = [&] {
        for (size_t i = 0; i < m_requests.size(); ++i) {
            if (!m_taken[i] && m_requests[i].head.wCmd == cmd) {
                found = i;
                return true;
            }
        }
        return false;
    };
    // The condition is tested before waiting, so a timeout of 0 just takes what has already
    // arrived.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    // This only hides it from later waits; Requests() still lists it.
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
    // m_connections counts accepts and never goes down, so a client that connected, dropped and
    // came back makes 2.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_connections >= n; });
}

int FakeGameServer::OpenConnectionCount() const
{
    return int(m_loop.Connections().size());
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

void FakeGameServer::CloseOnRequest(uint16_t cmd, bool close)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (close)
        m_closeOn[cmd] = true;
    else
        m_closeOn.erase(cmd);
}

void FakeGameServer::CloseConnections()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_loop.CloseAll();
    m_held.clear();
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
    // Packets already held would otherwise wait for a group that no longer fills.
    if (packets <= 1) {
        for (int connection : m_loop.Connections())
            FlushHeld(connection);
    }
}

void FakeGameServer::CorruptNextReply(Corruption corruption)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_nextCorruption = corruption;
}

// Packs into a large buffer, cuts it to the size used, then writes version and length by hand, as
// the length is known only then. When packing fails the size is 0 and the result is an empty
// packet.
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
        // A new writer over the same buffer, so a second build overwrites the first from the
        // start.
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
    // When the body offers no place for the bad string, applied stays false and the packet is
    // built again with the fault in the head. OverCapacityCount has no such second try.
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
    // High byte first: 300 is written as 1 and 44. The corrupt lengths change only this field, not
    // the number of bytes sent.
    out[kHeadPkgLenOffset] = uint8_t(total >> 8);
    out[kHeadPkgLenOffset + 1] = uint8_t(total);
    return out;
}

void FakeGameServer::OnAccept(int connection)
{
    (void)connection;
    ++m_connections;
    m_changed.notify_all();
}

void FakeGameServer::OnStreamError(int, int)
{
    ++m_protocolErrors;
}

void FakeGameServer::OnClose(int connection)
{
    m_held.erase(connection);
    m_changed.notify_all();
}

bool FakeGameServer::OnPacket(int connection, const uint8_t* data, uint32_t size)
{
    Request request;
    request.bytes.assign(data, data + size);
    request.connection = connection;
    request.body = std::make_shared<GsBody>();
    uint32_t used = 0;
    // The body starts where the head ended, used bytes in. A request that fails to decode keeps
    // its error code and is recorded all the same, but gets no reply.
    request.decodeResult = request.head.unpack(data, size, &used, 0);
    if (request.decodeResult == 0) {
        request.body->construct(request.head.wCmd);
        request.decodeResult = request.body->unpack(request.head.wCmd, data + used, size - used, nullptr, 0);
    }
    m_requests.push_back(request);
    // m_taken runs parallel to m_requests, so both must grow together.
    m_taken.push_back(false);
    m_changed.notify_all();

    uint16_t cmd = request.head.wCmd;
    // The request is recorded before this, so a test can still wait for the one that ends its
    // connection.
    if (m_closeOn.count(cmd))
        return false;
    if (request.decodeResult != 0)
        return true;
    auto script = m_scripts.find(cmd);
    if (script == m_scripts.end() && !m_autoReply)
        return true;

    Reply reply;
    // A reply's command is the request's plus one: 100 is answered by 101. The body is constructed
    // for it before the script runs, so a script that picks another command has to make the body
    // fit.
    reply.cmd = uint16_t(cmd + 1);
    reply.requestId = request.head.dwRequestID;
    reply.openId = request.head.szOpenID;
    reply.body = std::make_unique<GsBody>();
    reply.body->construct(reply.cmd);
    if (script != m_scripts.end())
        script->second(request, reply);
    if (!reply.send)
        return true;
    Corruption corruption = m_nextCorruption;
    // Cleared only when a reply goes out, so one the script held back does not use the fault up.
    m_nextCorruption = Corruption::None;
    Enqueue(connection, BuildPacket(reply.cmd, reply.requestId, reply.openId, *reply.body, corruption));
    return true;
}

void FakeGameServer::Enqueue(int connection, std::vector<uint8_t> packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_coalesce > 1) {
        // Holding comes before splitting: with m_coalesce 3, two packets wait and the third sends
        // them all joined, never in chunks.
        auto& held = m_held[connection];
        held.push_back(std::move(packet));
        if (held.size() >= m_coalesce)
            FlushHeld(connection);
        return;
    }
    auto notBefore = Clock::now() + m_delay;
    if (m_chunkBytes == 0 || packet.size() <= m_chunkBytes) {
        m_loop.Send(connection, std::move(packet), notBefore);
        return;
    }
    // With chunks of 10 and a 5 ms gap, 25 bytes go as 10, 10 and 5, due at the delay, 5 ms later
    // and 10 ms later.
    for (size_t start = 0; start < packet.size(); start += m_chunkBytes) {
        size_t end = std::min(packet.size(), start + m_chunkBytes);
        m_loop.Send(connection, std::vector<uint8_t>(packet.begin() + long(start), packet.begin() + long(end)),
                    notBefore);
        notBefore += m_chunkGap;
    }
}

void FakeGameServer::EnqueueAll(std::vector<uint8_t> packet)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Each connection gets its own copy; with none open nothing is sent.
    for (int connection : m_loop.Connections())
        Enqueue(connection, packet);
}

void FakeGameServer::FlushHeld(int connection)
{
    auto it = m_held.find(connection);
    if (it == m_held.end() || it->second.empty())
        return;
    std::vector<uint8_t> joined;
    for (auto& packet : it->second)
        joined.insert(joined.end(), packet.begin(), packet.end());
    it->second.clear();
    // The delay counts from this flush, not from when the packets were held.
    m_loop.Send(connection, std::move(joined), Clock::now() + m_delay);
}
