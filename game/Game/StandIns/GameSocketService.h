#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "NPPortwaySocketService.h"

// Stand-in of the game-server socket service until it lands: the calls the
// data stores make, forwarded to a request-layer service attached from
// outside (the tests attach their codec-speaking service, logged in through
// the fake game server). Without an attached service GetInstance is null.
class GameSocketService
{
public:
    // Decodes one whole packet (header and body) and routes it like a
    // packet read from the socket.
    using PacketHandler = std::function<void(const unsigned char* data, unsigned int size)>;

    static GameSocketService* GetInstance() { return s_instance.get(); }
    // The service is not owned; it must outlive Detach.
    static void Attach(NPPortwaySocketService& service, PacketHandler handlePacket)
    {
        s_instance.reset(new GameSocketService(service, std::move(handlePacket)));
    }
    static void Detach() { s_instance.reset(); }

    unsigned int SendCrsMsg(unsigned int cmd, unsigned char* body, int bodySize,
                            std::unique_ptr<NPRequestSuccessSlot> success,
                            std::unique_ptr<NPRequestFailureSlot> failure)
    {
        return m_service.SendCrsMsg(cmd, body, bodySize, std::move(success), std::move(failure));
    }
    void RemoveRequest(void* owner) { m_service.RemoveRequest(owner); }
    void AddNotification(unsigned int cmd, std::unique_ptr<NPNotificationSlot> slot)
    {
        m_service.AddNotification(cmd, std::move(slot));
    }
    void RemoveNotification(void* owner, unsigned int cmd) { m_service.RemoveNotification(owner, cmd); }
    void HandlePacket(const unsigned char* data, unsigned int size)
    {
        if (m_handlePacket)
            m_handlePacket(data, size);
    }
    uint64_t GetTotalRecvBytes(int type) const { return m_service.GetRecvBytes(type); }
    uint64_t GetTotalSendBytes(int type) const { return m_service.GetSentBytes(type); }

private:
    GameSocketService(NPPortwaySocketService& service, PacketHandler handlePacket)
        : m_service(service), m_handlePacket(std::move(handlePacket))
    {}

    NPPortwaySocketService& m_service;
    PacketHandler m_handlePacket;
    static inline std::unique_ptr<GameSocketService> s_instance;
};
