#pragma once

#include "GsPack.h"

#include <cstdint>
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

    bool Connect(uint16_t port);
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

    // 120 with this access token, then (when asked) 100; the 121 reply.
    std::unique_ptr<CSProto::GsPack> Login(const std::string& token);
    std::unique_ptr<CSProto::GsPack> EnterGame();

    std::string openId = "P1";

private:
    bool ReadExactly(uint8_t* out, size_t size, int timeoutMs);

    int m_fd = -1;
    uint32_t m_nextId = 1;
};

// A body for cmd, zeroed.
std::unique_ptr<CSProto::GsBody> NewBody(uint16_t cmd);
