#pragma once

#include "GsPack.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// A blocking client of the game protocol for the local server's tests:
// writes packets as given and reads whole replies.
class RawGameClient
{
public:
    RawGameClient() = default;
    ~RawGameClient();
    RawGameClient(const RawGameClient&) = delete;
    RawGameClient& operator=(const RawGameClient&) = delete;

    // receiveBuffer > 0 sets the socket's receive buffer first, so that a
    // client that stops reading fills the server's queue sooner.
    bool Connect(uint16_t port, int receiveBuffer = 0);
    bool SendBytes(const std::vector<uint8_t>& bytes);
    // Sends cmd with body (constructed for cmd when null); returns the request id.
    uint32_t Send(uint16_t cmd, const CSProto::GsBody* body = nullptr);
    // The next whole packet, decoded; null on time-out, close or a packet
    // that does not decode.
    std::unique_ptr<CSProto::GsPack> Read(int timeoutMs = 5000);
    // Sends and reads the answer.
    std::unique_ptr<CSProto::GsPack> Call(uint16_t cmd, const CSProto::GsBody* body = nullptr);
    // True once the server has closed the connection (within the time-out).
    bool WaitClosed(int timeoutMs = 5000);
    // Shuts both directions: a send blocked on another thread returns.
    void Shutdown();
    // The connection's descriptor (-1 before Connect).
    int Fd() const { return m_fd; }

    // 120 with this access token, then (when asked) 100; the 121 reply.
    std::unique_ptr<CSProto::GsPack> Login(const std::string& token);
    std::unique_ptr<CSProto::GsPack> EnterGame();
    // A whole game as the client plays it: one heart spent in the game's
    // mode (0 quick, 1 endless), 216, then the result; the 125 reply (null
    // when the spend or the start was not answered with success).
    // A quick game lists the stages it reached.
    std::unique_ptr<CSProto::GsPack> PlayGame(uint8_t mode, uint32_t score, uint16_t combo = 0, uint8_t stages = 0);

    std::string openId = "P1";

private:
    bool ReadExactly(uint8_t* out, size_t size, int timeoutMs);

    int m_fd = -1;
    uint32_t m_nextId = 1;
    uint64_t m_nextOrder = 1;
};

// A body for cmd, zeroed.
std::unique_ptr<CSProto::GsBody> NewBody(uint16_t cmd);

// Spend events and orders (130) as the client's player data builds them.
CSProto::GoldCostEvent HeartsSpent(uint16_t count, uint8_t mode = 0);
CSProto::GoldCostEvent ItemBought(uint32_t item);
std::unique_ptr<CSProto::GsBody> SpendOrder(std::initializer_list<CSProto::GoldCostEvent> events, uint64_t orderId);
// A game result (124).
std::unique_ptr<CSProto::GsBody> ResultOf(uint8_t mode, uint32_t score, uint16_t combo = 0, uint8_t stages = 0);
