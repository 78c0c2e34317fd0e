/*
 * Runs login requests over a FenwickAsyncSocket and turns the reply or failure into a delegate
 * call. The request methods enter StartRequest, which connects if needed, packs the fields for
 * that request and queues a read of the reply's head. The head gives the length of the rest, which
 * HandleReply decodes, and addBasicTlv files the records so that later requests can send them
 * back. m_nowFunction holds the running request and m_retryPara its ticket, both cleared when it
 * ends. After a network failure, some requests are resent to the next server before the delegate
 * is told.
 */
#include "FenwickProtocol.h"

#include "FenwickFrame.h"
#include "FenwickLog.h"
#include "FenwickRandStr.h"
#include "FenwickTlvFactory.h"
#include "FenwickTlv_0x100.h"
#include "FenwickTlv_0x116.h"
#include "FenwickTlv_0x11d.h"
#include "FenwickTlv_0x140.h"
#include "FenwickTlv_0x141.h"
#include "FenwickTlv_0x17.h"
#include "FenwickTlv_0x18.h"
#include "FenwickTlv_Buff.h"
#include "FenwickWireInts.h"
#include "Md5HashBuffer.h"
#include "MivoCipher.h"
#include "NetworkState.h"
#include "SdkClock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kTag0x104 = 0x104;
constexpr uint16_t kTag0x106 = 0x106;
constexpr uint16_t kTag0x108 = 0x108;
constexpr uint16_t kTag0x10a = 0x10a;
constexpr uint16_t kTag0x119 = 0x119;
constexpr uint16_t kTag0x141 = 0x141;
constexpr uint8_t kReplySuccess = 0;
constexpr uint8_t kReplyPicture = 2;
constexpr int32_t kFailNetwork = 1;
constexpr int32_t kFailBadReply = 6;
constexpr int32_t kFailServer = 16;
// Resends of a ping after the first attempt; the other resent requests get one.
constexpr uint16_t kPingResends = 5;
constexpr size_t kPasswdTicketPlain = 69;
constexpr int32_t kPasswdTicketBuffer = 1024;
constexpr uint8_t kCipherVersion = 0;

const char* const kServerMessage = "显示提示语";

// Tags whose records are tickets of the running app id.
bool IsTicketTag(uint16_t tag)
{
    switch (tag) {
    case 0x101:
    case 0x102:
    case 0x103:
    case 0x106:
    case 0x114:
    case 0x115:
    case 0x117:
    case 0x11c:
    case 0x120:
    case 0x121: return true;
    // The range covers eight tags, 0x10a to 0x111. 0x11d is left out because addBasicTlv files it
    // under the app id it carries itself.
    default: return tag >= 0x10a && tag <= 0x111;
    }
}

std::string TagText(uint16_t tag)
{
    // Lookups use this text as the map key, so it must match what getTlvTagString gives when a
    // record is filed: 0x104 becomes "0x104". The longest result, "0xffff", fits with its zero.
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", unsigned(tag));
    return text;
}

} // namespace

FenwickProtocol::FenwickProtocol(SdkRunLoop& runLoop, uint16_t clientVer, uint32_t pubNo, uint32_t clientType,
                                 FenwickProtocolDelegate* delegate)
    : m_runLoop(runLoop), m_pkgHead(clientVer, pubNo, clientType), m_protocolDelegate(delegate)
{
    m_socket = std::make_shared<FenwickAsyncSocket>(m_runLoop, SocketDelegate());

    // These two records are filed once here and changed in place later, by setOtherAppidList and
    // setPkgHeadUin.
    auto tlv116 = std::make_shared<FenwickTlv_0x116>();
    tlv116->dwMiscBitmap = 0xC;
    addBasicTlv(tlv116);
    auto tlv18 = std::make_shared<FenwickTlv_0x18>();
    tlv18->dwAppClientVer = clientVer;
    addBasicTlv(tlv18);

    std::string carrier = NetworkState::CarrierName();
    // Left unset when there is no name; AppendField then sends "Unknown".
    if (!carrier.empty())
        m_crtCarrierName = carrier;
    FENWICK_LOG(3, "Init FenwickProtocol");
}

FenwickProtocol::~FenwickProtocol()
{
    // Another holder may keep the socket alive longer than this object; without a delegate it
    // cannot call back into freed memory.
    if (m_socket)
        m_socket->setDelegate(nullptr);
}

uint32_t FenwickProtocol::LocalTime() const
{
    // Whole seconds; the fraction is cut off.
    return static_cast<uint32_t>(SdkClock::SharedNow());
}

void FenwickProtocol::ReleaseSocket()
{
    if (!m_socket)
        return;
    // Cleared before the disconnect, so dropping the socket is not reported back here as an event.
    m_socket->setDelegate(nullptr);
    m_socket->disconnect();
    m_socket->detachFromRunLoop();
    // The socket may be the one whose callback is on the stack.
    std::shared_ptr<FenwickAsyncSocket> dropped = std::move(m_socket);
    // The task does nothing but hold a reference, which keeps the socket alive until the run loop
    // has finished with the task.
    m_runLoop.Post([dropped] {});
}

// Returns the engine to the state before a login, without telling the delegate. The clock
// difference and an answered ping survive, so serverTime keeps working afterwards.
bool FenwickProtocol::resetProtocol()
{
    FENWICK_LOG(3, "reset Protocol");
    m_pkgHead.resetHead();
    ReleaseSocket();
    m_cReplyCode = 0;
    // Without 0x104 the next password login is packed as a first request, with the full field
    // list.
    m_basicInfoTlvList.erase("0x104");
    m_basicInfoTlvList.erase("0x17");
    if (auto tlv116 = std::dynamic_pointer_cast<FenwickTlv_0x116>(basicTlvByTag(0x116))) {
        tlv116->dwGetAppSig = 0;
        tlv116->cAppidNum = 0;
    }
    m_reslutSigTlvList.clear();
    m_nowHost.clear();
    m_nowPort = 0;
    m_retryTimes = 0;
    m_nowFunction = kNone;
    m_retryPara = nullptr;
    m_stServerinfo->resetTryOrder();
    // The dropped socket carried a running ping: it will never answer, and a
    // login waiting for it would wait for good.
    if (m_cPingRst == kPingRunning)
        m_cPingRst = kPingFailed;
    return true;
}

bool FenwickProtocol::setServerIp(const std::string* host, uint16_t port)
{
    // A null host selects the type without a fixed server, and the port is then ignored.
    if (host)
        return m_stServerinfo->setHostType(RemortServerList::kHostTypeFixed, *host, port);
    return m_stServerinfo->setHostType(RemortServerList::kHostTypeNone);
}

void FenwickProtocol::setLoginAppid(uint32_t appid, uint32_t subAppid)
{
    auto tlv100 = std::dynamic_pointer_cast<FenwickTlv_0x100>(basicTlvByTag(0x100));
    // Until a 0x100 record has been added this call has no effect, so that record must come first.
    if (!tlv100)
        return;
    tlv100->dwAppID = appid;
    tlv100->dwSubAppID = subAppid;
    // Tickets decoded from now on are filed under this id.
    m_dwSigAppid = appid;
}

int32_t FenwickProtocol::connectToRemortServer()
{
    if (!m_socket)
        m_socket = std::make_shared<FenwickAsyncSocket>(m_runLoop, SocketDelegate());
    // An open connection is reused, whichever server it leads to.
    if (m_socket->isConnected())
        return kStartOk;

    m_stInfo.cConn = 1;
    std::string host;
    uint16_t port = 0;
    uint16_t timeout = 0;
    // The retry count picks the server: 0 takes the current one, anything higher moves on to the
    // next. A resend must therefore raise m_retryTimes before it starts.
    bool found = m_retryTimes == 0 ? m_stServerinfo->getRemortHost(host, port, timeout)
                                   : m_stServerinfo->getNextRemortHost(host, port, timeout);
    if (!found)
        return kStartNoServer;

    m_timeOut = timeout;
    FenwickCopyText(m_stInfo.acHostName, host);
    m_stInfo.wPort = port;
    m_stInfo.cNetType = static_cast<uint8_t>(m_stServerinfo->networkType());
    // kStartOk means only that the attempt has begun. Data can be written at once, since the
    // socket holds it until the connection is up.
    return m_socket->connectToHost(host, port, m_timeOut) ? kStartOk : kStartNoSocket;
}

void FenwickProtocol::disconnect()
{
    // A connection attempt still under way is left alone.
    if (m_socket && m_socket->isConnected())
        m_socket->disconnect();
}

// Builds the encrypted password ticket for loginWithPasswd. passwdDigest must point to 16 bytes,
// and a 0x100 record must be filed already. On success sig holds the ticket and sigKey the random
// key sealed inside it.
bool FenwickProtocol::genTGTGTbyPasswd(const uint8_t* passwdDigest, uint32_t uin, int32_t flag, MemSig* outTGTGT)
{
    if (!outTGTGT || !passwdDigest)
        return false;
    outTGTGT->sigName = "TGTGT";

    // The ticket key is the MD5 of 24 bytes: the digest, four zeros, then the uin with its highest
    // byte first. Uin 0x01020304 ends the block with 01 02 03 04.
    uint8_t keySource[24] = {};
    std::memcpy(keySource, passwdDigest, 16);
    keySource[20] = uint8_t(uin >> 24);
    keySource[21] = uint8_t(uin >> 16);
    keySource[22] = uint8_t(uin >> 8);
    keySource[23] = uint8_t(uin);
    uint8_t ticketKey[16];
    Md5HashBuffer(ticketKey, keySource, sizeof keySource);

    auto tlv100 = std::dynamic_pointer_cast<FenwickTlv_0x100>(basicTlvByTag(0x100));
    if (!tlv100)
        return false;
    outTGTGT->dwAppid = tlv100->dwAppID;

    // A new key for each ticket. The same key later opens the 0x119 record of the reply, so it is
    // returned with the ticket.
    if (!FenwickRandStr(m_A1_Key.data(), int32_t(m_A1_Key.size())))
        return false;

    // The order and widths are the ticket's layout: 2 + 8 * 4 + 1 + 16 + 16 + 2 = 69 bytes, which
    // the size check below enforces.
    std::vector<uint8_t> plain;
    FenwickPutWord(plain, 1);
    FenwickPutDWord(plain, static_cast<uint32_t>(std::rand()));
    FenwickPutDWord(plain, tlv100->wDBBufVer);
    FenwickPutDWord(plain, tlv100->dwAppID);
    FenwickPutDWord(plain, tlv100->dwAppClientVer);
    FenwickPutDWord(plain, 0);
    FenwickPutDWord(plain, uin);
    // Local time moved to the server's clock. A negative difference works through unsigned
    // wrap-around: 1010 with -10 gives 1000.
    FenwickPutDWord(plain, LocalTime() + uint32_t(m_dwDiffTime));
    FenwickPutDWord(plain, m_dwClientIP);
    FenwickPutChar(plain, static_cast<uint8_t>(flag));
    plain.insert(plain.end(), passwdDigest, passwdDigest + 16);
    plain.insert(plain.end(), m_A1_Key.begin(), m_A1_Key.end());
    FenwickPutWord(plain, 0);

    std::vector<uint8_t> cipher(kPasswdTicketBuffer);
    // Goes in as the buffer's capacity and comes back as the length written.
    int32_t cipherLength = kPasswdTicketBuffer;
    if (plain.size() != kPasswdTicketPlain ||
        !MivoEncrypt(kCipherVersion, plain.data(), int32_t(plain.size()), ticketKey, cipher.data(), &cipherLength))
        return false;
    cipher.resize(size_t(cipherLength));
    outTGTGT->sigKey.assign(m_A1_Key.begin(), m_A1_Key.end());
    outTGTGT->sig = std::move(cipher);
    FENWICK_LOG(3, "******************* Gen A1 len = %d", cipherLength);
    return true;
}

// Appends one record and counts it. On false neither body nor count has changed, and StartRequest
// gives up the request.
bool FenwickProtocol::AppendField(uint16_t tag, std::vector<uint8_t>& body, uint16_t& count)
{
    std::shared_ptr<FenwickTlv> tlv;
    if (tag == kTag0x106 || tag == kTag0x10a) {
        // These two tickets come from the caller's MemSig, not from the tickets filed out of
        // replies.
        if (!m_retryPara)
            return false;
        auto buff = std::make_shared<FenwickTlv_Buff>(tag);
        buff->acSigBuff = m_retryPara->sig;
        tlv = buff;
    } else if (tag == kTag0x141) {
        // Built anew each time, so it carries the network type of the moment.
        auto tlv141 = std::make_shared<FenwickTlv_0x141>();
        tlv141->wNetType = static_cast<uint16_t>(m_stServerinfo->networkType());
        tlv141->sOperator = (m_crtCarrierName && !m_crtCarrierName->empty()) ? *m_crtCarrierName : "Unknown";
        tlv = tlv141;
    } else {
        tlv = basicTlvByTag(tag);
    }
    if (!tlv)
        return false;
    tlv->encode(body);
    ++count;
    return true;
}

bool FenwickProtocol::SendFrame(const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> frame;
    FENWICK_LOG(3, "Body pack finished len = %d", int(body.size()));
    if (!FenwickFrame::BuildRequest(m_pkgHead, body.data(), int32_t(body.size()), m_sKey.data(), frame))
        return false;
    FENWICK_LOG(3, "Pkg pack finish len = %d", int(frame.size()));
    m_socket->writeData(frame);
    // The time-out starts now, so on a fresh connection it also covers the time spent connecting.
    m_socket->readDataToLength(FenwickFrame::kReplyFirstRead, m_timeOut, kReadHead);
    FENWICK_LOG(3, "Send pkg and wait for return");
    return true;
}

// Common path of all requests. kStartOk means the frame is queued and the outcome comes by
// delegate; any other code is the whole answer, with no delegate call. The steps run in order:
// connect, mark the request as running, choose the tags, pack, send.
int32_t FenwickProtocol::StartRequest(Function function, MemSig* sig)
{
    // Must come before connecting, which fills in the host and port of the report.
    m_stInfo = stNetworkInfo();
    if (!m_socket || !m_socket->isConnected()) {
        if (function == kLoginWithPasswd || function == kPingServer)
            FENWICK_LOG(3, "try to connect");
        else if (function == kRefreshPic)
            FENWICK_LOG(3, "Try to connect");
        // Returns before the request is marked as running, so a first attempt has nothing to undo;
        // a failed resend is cleaned up by onSocketDisconnectWithError.
        if (connectToRemortServer() != kStartOk) {
            FENWICK_LOG(1, "Not connect yet");
            return kStartNoServer;
        }
    }

    m_startTime = SdkClock::SharedNow();
    if (function == kLoginWithPasswd || function == kExchangeSig)
        m_retryPara = sig;
    if (function == kPingServer)
        m_cPingRst = kPingRunning;
    m_nowFunction = function;

    uint16_t command = kCmdLogin;
    uint16_t subCommand = 0;
    std::vector<uint16_t> tags;
    const bool has108 = basicTlvByTag(kTag0x108) != nullptr;
    switch (function) {
    case kLoginWithPasswd:
        FENWICK_LOG(3, "login with passwd");
        subCommand = 1;
        // With a 0x104 record on file, the login continues with just that and the ticket.
        // Otherwise the full list goes out, led by 0x108 and 0x109 when 0x108 is on file.
        if (basicTlvByTag(kTag0x104)) {
            tags = {0x104, 0x106};
        } else {
            FENWICK_LOG(0, "Can not find 0x104, first req");
            tags = has108 ? std::vector<uint16_t>{0x108, 0x109, 0x100, 0x107, 0x116, 0x106}
                          : std::vector<uint16_t>{0x100, 0x107, 0x116, 0x106};
        }
        break;
    case kCheckPic:
        FENWICK_LOG(3, "check pic");
        subCommand = 2;
        tags = {0x104, 0x2};
        break;
    case kRefreshPic:
        FENWICK_LOG(3, "refresh pic");
        subCommand = 3;
        tags = {0x104};
        break;
    case kNameToUin:
        FENWICK_LOG(3, "Name to Uin");
        subCommand = 4;
        tags = has108 ? std::vector<uint16_t>{0x108, 0x109, 0x100, 0x107, 0x116, 0x112}
                      : std::vector<uint16_t>{0x100, 0x107, 0x116, 0x112};
        break;
    case kExchangeSig:
        FENWICK_LOG(3, "Exchage sig");
        subCommand = 5;
        tags = has108 ? std::vector<uint16_t>{0x108, 0x109, 0x100, 0x10a, 0x116}
                      : std::vector<uint16_t>{0x100, 0x10a, 0x116};
        break;
    case kPingServer:
        FENWICK_LOG(3, "ping server");
        command = kCmdPing;
        tags = {0x18, 0x141};
        break;
    case kNone: return kStartMissingField;
    }

    m_pkgHead.setPkgCmd(command);
    m_stInfo.wCmd = command;
    m_stInfo.wSubCmd = subCommand;
    m_stInfo.wTry = m_retryTimes;

    // Packed apart because the count stands before the records but is known only after them. A
    // first login without 0x108 sends sub-command 1, count 4, then four records.
    std::vector<uint8_t> fields;
    uint16_t count = 0;
    for (uint16_t tag : tags) {
        if (!AppendField(tag, fields, count)) {
            // Nothing goes out, so nothing is running.
            m_nowFunction = kNone;
            m_retryPara = nullptr;
            if (function == kPingServer)
                m_cPingRst = kPingFailed;
            return kStartMissingField;
        }
    }
    std::vector<uint8_t> body;
    FenwickPutWord(body, subCommand);
    FenwickPutWord(body, count);
    body.insert(body.end(), fields.begin(), fields.end());

    if ((function == kLoginWithPasswd || function == kExchangeSig) && sig) {
        // decodeTlvList opens the reply's 0x119 record with this key, so it must belong to the
        // ticket just packed. A shorter key is padded with zeros, a longer one cut to 16 bytes.
        m_A1_Key.fill(0);
        std::copy_n(sig->sigKey.begin(), std::min<size_t>(16, sig->sigKey.size()), m_A1_Key.begin());
    }

    // Undone as for a missing field, so that no request or ping seems to be running.
    if (!SendFrame(body)) {
        m_nowFunction = kNone;
        m_retryPara = nullptr;
        if (function == kPingServer)
            m_cPingRst = kPingFailed;
        return kStartNoSocket;
    }
    m_cReplyCode = 0;
    return kStartOk;
}

int32_t FenwickProtocol::loginWithPasswd(MemSig* passwdSig)
{
    return StartRequest(kLoginWithPasswd, passwdSig);
}

int32_t FenwickProtocol::checkPic()
{
    return StartRequest(kCheckPic, nullptr);
}

int32_t FenwickProtocol::refreshPic()
{
    return StartRequest(kRefreshPic, nullptr);
}

int32_t FenwickProtocol::nameToUin()
{
    return StartRequest(kNameToUin, nullptr);
}

int32_t FenwickProtocol::exchangeSig(MemSig* tgt)
{
    // The ticket goes out as 0x10a, and its sigKey opens the reply.
    return StartRequest(kExchangeSig, tgt);
}

int32_t FenwickProtocol::pingServer()
{
    return StartRequest(kPingServer, nullptr);
}

// Reads a count, then that many tagged records, moving cursor and left forward. False means the
// data ended early or did not decode; records filed before that point stay filed.
bool FenwickProtocol::decodeTlvList(const uint8_t** cursor, int32_t* left)
{
    uint16_t count = 0;
    if (GetWord(cursor, left, &count) != 0)
        return false;
    FENWICK_LOG(3, "Rsp wTlvNum = %d", int(count));
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t tag = 0;
        if (GetWord(cursor, left, &tag) != 0)
            return false;
        FENWICK_LOG(3, "****************  Decode tlv t = 0x%x", unsigned(tag));
        std::shared_ptr<FenwickTlv> tlv = FenwickTlvFactory::initTlvWithTag(tag);
        if (tlv->decode(cursor, left) != 0)
            return false;
        if (tag != kTag0x119) {
            addBasicTlv(tlv);
            continue;
        }

        // 0x119 wraps an encrypted list of the same layout, a count and then tagged records. It is
        // not filed itself; its inner records are filed as if they had stood outside.
        auto nested = std::static_pointer_cast<FenwickTlv_Buff>(tlv);
        std::vector<uint8_t> plain(FenwickFrame::kCipherBufferLength);
        int32_t plainLength = FenwickFrame::kCipherBufferLength;
        if (!MivoDecrypt(kCipherVersion, nested->acSigBuff.data(), int32_t(nested->acSigBuff.size()), m_A1_Key.data(),
                         plain.data(), &plainLength)) {
            FENWICK_LOG(0, "0x119 Decrypt error");
            return false;
        }
        const uint8_t* inner = plain.data();
        int32_t innerLeft = plainLength;
        uint16_t innerCount = 0;
        if (GetWord(&inner, &innerLeft, &innerCount) != 0)
            return false;
        for (uint16_t j = 0; j < innerCount; ++j) {
            uint16_t innerTag = 0;
            if (GetWord(&inner, &innerLeft, &innerTag) != 0)
                return false;
            FENWICK_LOG(3, "****************  Decode 0x119 tlv t = 0x%x", unsigned(innerTag));
            std::shared_ptr<FenwickTlv> innerTlv = FenwickTlvFactory::initTlvWithTag(innerTag);
            if (innerTlv->decode(&inner, &innerLeft) != 0)
                return false;
            addBasicTlv(innerTlv);
        }
    }
    return true;
}

// Files a record by its tag: tickets by tag and app id, the rest by tag alone. A later record with
// the same keys replaces the earlier one.
bool FenwickProtocol::addBasicTlv(std::shared_ptr<FenwickTlv> tlv)
{
    if (!tlv)
        return false;
    const uint16_t tag = tlv->wTlvT();
    if (IsTicketTag(tag)) {
        // With app id 16, a 0x10a record lands under "0x10a" and then "16".
        m_reslutSigTlvList[tlv->getTlvTagString()][std::to_string(m_dwSigAppid)] = tlv;
        return true;
    }
    if (tag == 0x11d) {
        auto other = std::static_pointer_cast<FenwickTlv_0x11d>(tlv);
        m_reslutSigTlvList[tlv->getTlvTagString()][std::to_string(other->dwAppid)] = tlv;
        return true;
    }
    if (tag == 0x130) {
        auto time = std::static_pointer_cast<FenwickTlv_0x17>(tlv);
        // The unsigned subtraction wraps and the cast restores the sign: server 1000 and local
        // 1010 give -10. This record only corrects the clock; it is not filed and leaves the ping
        // state alone.
        m_dwDiffTime = int32_t(time->dwTime - LocalTime());
        FENWICK_LOG(3, "reset dwDiffTime is %d", m_dwDiffTime);
        return true;
    }
    if (tag == 0x17) {
        auto time = std::static_pointer_cast<FenwickTlv_0x17>(tlv);
        // HandleReply depends on this mark: a ping still running after its reply was decoded is
        // counted as failed.
        m_cPingRst = kPingAnswered;
        m_dwDiffTime = int32_t(time->dwTime - LocalTime());
        m_dwClientIP = time->dwClientIP;
        FENWICK_LOG(3, "set dwDiffTime is %d", m_dwDiffTime);
    }
    m_basicInfoTlvList[tlv->getTlvTagString()] = tlv;
    return true;
}

std::shared_ptr<FenwickTlv> FenwickProtocol::basicTlvByTag(uint16_t tag) const
{
    auto it = m_basicInfoTlvList.find(TagText(tag));
    // The filed record itself is shared, so a change made through the result goes out with the
    // next request.
    return it == m_basicInfoTlvList.end() ? nullptr : it->second;
}

const FenwickProtocol::TlvMap* FenwickProtocol::sigTlvDictByTag(uint16_t tag) const
{
    auto it = m_reslutSigTlvList.find(TagText(tag));
    // Points into the engine's own map, so the result must not be used after resetProtocol.
    return it == m_reslutSigTlvList.end() ? nullptr : &it->second;
}

void FenwickProtocol::setPkgHeadUin(uint32_t uin)
{
    m_pkgHead.setPkgUin(uin);
    // The ping's 0x18 record carries the uin as well, so both are kept equal.
    if (auto tlv18 = std::dynamic_pointer_cast<FenwickTlv_0x18>(basicTlvByTag(0x18)))
        tlv18->dwUin = uin;
}

void FenwickProtocol::setOtherAppidList(const uint32_t* appids, uint32_t count, uint32_t bitmap)
{
    auto tlv116 = std::dynamic_pointer_cast<FenwickTlv_0x116>(basicTlvByTag(0x116));
    // Null or zero input leaves the earlier list in force rather than clearing it.
    if (!appids || count == 0 || bitmap == 0 || !tlv116)
        return;
    // The field holds kMaxAppids ids; further ones are not sent.
    uint32_t kept = std::min<uint32_t>(count, FenwickTlv_0x116::kMaxAppids);
    tlv116->dwGetAppSig = bitmap;
    tlv116->cAppidNum = static_cast<uint8_t>(kept);
    for (uint32_t i = 0; i < kept; ++i)
        tlv116->setAdwAppidList(appids[i], static_cast<uint8_t>(i));
}

uint32_t FenwickProtocol::serverTime() const
{
    // 0 means the time is unknown; a new ping that is running or has failed gives 0 again, even
    // after an earlier answer.
    return m_cPingRst == kPingAnswered ? LocalTime() + uint32_t(m_dwDiffTime) : 0;
}

void FenwickProtocol::networkInfoReport(int16_t result, const char* errorText)
{
    double used = (SdkClock::SharedNow() - m_startTime) * 1000.0;
    // A clock that stepped back would give a negative time, which is reported as 0.
    m_stInfo.dwUsed = used > 0 ? static_cast<uint32_t>(used) : 0;
    m_stInfo.wRst = result;
    if (errorText)
        FenwickCopyText(m_stInfo.acErrorStr, errorText);
    if (m_protocolDelegate)
        m_protocolDelegate->networkInfo(&m_stInfo);
}

// Ends the running request after a reply that cannot be read. Nothing is resent on this path.
void FenwickProtocol::recvPkgError()
{
    networkInfoReport(kRstBadReply, "return pkg error");
    // Bytes after a damaged frame cannot be trusted to start the next one.
    disconnect();
    // All request state is cleared before the delegate call, so a request started from inside
    // loginFailed is not wiped afterwards.
    m_retryTimes = 0;
    if (m_nowFunction == kPingServer)
        m_cPingRst = kPingFailed;
    m_nowFunction = kNone;
    m_retryPara = nullptr;
    if (m_protocolDelegate)
        m_protocolDelegate->loginFailed(kFailBadReply, nullptr);
}

void FenwickProtocol::HandleReply(const std::vector<uint8_t>& frameRest)
{
    std::vector<uint8_t> body;
    FENWICK_LOG(3, "Recv PkgHead recv body len %d, decode", int(frameRest.size()));
    if (!FenwickFrame::ReadReplyBody(frameRest.data(), int32_t(frameRest.size()), m_sKey.data(), body)) {
        recvPkgError();
        return;
    }
    const uint8_t* cursor = body.data();
    int32_t left = int32_t(body.size());
    uint16_t subCommand = 0;
    // The body opens with the sub-command and the reply code; the records follow.
    if (GetWord(&cursor, &left, &subCommand) != 0 || GetChar(&cursor, &left, &m_cReplyCode) != 0) {
        recvPkgError();
        return;
    }
    FENWICK_LOG(3, "Rsp SubCmd = %d", int(subCommand));
    FENWICK_LOG(3, "Rsp cReplyCode = %d", int(m_cReplyCode));
    if (!decodeTlvList(&cursor, &left)) {
        recvPkgError();
        return;
    }

    if (m_nowFunction == kPingServer) {
        FENWICK_LOG(3, "Ping Return ...");
        if (!m_nowHost.empty() && m_nowPort != 0) {
            // Without a 0x140 record, the next host is passed on as empty with port 0.
            auto tlv140 = std::dynamic_pointer_cast<FenwickTlv_0x140>(basicTlvByTag(0x140));
            std::string nextHost = tlv140 ? tlv140->sLoginHost : std::string();
            uint16_t nextPort = tlv140 ? tlv140->wLoginPort : 0;
            FENWICK_LOG(3, "Next Server IP %s : %u", nextHost.c_str(), unsigned(nextPort));
            FENWICK_LOG(3, "reset Server Set ...");
            // The server that answered is recorded as the current one, together with the one it
            // named as next.
            m_stServerinfo->setNowIp(m_nowHost, m_nowPort, nextHost, nextPort);
        }
        // Any handled ping reply ends the ping: one without a server time
        // counts as failed rather than leaving the ping (and a login waiting
        // for it) running.
        if (m_cPingRst == kPingRunning)
            m_cPingRst = kPingFailed;
    }

    networkInfoReport(static_cast<int16_t>(m_cReplyCode), nullptr);
    // Cleared before the delegate is told, so it may start the next request from its callback.
    m_retryTimes = 0;
    m_nowFunction = kNone;
    m_retryPara = nullptr;

    if (!m_protocolDelegate)
        return;
    // A ping ends in these same calls, so the delegate has to know which request it was waiting
    // for.
    if (m_cReplyCode == kReplySuccess) {
        m_protocolDelegate->loginSuccessSig(nullptr, nullptr, nullptr);
    } else if (m_cReplyCode == kReplyPicture) {
        m_protocolDelegate->showPicture(nullptr);
    } else {
        // The delegate gets this fixed text; the server's own code stays in m_cReplyCode.
        const std::string message = kServerMessage;
        m_protocolDelegate->loginFailed(kFailServer, &message);
    }
}

void FenwickProtocol::onSocketConnected(const std::string& host, uint16_t port)
{
    FENWICK_LOG(3, "***********************************Connect to Server  %s : %u", host.c_str(), unsigned(port));
    // Kept for a later ping reply, which reports this address as working.
    m_nowHost = host;
    m_nowPort = port;
    FenwickCopyText(m_stInfo.acHostIp, host);
}

void FenwickProtocol::onSocketRead(const std::vector<uint8_t>& bytes, long tag)
{
    // A reply arrives in two reads: a head of fixed length, then as many bytes as the head
    // announces. The second read gets a full time-out of its own.
    if (tag == kReadHead) {
        int32_t rest = 0;
        if (!FenwickFrame::ReadReplyHead(bytes.data(), int32_t(bytes.size()), m_pkgHead, &rest)) {
            recvPkgError();
            return;
        }
        FENWICK_LOG(3, "Recv PkgHead seccess, pkglen = %d, recv body", rest);
        m_socket->readDataToLength(size_t(rest), m_timeOut, kReadBody);
        return;
    }
    HandleReply(bytes);
}

void FenwickProtocol::onSocketDisconnectWithError(const std::string& error)
{
    FENWICK_LOG(3, "PROTOCOL_NETWORK_ERROR  called  error %s", error.c_str());
    // Request methods that can be resent are tried again from here; the others go straight to the
    // failure below.
    if (m_nowFunction == kNone)
        return; // an idle connection closing is no failed request
    networkInfoReport(kRstBroken, error.c_str());

    if (m_nowFunction == kPingServer) {
        // The count runs from 1 to 5, so a ping makes at most six attempts, the later ones asking
        // for the next server. An attempt that cannot start ends the series.
        if (m_retryTimes < kPingResends) {
            ++m_retryTimes;
            FENWICK_LOG(3, "PING_SERVER  trying %u times", unsigned(m_retryTimes));
            if (pingServer() == kStartOk)
                return;
        }
        m_cPingRst = kPingFailed;
    } else if ((m_nowFunction == kNameToUin || m_nowFunction == kLoginWithPasswd) && m_retryTimes == 0) {
        // Raised before the restart, because the choice of server and the reported try number both
        // read it.
        m_retryTimes = 1;
        int32_t started;
        if (m_nowFunction == kNameToUin) {
            FENWICK_LOG(3, "NAME_TO_UIN  trying %u times", unsigned(m_retryTimes));
            started = nameToUin();
        } else {
            FENWICK_LOG(3, "LOGIN_WITH_PASSWD  trying %u times", unsigned(m_retryTimes));
            // The pointer saved at the first start supplies the same ticket again.
            started = loginWithPasswd(m_retryPara);
        }
        if (started == kStartOk)
            return;
    }

    FENWICK_LOG(3, "PROTOCOL_NETWORK_ERROR  return");
    // Back to 0, so the next request begins with the current server and has its resends again.
    m_retryTimes = 0;
    m_nowFunction = kNone;
    m_retryPara = nullptr;
    if (m_protocolDelegate)
        m_protocolDelegate->loginFailed(kFailNetwork, nullptr);
}

void FenwickProtocol::onSocketDisconnect()
{
    // Only logged: after recvPkgError the request has already ended when this plain disconnection
    // arrives.
    FENWICK_LOG(3, "***********************************Disconnect from Server");
}
