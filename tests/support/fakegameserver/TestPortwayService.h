#pragma once

#include "CSReplySlot.h"
#include "NPPortwaySocketService.h"

#include <string>
#include <vector>

// A portway service for tests whose hooks use the game codec: requests are
// packed as CSProto packets, the stream is split by the total length at
// offset 6 (a length below the header is a protocol error), answers
// (sequence id not 0) go to HandleRequestResponse with their body as
// received, for the request's typed slot to decode, and notifications are
// decoded whole into the decode buffer for PostNotification. 120 and 100
// pass before the
// authentication, and the login (120) succeeds when the server answers it
// with result 0.
class TestPortwayService : public NPPortwaySocketService
{
public:
    TestPortwayService();

    void Update(float frameTime) override;

    // Connects to one host, as the game's network set-up does.
    void UseHost(const char* host, int port, int timeoutSeconds = 5);
    // Routes one whole packet as if it had been read from the socket.
    void RoutePacket(const unsigned char* data, unsigned int size) { HandlePacket(data, size); }

    // Observations.
    int updates = 0;
    std::vector<unsigned int> handled; // lengths of the packets handed to HandlePacket
    unsigned int loginSequenceId = 0;
    int loginFailures = 0;

    // A report of this packed length instead of the real one (0: the real one).
    int reportedLength = 0;
    // No packet is ever whole, as for a peer whose length field claims more
    // than it sends.
    bool neverSplit = false;

protected:
    void DoAuth() override;
    void OnPortwaySuccess() override;
    int PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId, unsigned char* out,
                   int& length) override;
    bool CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength) override;
    void HandlePacket(const unsigned char* data, unsigned int size) override;
    bool ShouldIgnoreCmd(unsigned int cmd) override;
    bool IsValidSequenceID(unsigned int sequenceId) override;
    int PackMsg(unsigned int cmd, unsigned int sequenceId, unsigned char* body, int bodySize, unsigned char* out,
                int& length) override;
    int UnPackMsg(unsigned int& cmd, unsigned int& sequenceId, const unsigned char* data, int size, unsigned char* out,
                  int& length) override;

private:
    void OnLoginReply(const CSProto::AccountLoginRes& reply, unsigned int sequenceId);
    void OnLoginFailed(int code, unsigned int sequenceId);
};
