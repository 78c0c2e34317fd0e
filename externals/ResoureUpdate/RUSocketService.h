#pragma once

#include "NPSocketService.h"

#include <memory>

// The request layer of the resource-update server: one request packet out,
// one reply packet back, matched by the sequence id at offset 10. The server
// needs no login, so queued requests go out as soon as the connection
// stands. The body handed to SendCrsMsg is a whole request packet
// (client_cus_make_reqmsg); the command id is not used.
class RUSocketService : public NPSocketService
{
public:
    // The process-wide instance, made on first use.
    static RUSocketService* GetInstance();
    // The instance, or null when none was made.
    static RUSocketService* PeekInstance();
    // Closes and deletes the instance (shutdown, tests).
    static void DestroyInstance();

    RUSocketService() = default;
    ~RUSocketService() override = default;

protected:
    void DoAuth() override;
    int PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId, unsigned char* out,
                   int& length) override;
    // A packet is cut once CUS_MIN_PACKET bytes are there and its length
    // field says it is whole. A length below that minimum or above the
    // largest reply can never be a packet: the connection is dropped.
    bool CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength) override;
    // Replies (direction 1) go to their request; anything else is dropped.
    void HandlePacket(const unsigned char* data, unsigned int size) override;

private:
    static std::unique_ptr<RUSocketService> s_instance;
};
