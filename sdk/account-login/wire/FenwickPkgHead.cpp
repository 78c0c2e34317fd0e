#include "FenwickPkgHead.h"

#include "FenwickLog.h"
#include "FenwickWireInts.h"

FenwickPkgHead::FenwickPkgHead(uint16_t version, uint32_t pubNo, uint32_t clientType)
{
    m_client.wVersion = version;
    m_client.dwPubNo = pubNo;
    m_client.dwClientType = clientType;
    m_client.cExtVer = kExtVer;
}

bool FenwickPkgHead::resetHead()
{
    m_client.cCmdVer = 0;
    m_client.cRetryTimes = 0;
    m_client.dwInstanceID = 0;
    return true;
}

int32_t FenwickPkgHead::encode(std::vector<uint8_t>& buffer)
{
    const stClientPkgHead& h = m_client;
    FENWICK_LOG(3, "stClientPkgHead.wVersion = %u", unsigned(h.wVersion));
    PutWord(buffer, h.wVersion);
    FENWICK_LOG(3, "stClientPkgHead.wCommand = %u", unsigned(h.wCommand));
    PutWord(buffer, h.wCommand);
    FENWICK_LOG(3, "stClientPkgHead.wSeq_num = %u", unsigned(h.wSeq_num));
    PutWord(buffer, h.wSeq_num);
    FENWICK_LOG(3, "stClientPkgHead.dwUin = %u", unsigned(h.dwUin));
    PutDWord(buffer, h.dwUin);
    FENWICK_LOG(3, "stClientPkgHead.cExtVer = %u", unsigned(h.cExtVer));
    PutChar(buffer, h.cExtVer);
    FENWICK_LOG(3, "stClientPkgHead.cCmdVer = %u", unsigned(h.cCmdVer));
    PutChar(buffer, h.cCmdVer);
    FENWICK_LOG(3, "stClientPkgHead.cRetryTimes = %u", unsigned(h.cRetryTimes));
    PutChar(buffer, h.cRetryTimes);
    FENWICK_LOG(3, "stClientPkgHead.dwClientType = %u", unsigned(h.dwClientType));
    PutDWord(buffer, h.dwClientType);
    FENWICK_LOG(3, "stClientPkgHead.dwPubNo = %u", unsigned(h.dwPubNo));
    PutDWord(buffer, h.dwPubNo);
    FENWICK_LOG(3, "stClientPkgHead.dwInstanceID = %u", unsigned(h.dwInstanceID));
    PutDWord(buffer, h.dwInstanceID);
    return 0;
}

int32_t FenwickPkgHead::decode(const uint8_t** cursor, int32_t* left)
{
    stServerPkgHead& h = m_server;
    if (GetWord(cursor, left, &h.wVersion) != 0 || GetWord(cursor, left, &h.wCommand) != 0
        || GetWord(cursor, left, &h.wSeq_num) != 0 || GetDWord(cursor, left, &h.dwUin) != 0
        || GetWord(cursor, left, &h.wFlag) != 0 || GetChar(cursor, left, &h.cRetryTimes) != 0)
        return -1;
    return 0;
}
