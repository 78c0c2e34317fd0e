#pragma once

#include "FenwickProtocolBuff.h"

// The fixed client head of every request (25 bytes packed) and the server
// head of every reply (13 bytes packed). The engine and the transfer channel
// each own one head for their whole life; they set the command and the uin
// before each request.
struct stClientPkgHead
{
    uint16_t wVersion = 0;
    uint16_t wCommand = 0;
    uint16_t wSeq_num = 0;
    uint32_t dwUin = 0;
    uint8_t cExtVer = 0;
    uint8_t cCmdVer = 0;
    uint8_t cRetryTimes = 0;
    uint32_t dwClientType = 0;
    uint32_t dwPubNo = 0;
    uint32_t dwInstanceID = 0;
};

// Read from every reply; nothing in the SDK looks at its values.
struct stServerPkgHead
{
    uint16_t wVersion = 0;
    uint16_t wCommand = 0;
    uint16_t wSeq_num = 0;
    uint32_t dwUin = 0;
    uint16_t wFlag = 0;
    uint8_t cRetryTimes = 0;
};

class FenwickPkgHead : public FenwickProtocolBuff
{
public:
    static constexpr int32_t kClientHeadLength = 25;
    static constexpr int32_t kServerHeadLength = 13;
    static constexpr uint8_t kExtVer = 3;

    FenwickPkgHead(uint16_t version, uint32_t pubNo, uint32_t clientType);

    bool resetHead();

    // The 25 bytes of the client head; 0.
    int32_t encode(std::vector<uint8_t>& buffer) override;
    // The 13 bytes of the server head; -1 at the first field that does not fit.
    int32_t decode(const uint8_t** cursor, int32_t* left) override;

    void setPkgCmd(uint16_t command) { m_client.wCommand = command; }
    uint16_t pkgCmd() const { return m_client.wCommand; }
    void setPkgUin(uint32_t uin) { m_client.dwUin = uin; }
    uint32_t pkgUin() const { return m_client.dwUin; }

    const stClientPkgHead& clientHead() const { return m_client; }
    const stServerPkgHead& serverHead() const { return m_server; }

private:
    stClientPkgHead m_client;
    stServerPkgHead m_server;
};
