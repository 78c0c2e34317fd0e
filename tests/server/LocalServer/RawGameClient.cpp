/*
 * Talks to a game server over loopback TCP, one raw packet at a time. The free functions fill
 * request bodies, Send turns a body into packet bytes and writes them, and Read takes back one
 * length-prefixed packet. Call joins the two, and the login, enter and play steps are built on it.
 * They share one socket, so Connect has to succeed first. Call returns the next packet to arrive
 * without comparing ids, so replies left unread would be taken for later answers.
 */
#include "RawGameClient.h"

#include "FakeGameServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace CSProto;

std::unique_ptr<GsBody> NewBody(uint16_t cmd)
{
    auto body = std::make_unique<GsBody>();
    body->construct(cmd);
    return body;
}

GoldCostEvent HeartsSpent(uint16_t count, uint8_t mode)
{
    GoldCostEvent event{};
    event.wCostType = 0;
    event.wValue = count;
    event.bValue1 = mode; // the category: 1 for the endless mode
    return event;
}

// The item travels in dwTime despite that field's name; cost type 1 sets the event apart from the
// type 0 used for hearts.
GoldCostEvent ItemBought(uint32_t item)
{
    GoldCostEvent event{};
    event.wCostType = 1;
    event.bValue2 = 1;
    event.dwTime = item;
    return event;
}

std::unique_ptr<GsBody> SpendOrder(std::initializer_list<GoldCostEvent> events, uint64_t orderId)
{
    auto body = NewBody(130);
    GoldCostOrder& order = body->stGoldCostOrder;
    // bCount is both write index and final count, so it must start at zero, and the list must fit
    // in astEvent.
    for (const GoldCostEvent& event : events)
        order.astEvent[order.bCount++] = event;
    order.ullTime = orderId;
    return body;
}

std::unique_ptr<GsBody> ResultOf(uint8_t mode, uint32_t score, uint16_t combo, uint8_t stages)
{
    auto body = NewBody(124);
    body->stSeasonScoreReq.bMode = mode;
    body->stSeasonScoreReq.dwValue4 = score;
    body->stSeasonScoreReq.wValue2 = combo;
    // Only mode 0 carries stages, written to both counts; for other modes the argument is ignored.
    if (mode == 0) {
        body->stSeasonScoreReq.stSpecialData.stQuick.bCount = stages;
        body->stSeasonScoreReq.stSpecialData.stQuick.stMapData.bCount = stages;
    }
    return body;
}

RawGameClient::~RawGameClient()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool RawGameClient::Connect(uint16_t port, int receiveBuffer)
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Set before connecting because TCP settles window scaling in the handshake. Zero or less
    // keeps the system default.
    if (receiveBuffer > 0)
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    int one = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // On failure the descriptor stays in m_fd and the destructor closes it.
    return connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}

bool RawGameClient::SendBytes(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

uint32_t RawGameClient::Send(uint16_t cmd, const GsBody* body)
{
    // Owns the default body until the packet is built, since body may point into it.
    std::unique_ptr<GsBody> zero;
    if (!body) {
        zero = NewBody(cmd);
        body = zero.get();
    }
    uint32_t id = m_nextId++;
    SendBytes(FakeGameServer::BuildPacket(cmd, id, openId, *body));
    return id;
}

bool RawGameClient::ReadExactly(uint8_t* out, size_t size, int timeoutMs)
{
    // One deadline covers the whole read, so a peer trickling bytes cannot extend it.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t got = 0;
    while (got < size) {
        int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd fd{m_fd, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) <= 0)
            return false;
        ssize_t n = recv(m_fd, out + got, size - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

std::unique_ptr<GsPack> RawGameClient::Read(int timeoutMs)
{
    std::vector<uint8_t> bytes(kHeadPkgLenOffset + 2);
    if (!ReadExactly(bytes.data(), bytes.size(), timeoutMs))
        return nullptr;
    // The length is big-endian and counts the whole packet, including the bytes already read: 0x01
    // 0x2C means 300.
    uint32_t total = uint32_t(bytes[kHeadPkgLenOffset]) << 8 | bytes[kHeadPkgLenOffset + 1];
    // A smaller total would make total - have wrap around to a huge size.
    if (total < bytes.size())
        return nullptr;
    size_t have = bytes.size();
    bytes.resize(total);
    // This read gets a fresh timeout, so one call can wait up to about twice timeoutMs.
    if (!ReadExactly(bytes.data() + have, total - have, timeoutMs))
        return nullptr;
    auto pack = std::make_unique<GsPack>();
    if (pack->unpack(bytes.data(), total, 0) != 0)
        return nullptr;
    return pack;
}

std::unique_ptr<GsPack> RawGameClient::Call(uint16_t cmd, const GsBody* body)
{
    Send(cmd, body);
    return Read();
}

bool RawGameClient::WaitClosed(int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t scratch[512];
    for (;;) {
        int left =
            int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        pollfd fd{m_fd, POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, left) <= 0)
            return false;
        ssize_t n = recv(m_fd, scratch, sizeof(scratch), 0);
        // Pending data is discarded until the stream ends. A reset also counts as closed, while a
        // timeout returns false.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return true;
    }
}

// Ends both directions but keeps the descriptor, which the destructor still closes.
void RawGameClient::Shutdown()
{
    if (m_fd >= 0)
        shutdown(m_fd, SHUT_RDWR);
}

std::unique_ptr<GsPack> RawGameClient::Login(const std::string& token)
{
    auto body = NewBody(120);
    GSOpenToken& entry = body->stAccountLoginReq.stOpenAuth.stToken1;
    // A token longer than the array is cut, and iTokenLen records the copied length.
    std::memcpy(entry.abToken, token.data(), std::min(token.size(), sizeof(entry.abToken)));
    entry.iTokenLen = int32_t(std::min(token.size(), sizeof(entry.abToken)));
    return Call(120, body.get());
}

std::unique_ptr<GsPack> RawGameClient::EnterGame()
{
    auto body = NewBody(100);
    body->stEnterGameReq.value = 2;
    return Call(100, body.get());
}

// Pays one heart, starts the game, then reports the result. A failed payment or start gives null
// before the next request is sent; the last reply is returned unchecked.
std::unique_ptr<GsPack> RawGameClient::PlayGame(uint8_t mode, uint32_t score, uint16_t combo, uint8_t stages)
{
    auto spent = Call(130, SpendOrder({HeartsSpent(1, mode)}, m_nextOrder++).get());
    if (!spent || spent->stHead.wCmd != 131 || spent->stBody.stCostGoldOrderRes.nResult != 0)
        return nullptr;
    auto started = Call(216);
    if (!started || started->stHead.wCmd != 217 || started->stBody.stStartGameRes.value != 0)
        return nullptr;
    return Call(124, ResultOf(mode, score, combo, stages).get());
}
