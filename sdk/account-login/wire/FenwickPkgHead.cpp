/*
 * Writes the client head of a request and reads the server head of a reply. The two live in
 * separate members, so decoding a reply leaves the values for the next request as they were.
 */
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
    // Version, client type, public number, command, sequence number and uin are left alone.
    m_client.cCmdVer = 0;
    m_client.cRetryTimes = 0;
    m_client.dwInstanceID = 0;
    return true;
}

namespace {

// Each field is logged as it is written (log level above 3).
template <typename T>
void PutField(std::vector<uint8_t>& buffer, const char* name, T value, void (*put)(std::vector<uint8_t>&, T))
{
    FenwickLog::Write(3, "%s(%d)stClientPkgHead.%s = %u", "encode", __LINE__, name, unsigned(value));
    // put takes the same T as the value, so a field's type must match its width on the wire.
    put(buffer, value);
}

} // namespace

int32_t FenwickPkgHead::encode(std::vector<uint8_t>& buffer)
{
    const stClientPkgHead& h = m_client;
    // The order of the calls is the wire order and adds up to 25 bytes.
    PutField(buffer, "wVersion", h.wVersion, FenwickPutWord);
    PutField(buffer, "wCommand", h.wCommand, FenwickPutWord);
    PutField(buffer, "wSeq_num", h.wSeq_num, FenwickPutWord);
    PutField(buffer, "dwUin", h.dwUin, FenwickPutDWord);
    PutField(buffer, "cExtVer", h.cExtVer, FenwickPutChar);
    PutField(buffer, "cCmdVer", h.cCmdVer, FenwickPutChar);
    PutField(buffer, "cRetryTimes", h.cRetryTimes, FenwickPutChar);
    PutField(buffer, "dwClientType", h.dwClientType, FenwickPutDWord);
    PutField(buffer, "dwPubNo", h.dwPubNo, FenwickPutDWord);
    PutField(buffer, "dwInstanceID", h.dwInstanceID, FenwickPutDWord);
    return 0;
}

int32_t FenwickPkgHead::decode(const uint8_t** cursor, int32_t* left)
{
    stServerPkgHead& h = m_server;
    // Takes 13 bytes (2 + 2 + 2 + 4 + 2 + 1). The chain stops at the first read that fails, and
    // fields read before it keep their new values.
    if (GetWord(cursor, left, &h.wVersion) != 0 || GetWord(cursor, left, &h.wCommand) != 0 ||
        GetWord(cursor, left, &h.wSeq_num) != 0 || GetDWord(cursor, left, &h.dwUin) != 0 ||
        GetWord(cursor, left, &h.wFlag) != 0 || GetChar(cursor, left, &h.cRetryTimes) != 0)
        return -1;
    return 0;
}
