/*
 * Carries a transfer from request to outcome over a socket of its own. sendToFenwickTran connects
 * if needed, keeps its arguments for a resend, builds the frame and asks for the 16-byte reply
 * head; onSocketRead then asks for the rest, and HandleAnswer deciphers it and tells the delegate.
 * m_inFlight marks a transfer still waiting for its outcome, and m_retryTimes decides which server
 * is asked and whether arguments are kept. m_sKey and m_A1_Key link a request to its answer, so a
 * second send before the outcome replaces the keys the first answer needs.
 */
#include "FenwickTransport.h"

#include "FenwickFrame.h"
#include "FenwickLog.h"
#include "FenwickWireInts.h"
#include "MivoCipher.h"

#include <algorithm>

namespace {

constexpr uint8_t kCipherVersion = 0;
constexpr uint8_t kFlagPlain = 0;
constexpr uint8_t kFlagEnciphered = 1;
const char* const kBadAnswer = "rsp pkg error";

} // namespace

// The server list starts as this object's own; setStServerinfo can swap in a shared one.
FenwickTransport::FenwickTransport(SdkRunLoop& runLoop, uint16_t clientVer, uint32_t pubNo, uint32_t clientType,
                                   FenwickTranCallbackProtocol* delegate)
    : m_runLoop(runLoop), m_pkgHead(clientVer, pubNo, clientType), m_stServerinfo(std::make_shared<RemortServerList>()),
      m_transportDelegate(delegate)
{
    FENWICK_LOG(3, "Init FenwickTransport");
    m_socket = std::make_shared<FenwickAsyncSocket>(m_runLoop, SocketDelegate());
}

FenwickTransport::~FenwickTransport()
{
    // The socket is held by shared_ptr and may outlive this object, so its pointer back here is
    // cleared.
    if (m_socket)
        m_socket->setDelegate(nullptr);
}

void FenwickTransport::setStServerinfo(std::shared_ptr<RemortServerList> list)
{
    // A null list is ignored, which keeps m_stServerinfo non-null for the places that use it
    // unchecked.
    if (list)
        m_stServerinfo = std::move(list);
}

void FenwickTransport::ReleaseSocket()
{
    if (!m_socket)
        return;
    // The delegate goes first, so the disconnect below reports nothing to this object.
    m_socket->setDelegate(nullptr);
    m_socket->disconnect();
    m_socket->detachFromRunLoop();
    // The posted task holds a reference until the run loop gets to it, so the socket is not
    // destroyed inside one of its own callbacks. The move leaves m_socket null, and the next
    // connect makes a new one.
    std::shared_ptr<FenwickAsyncSocket> dropped = std::move(m_socket);
    m_runLoop.Post([dropped] {});
}

void FenwickTransport::DropKept()
{
    // Without m_sTmpData a broken connection is not sent again.
    m_sTmpST.reset();
    m_sTmpData.reset();
}

// Goes back to idle without telling the delegate, so a transfer in flight ends without an outcome.
bool FenwickTransport::resetTransport()
{
    FENWICK_LOG(3, "reset Transport");
    m_pkgHead.resetHead();
    ReleaseSocket();
    m_cReplyCode = 0;
    DropKept();
    m_retryTimes = 0;
    m_inFlight = false;
    m_dwTmpUin = m_dwTmpAppid = m_dwTmpRole = m_dwTmpTime = 0;
    m_stServerinfo->resetTryOrder();
    return true;
}

bool FenwickTransport::setServerIp(const std::string* host, uint16_t port)
{
    // A null host selects kHostTypeNone, and port is then ignored.
    if (host)
        return m_stServerinfo->setHostType(RemortServerList::kHostTypeFixed, *host, port);
    return m_stServerinfo->setHostType(RemortServerList::kHostTypeNone);
}

int32_t FenwickTransport::connectToRemortServer()
{
    if (!m_socket)
        m_socket = std::make_shared<FenwickAsyncSocket>(m_runLoop, SocketDelegate());
    // An open connection is reused as it is, so a changed server list counts only from the next
    // connect.
    if (m_socket->isConnected())
        return kStartOk;
    std::string host;
    uint16_t port = 0;
    uint16_t timeout = 0;
    // A first try asks for the current host; a resend, with m_retryTimes at 1, asks for the next
    // one.
    bool found = m_retryTimes == 0 ? m_stServerinfo->getRemortHost(host, port, timeout)
                                   : m_stServerinfo->getNextRemortHost(host, port, timeout);
    if (!found)
        return kStartNoServer;
    m_timeOut = timeout;
    return m_socket->connectToHost(host, port, m_timeOut) ? kStartOk : kStartNoSocket;
}

void FenwickTransport::disconnect()
{
    // Keeps the socket object, unlike ReleaseSocket, so a later connect can use it again.
    if (m_socket && m_socket->isConnected())
        m_socket->disconnect();
}

// kStartOk means the request was handed to the socket; the outcome comes later through the
// delegate.
int32_t FenwickTransport::sendToFenwickTran(uint32_t uin, uint32_t appid, uint32_t role, const MemSig* st,
                                            const std::vector<uint8_t>& data, uint32_t svrTime)
{
    if (!m_socket || !m_socket->isConnected()) {
        // A failed connect is reported as kStartNoServer whatever its own code was. After a good
        // one the frame is written without waiting for onSocketConnected.
        if (connectToRemortServer() != kStartOk) {
            FENWICK_LOG(1, "Not connect yet");
            return kStartNoServer;
        }
    }
    // On a resend the arguments already come from the kept members, so they are not stored again.
    if (m_retryTimes == 0) {
        m_dwTmpUin = uin;
        m_dwTmpAppid = appid;
        m_dwTmpRole = role;
        m_dwTmpTime = svrTime;
        m_sTmpST = st ? std::optional<MemSig>(*st) : std::nullopt;
        m_sTmpData = data;
    }
    FENWICK_LOG(3, "sendToFenwickTran");
    m_pkgHead.setPkgCmd(kCmdTransfer);
    m_pkgHead.setPkgUin(uin);

    std::vector<uint8_t> part;
    uint8_t flag = kFlagPlain;
    if (st) {
        flag = kFlagEnciphered;
        // Cleared first, so a ticket key of 10 bytes is followed by six zeros and not by bytes of
        // an earlier key; a longer key is cut at 16.
        m_A1_Key.fill(0);
        std::copy_n(st->sigKey.begin(), std::min<size_t>(16, st->sigKey.size()), m_A1_Key.begin());
        std::vector<uint8_t> plain;
        FenwickPutDWord(plain, svrTime);
        plain.insert(plain.end(), data.begin(), data.end());
        // length passes the capacity in and the used length out, so the buffer is sized in full
        // first and cut afterwards.
        part.resize(FenwickFrame::kCipherBufferLength);
        int32_t length = FenwickFrame::kCipherBufferLength;
        if (!MivoEncrypt(kCipherVersion, plain.data(), int32_t(plain.size()), m_A1_Key.data(), part.data(), &length))
            return kStartNoSocket;
        part.resize(size_t(length));
        FENWICK_LOG(3, "ecrypt tran data len %d", length);
    } else {
        part = data;
    }
    // HandleAnswer deciphers the answer's data only if this is set.
    m_usedTicket = st != nullptr;

    const std::vector<uint8_t> noTicket;
    const std::vector<uint8_t>& ticket = st ? st->sig : noTicket;
    // Both lengths travel as 16-bit numbers; a larger size would be cut by the casts below.
    if (part.size() > 0xFFFF || ticket.size() > 0xFFFF)
        return kStartNoSocket;
    // The fixed fields take 14 bytes (1 + 2 + 4 + 4 + 2 + 1), so a 100-byte ticket and a 200-byte
    // part make a body of 314.
    std::vector<uint8_t> body;
    FenwickPutChar(body, flag);
    FenwickPutWord(body, uint16_t(part.size()));
    FenwickPutDWord(body, appid);
    FenwickPutDWord(body, role);
    FenwickPutWord(body, uint16_t(ticket.size()));
    body.insert(body.end(), ticket.begin(), ticket.end());
    FenwickPutChar(body, 0);
    body.insert(body.end(), part.begin(), part.end());
    FENWICK_LOG(3, "appid is %u", appid);
    FENWICK_LOG(3, "dwRole is %u", role);
    FENWICK_LOG(3, "Tran Body pack finished len = %d", int(body.size()));
    // The body carries a ticket and the user's data: its length only.
    FENWICK_LOG(3, "Tran Body data <redacted> (%d bytes)", int(body.size()));

    std::vector<uint8_t> frame;
    // Puts a fresh key into m_sKey, for a resend too; the reply to this frame is read under it.
    if (!FenwickFrame::BuildRequest(m_pkgHead, body.data(), int32_t(body.size()), m_sKey.data(), frame))
        return kStartNoSocket;
    FENWICK_LOG(3, "Tran Pkg pack finish len = %d", int(frame.size()));
    m_socket->writeData(frame);
    m_socket->readDataToLength(FenwickFrame::kReplyFirstRead, m_timeOut, kReadHead);
    FENWICK_LOG(3, "Tran Send pkg and wait for return");
    m_cReplyCode = 0;
    // From here on a connection error counts against this transfer.
    m_inFlight = true;
    FENWICK_LOG(3, "Tran return for async = %d", 0);
    return kStartOk;
}

void FenwickTransport::recvPkgError()
{
    // Bytes after a damaged frame cannot be trusted to start the next one.
    disconnect();
    // State is cleared before the delegate is called, so a transfer started from within tranFailed
    // counts as a first try.
    m_inFlight = false;
    m_retryTimes = 0;
    DropKept();
    const std::string message = kBadAnswer;
    if (m_transportDelegate)
        m_transportDelegate->tranFailed(kFailAnswer, &message);
}

// Opens two layers: the frame body under m_sKey, then, for a transfer with a ticket, the data
// inside it under m_A1_Key.
void FenwickTransport::HandleAnswer(const std::vector<uint8_t>& frameRest)
{
    FENWICK_LOG(3, "Tran Recv PkgHead recv body len %d, decode", int(frameRest.size()));
    std::vector<uint8_t> body;
    if (!FenwickFrame::ReadReplyBody(frameRest.data(), int32_t(frameRest.size()), m_sKey.data(), body)) {
        FENWICK_LOG(0, "Tran Decrypt error");
        recvPkgError();
        return;
    }
    const uint8_t* cursor = body.data();
    int32_t left = int32_t(body.size());
    uint8_t subCommand = 0;
    uint16_t dataLength = 0;
    uint8_t reservedLength = 0;
    // The reads follow the wire order and stop at the first that fails; the last test makes sure
    // the reserved bytes are really there before they are skipped.
    if (GetChar(&cursor, &left, &m_cReplyCode) != 0 || GetChar(&cursor, &left, &subCommand) != 0 ||
        GetWord(&cursor, &left, &dataLength) != 0 || GetChar(&cursor, &left, &reservedLength) != 0 ||
        left < reservedLength) {
        recvPkgError();
        return;
    }
    FENWICK_LOG(3, "Tran Rsp cReplyCode = %d", int(m_cReplyCode));
    FENWICK_LOG(3, "Tran Rsp SubCmd = %d", int(subCommand));
    FENWICK_LOG(3, "Tran Rsp wDatalen = %d", int(dataLength));
    FENWICK_LOG(3, "Tran Rsp cReserverLen = %d", int(reservedLength));
    // The data is whatever remains, not dataLength bytes. A 100-byte body has 95 left after its
    // five bytes of fields, and with 3 reserved bytes the data is 92.
    cursor += reservedLength;
    left -= reservedLength;

    std::vector<uint8_t> data;
    // An answer to a ticketed transfer with nothing left skips the cipher and gives empty data.
    if (!m_usedTicket) {
        // Sent in clear, so there is no key of this transfer to read the
        // answer under: it is taken as it came.
        data.assign(cursor, cursor + left);
    } else if (left > 0) {
        data.resize(FenwickFrame::kCipherBufferLength);
        int32_t plainLength = FenwickFrame::kCipherBufferLength;
        if (!MivoDecrypt(kCipherVersion, cursor, left, m_A1_Key.data(), data.data(), &plainLength)) {
            FENWICK_LOG(0, "Tran Decrypt error");
            recvPkgError();
            return;
        }
        data.resize(size_t(plainLength));
    }

    // Cleared ahead of the delegate call, as in recvPkgError, but the connection stays open for
    // the next transfer.
    m_inFlight = false;
    m_retryTimes = 0;
    DropKept();
    if (!m_transportDelegate)
        return;
    // A non-zero code drops the data and passes no message; cReplyCode() still gives the code
    // until the next send or reset.
    if (m_cReplyCode == 0)
        m_transportDelegate->tranSuccessWithData(data);
    else
        m_transportDelegate->tranFailed(kFailAnswer, nullptr);
}

void FenwickTransport::onSocketConnected(const std::string& host, uint16_t port)
{
    FENWICK_LOG(3, "***********************************Tran Connect to Server  %s : %u", host.c_str(), unsigned(port));
}

void FenwickTransport::onSocketRead(const std::vector<uint8_t>& bytes, long tag)
{
    // The tag tells which of the two reads has finished.
    if (tag == kReadHead) {
        int32_t rest = 0;
        if (!FenwickFrame::ReadReplyHead(bytes.data(), int32_t(bytes.size()), m_pkgHead, &rest)) {
            recvPkgError();
            return;
        }
        FENWICK_LOG(3, "Tran Recv PkgHead seccess, pkglen = %d, recv body", rest);
        // For a frame length of 120 this asks for 104 bytes, the ETX included.
        m_socket->readDataToLength(size_t(rest), m_timeOut, kReadBody);
        return;
    }
    HandleAnswer(bytes);
}

void FenwickTransport::onSocketDisconnectWithError(const std::string& error)
{
    FENWICK_LOG(3, "FENWICK_TRAN_NETWORK_ERROR  called  error %s", error.c_str());
    if (!m_inFlight)
        return; // an idle connection closing is no failed transfer
    if (m_retryTimes == 0 && m_sTmpData) {
        // Raised before the send, which then picks the next host and leaves the kept arguments
        // alone. It also limits the transfer to one resend.
        m_retryTimes = 1;
        FENWICK_LOG(3, "Transport  trying %u times", unsigned(m_retryTimes));
        // Copies: the send replaces what is kept only on a new transfer,
        // but the arguments must not alias the kept members.
        std::optional<MemSig> st = m_sTmpST;
        std::vector<uint8_t> data = *m_sTmpData;
        if (sendToFenwickTran(m_dwTmpUin, m_dwTmpAppid, m_dwTmpRole, st ? &*st : nullptr, data, m_dwTmpTime) ==
            kStartOk)
            return;
    }
    // Reached after a second break, or when the resend could not start.
    DropKept();
    FENWICK_LOG(3, "FENWICK_TRAN_NETWORK_ERROR  return");
    m_inFlight = false;
    m_retryTimes = 0;
    if (m_transportDelegate)
        m_transportDelegate->tranFailed(kFailNetwork, nullptr);
}

// Only logged; resends and failures are decided in onSocketDisconnectWithError.
void FenwickTransport::onSocketDisconnect()
{
    FENWICK_LOG(3, "***********************************Tran Disconnect from Server");
}
