/*
 * Keeps requests in one map keyed by sequence id and carries each from cached or sent to an end
 * state, over one socket at a time. SendCrsMsg packs and records a request, then sends it at once
 * when logged in, or leaves it for OnAuthSuccess to flush. Received bytes gather in m_recv, where
 * ProcessPackets cuts them into packets; HandleRequestResponse matches an answer to its record.
 * Ending a request only changes its state, and the next Update erases the record, so a reference
 * to it holds while its slots run.
 */
#include "NPSocketService.h"

#include "Debug.h"
#include "NPNetWorkUtils.h"
#include "NPSocketManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

NPSocketService::NPSocketService()
    : m_bConnectByRequest(true), m_uSequence(0), m_fRequestTimeout(REQUEST_TIMEOUT), m_pSocket(nullptr),
      m_iLoginState(LOGIN_NONE), m_bSentSinceUpdate(false), m_sentBytes{0, 0}, m_recvBytes{0, 0},
      m_iNetworkType(NETWORK_NONE), m_bStop(false), m_iSocketState(SOCKET_NONE)
{
    // The manager keeps this plain pointer and calls Update through it, so the destructor has to
    // take it off the list again.
    NPSocketManager::AddSocketSerivce(this);
}

NPSocketService::~NPSocketService()
{
    // Requests still outstanding get no failure call here; their slots are destroyed with the map.
    NPSocketManager::RemoveSocketService(this);
    Close(false);
}

void NPSocketService::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

double NPSocketService::Now() const
{
    // Time-outs are differences between two of these values, so changing the clock while requests
    // are out distorts their age.
    return m_clock ? m_clock() : NPNetWorkUtils::GetCurTime();
}

unsigned int NPSocketService::GetSentBytes(int networkType) const
{
    // Another type, such as NETWORK_NONE, gives 0 instead of indexing outside the two counters.
    return networkType == NETWORK_WIFI || networkType == NETWORK_MOBILE ? m_sentBytes[networkType] : 0;
}

unsigned int NPSocketService::GetRecvBytes(int networkType) const
{
    return networkType == NETWORK_WIFI || networkType == NETWORK_MOBILE ? m_recvBytes[networkType] : 0;
}

// --- requests ---------------------------------------------------------------

unsigned int NPSocketService::SendCrsMsg(unsigned int cmd, unsigned char* body, int bodySize,
                                         std::unique_ptr<NPRequestSuccessSlot> success,
                                         std::unique_ptr<NPRequestFailureSlot> failure)
{
    // After 4294967295 the counter wraps to 0, and the second increment makes the id 1.
    unsigned int sequenceId = ++m_uSequence;
    if (sequenceId == 0) // 0 marks a notification on the wire
        sequenceId = ++m_uSequence;

    unsigned char packed[MAX_PACKED_SIZE];
    int length = MAX_PACKED_SIZE;
    int result = PackCrsMsg(cmd, body, bodySize, sequenceId, packed, length);
    // A nonzero result from packing is passed on as the failure code; a zero result with a length
    // out of range becomes ERROR_PACKED_TOO_LONG.
    if (result != 0 || length < 0 || length > MAX_PACKED_SIZE) {
        // Nothing goes on the wire; the caller hears of it through the
        // failure slot at the next update, once it holds the sequence id.
        int code = result != 0 ? result : ERROR_PACKED_TOO_LONG;
        Debug::Trace("SendCrsMsg: request %u of command %u not sent (%d)\n", sequenceId, cmd, code);
        AddRequestCallBack(sequenceId, cmd, packed, 0, std::move(success), std::move(failure));
        RequestCallBack& request = m_requests[sequenceId];
        // Replaces the cached state just set, so that neither SendAllCachedMsg nor
        // RemoveAllRequest picks the record up and only Update fails it.
        request.state = RequestCallBack::STATE_PACK_FAILED;
        request.failCode = code;
        return sequenceId;
    }

    if (m_iLoginState == LOGIN_AUTHENTICATED) {
        AddRequestCallBack(sequenceId, cmd, packed, length, std::move(success), std::move(failure));
        SendRequest(sequenceId);
        m_bSentSinceUpdate = true;
        return sequenceId;
    }

    bool passes = ShouldIgnoreCmd(cmd);
    AddRequestCallBack(sequenceId, cmd, packed, length, std::move(success), std::move(failure));
    // A command that passes goes out whatever the login state; any other stays cached, and the
    // first one also starts the login.
    if (passes) {
        SendRequest(sequenceId);
        m_bSentSinceUpdate = true;
    } else if (m_iLoginState == LOGIN_NONE) {
        m_bConnectByRequest = true;
        Connect();
        // Set after Connect, whose Close resets the login state, and before DoAuth, so that a
        // request sent from inside DoAuth does not start a second login.
        m_iLoginState = LOGIN_AUTHENTICATING;
        DoAuth();
    }
    return sequenceId;
}

void NPSocketService::AddRequestCallBack(unsigned int sequenceId, unsigned int cmd, const unsigned char* packed,
                                         int length, std::unique_ptr<NPRequestSuccessSlot> success,
                                         std::unique_ptr<NPRequestFailureSlot> failure)
{
    RequestCallBack& request = m_requests[sequenceId];
    request.sequenceId = sequenceId;
    request.cmd = cmd;
    request.state = RequestCallBack::STATE_CACHED;
    // The record needs its own copy, because the packed bytes lie on SendCrsMsg's stack and may be
    // sent much later.
    request.packed.assign(packed, packed + length);
    request.time = Now();
    request.failCode = 0;
    request.success = std::move(success);
    request.failure = std::move(failure);
}

void NPSocketService::SendRequest(unsigned int sequenceId)
{
    auto it = m_requests.find(sequenceId);
    if (it == m_requests.end())
        return;
    RequestCallBack& request = it->second;
    request.state = RequestCallBack::STATE_SENT;
    // The time-out counts from the write, not from the call: a request that waited 30 s for the
    // login still gets its full time.
    request.time = Now();
    SendData(request.packed.data(), int(request.packed.size()));
}

void NPSocketService::SendData(const unsigned char* data, int length)
{
    // Without a socket the bytes are dropped, while the request stays marked as sent and ends by
    // time-out.
    if (m_pSocket == nullptr || length <= 0)
        return;
    // Bytes written before the connection is reported have no network type yet and are not
    // counted.
    if (m_iNetworkType == NETWORK_WIFI || m_iNetworkType == NETWORK_MOBILE)
        m_sentBytes[m_iNetworkType] += unsigned(length);
    m_pSocket->SendData(data, length);
}

void NPSocketService::SendAllCachedMsg()
{
    // Ids ascend in the order the requests were sent. Collected first: a
    // write may lead to new requests.
    std::vector<unsigned int> cached;
    for (const auto& entry : m_requests) {
        if (entry.second.state == RequestCallBack::STATE_CACHED)
            cached.push_back(entry.first);
    }
    for (unsigned int id : cached) {
        auto it = m_requests.find(id);
        // An earlier write in this loop may have ended or already sent this request.
        if (it != m_requests.end() && it->second.state == RequestCallBack::STATE_CACHED)
            SendRequest(id);
    }
}

void NPSocketService::RemoveRequest(unsigned int sequenceId)
{
    auto it = m_requests.find(sequenceId);
    // Neither slot is called, and an answer that still arrives is ignored because the state is no
    // longer cached or sent.
    if (it != m_requests.end())
        it->second.state = RequestCallBack::STATE_DONE;
}

void NPSocketService::RemoveRequest(void* owner)
{
    // A slot whose GetThis is null would otherwise match and lose its request.
    if (owner == nullptr)
        return;
    for (auto& entry : m_requests) {
        RequestCallBack& request = entry.second;
        // One matching slot is enough to withdraw the whole request, even if the other slot
        // belongs to someone else.
        if ((request.success && request.success->GetThis() == owner) ||
            (request.failure && request.failure->GetThis() == owner))
            request.state = RequestCallBack::STATE_DONE;
    }
}

void NPSocketService::Fail(RequestCallBack& request, int code)
{
    // Set before the slot runs, so that a nested RemoveAllRequest or a late answer cannot end the
    // request a second time.
    request.state = RequestCallBack::STATE_FAILED;
    if (request.failure)
        request.failure->Invoke(code, request.sequenceId);
}

void NPSocketService::RemoveAllRequest(int code, bool onlyCached)
{
    auto outstanding = [onlyCached](const RequestCallBack& request) {
        // Requests that failed to pack are left out: Update reports them with their own code.
        return request.state == RequestCallBack::STATE_CACHED ||
               (!onlyCached && request.state == RequestCallBack::STATE_SENT);
    };
    std::vector<unsigned int> ids;
    for (const auto& entry : m_requests) {
        if (outstanding(entry.second))
            ids.push_back(entry.first);
    }
    // A slot may send or withdraw requests: each id is looked up again, and
    // requests sent from inside a slot are not failed by this call.
    std::vector<unsigned int> failed;
    for (unsigned int id : ids) {
        auto it = m_requests.find(id);
        if (it == m_requests.end() || !outstanding(it->second))
            continue;
        failed.push_back(id);
        Fail(it->second, code);
    }
    // The listener hears once, after the slots, with the ids that were really failed; it is not
    // called for an empty list.
    if (!failed.empty() && m_errorListener)
        m_errorListener(code, failed);
}

void NPSocketService::HandleRequestResponse(unsigned int sequenceId, unsigned int cmd, const unsigned char* body,
                                            unsigned int length)
{
    auto it = m_requests.find(sequenceId);
    if (it == m_requests.end())
        return;
    RequestCallBack& request = it->second;
    if (request.state != RequestCallBack::STATE_CACHED && request.state != RequestCallBack::STATE_SENT)
        return;
    // Marked before the slot runs: if the slot closes the service or fails the outstanding
    // requests, this one is not failed as well.
    request.state = RequestCallBack::STATE_DONE;
    // Without a success slot the answer counts as accepted, and the response listener is still
    // told.
    int code = request.success ? request.success->Invoke(cmd, body, length, sequenceId) : 0;
    if (code != 0) {
        // The slot did not call its owner, so the request still waits for an
        // ending; records are erased only by Update, so `request` holds.
        Debug::Trace("NPSocketService: answer %u (command %u) not decoded (%d)\n", sequenceId, cmd, code);
        Fail(request, code);
        if (m_errorListener)
            m_errorListener(code, std::vector<unsigned int>{sequenceId});
        return;
    }
    if (m_responseListener)
        m_responseListener(sequenceId);
}

void NPSocketService::Update(float)
{
    // Answered, withdrawn and failed records go, with their slots. A record
    // failed during the previous update or socket callback had its slot
    // called already; a late answer then finds nothing and is ignored.
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        // Erasing comes before this update calls any slot; requests failed further down keep their
        // records until the next Update.
        int state = it->second.state;
        if (state == RequestCallBack::STATE_DONE || state == RequestCallBack::STATE_FAILED)
            it = m_requests.erase(it);
        else
            ++it;
    }
    if (!m_requests.empty()) {
        // Ids are collected first because a slot may add requests to the map or withdraw others
        // while it runs.
        std::vector<unsigned int> unpacked;
        std::vector<unsigned int> sent;
        for (const auto& entry : m_requests) {
            if (entry.second.state == RequestCallBack::STATE_PACK_FAILED)
                unpacked.push_back(entry.first);
            else if (entry.second.state == RequestCallBack::STATE_SENT)
                sent.push_back(entry.first);
        }
        // These end through their failure slot alone; m_errorListener is not called for them.
        for (unsigned int id : unpacked) {
            auto it = m_requests.find(id);
            if (it != m_requests.end() && it->second.state == RequestCallBack::STATE_PACK_FAILED)
                Fail(it->second, it->second.failCode);
        }
        const double now = Now();
        for (unsigned int id : sent) {
            auto it = m_requests.find(id);
            if (it == m_requests.end() || it->second.state != RequestCallBack::STATE_SENT)
                continue;
            // Strictly more than the time-out: an answer at exactly 20 s counts.
            if (now - it->second.time > double(m_fRequestTimeout)) {
                // A time-out by itself ends just this request; the connection and the login stay
                // up.
                m_timedOutIds.push_back(id);
                Fail(it->second, ERROR_TIMEOUT);
            }
        }
        if (!m_timedOutIds.empty() && m_errorListener)
            m_errorListener(ERROR_TIMEOUT, m_timedOutIds);
        m_timedOutIds.clear();
    }

    if (m_bSentSinceUpdate) {
        m_bSentSinceUpdate = false;
        // Checked only after SendCrsMsg has written something, so an idle connection is not
        // dropped here when the network goes away.
        if (m_iLoginState == LOGIN_AUTHENTICATED && !NPNetWorkUtils::IsNetworkAvailable())
            HandleError(ERROR_NO_NETWORK);
    }
}

// --- connection ---------------------------------------------------------------

void NPSocketService::SetHostInfoVec(const std::vector<NPHostInfo>& hosts)
{
    bool same = hosts.size() == m_hostInfoVec.size();
    for (size_t i = 0; same && i < hosts.size(); ++i) {
        // Hosts are compared position by position, so the same hosts in another order count as a
        // change.
        same = std::strncmp(hosts[i].host, m_hostInfoVec[i].host, NPHostInfo::HOST_SIZE) == 0 &&
               hosts[i].port == m_hostInfoVec[i].port;
    }
    if (same)
        return;
    m_hostInfoVec = hosts;
    // Requests survive this: cached ones wait for the next login, and sent ones run on towards
    // their time-out.
    Close(false);
}

void NPSocketService::Close(bool logout)
{
    if (logout) {
        // A logout withdraws the requests silently, without failure calls; otherwise they keep
        // their state.
        for (auto& entry : m_requests)
            entry.second.state = RequestCallBack::STATE_DONE;
    }
    m_iLoginState = LOGIN_NONE;
    if (m_pSocket) {
        m_pSocket->CloseSocket();
        // Deletion is only queued, since Close may run inside this socket's own callback. With
        // m_pSocket null, the callbacks below no longer recognise the old socket.
        NPSocketManager::DestroySocket(m_pSocket);
        m_pSocket = nullptr;
    }
    m_iSocketState = SOCKET_NONE;
    m_iNetworkType = NETWORK_NONE;
    // Ends the loop in ProcessPackets when a packet's handler was what closed the connection.
    m_bStop = true;
}

void NPSocketService::Connect()
{
    // A connection being made or already up is kept, so Login can authenticate again over it.
    if (m_iSocketState != SOCKET_NONE)
        return;
    Close(false);
    m_pSocket = NPSocketManager::CreateSocket(this);
    m_pSocket->Connect(m_hostInfoVec);
    // Left-over bytes of the old connection must not be joined to the new stream. No read can come
    // in between, as socket callbacks run only from NPSocketManager::Update.
    m_recv.Clear();
    m_iSocketState = SOCKET_CONNECTING;
}

void NPSocketService::Login()
{
    Connect();
    m_iLoginState = LOGIN_AUTHENTICATING;
    DoAuth();
}

void NPSocketService::OnAuthSuccess()
{
    // Set before the flush, so that a request made during it is sent directly instead of being
    // cached.
    m_iLoginState = LOGIN_AUTHENTICATED;
    SendAllCachedMsg();
}

void NPSocketService::OnAuthFailed()
{
    HandleError(ERROR_AUTH_FAILED);
}

bool NPSocketService::ShouldIgnoreCmd(unsigned int)
{
    // By default no command goes out ahead of the login.
    return false;
}

void NPSocketService::HandleError(int code)
{
    // The failure slots run while the socket and login state still stand; Close resets both
    // afterwards.
    RemoveAllRequest(code, false);
    Close(false);
}

// --- socket callbacks -------------------------------------------------------

void NPSocketService::OnSocketDidConnectToHost(NPBaseSocket* socket, const char*, int)
{
    if (socket != m_pSocket)
        return;
    m_iSocketState = SOCKET_CONNECTED;
    // Read once per connection: its traffic is counted under this type until Close.
    m_iNetworkType = NPNetWorkUtils::GetCurrentNetworkType();
}

NPRecvBuffer* NPSocketService::GetRecvBuffer(NPBaseSocket* socket)
{
    // The null check matters after Close, when a null socket would equal m_pSocket. A socket that
    // is not the current one must not write into m_recv.
    return socket != nullptr && socket == m_pSocket ? &m_recv : nullptr;
}

void NPSocketService::OnSocketDidReadData(NPBaseSocket* socket, const unsigned char* data, int length)
{
    // The bytes are already at the end of m_recv (GetRecvBuffer).
    if (socket != m_pSocket || data == nullptr || length <= 0)
        return;
    if (m_iNetworkType == NETWORK_WIFI || m_iNetworkType == NETWORK_MOBILE)
        m_recvBytes[m_iNetworkType] += unsigned(length);
    ProcessPackets();
}

void NPSocketService::ProcessPackets()
{
    // Close, which Connect also calls, leaves the flag set, so it has to be cleared before
    // cutting.
    m_bStop = false;
    // If packets of 10 and 30 bytes arrive as a first read of 25, the first is handled and 15
    // bytes stay held until the other 15 come.
    while (!m_bStop && m_recv.Size() > 0) {
        // A size past 32 bits is far beyond the backlog bound below.
        const unsigned int held = unsigned(std::min<size_t>(m_recv.Size(), MAX_RECV_BACKLOG + 1));
        unsigned int packetLength = 0;
        if (!CanSplitPacket(m_recv.Data(), held, packetLength))
            break;
        // A hook that claims more than is there, or nothing, would overrun
        // the buffer or loop for ever.
        if (packetLength == 0 || packetLength > held)
            break;
        // Taken before the handler runs: the bytes stay readable until the
        // next read (NPRecvBuffer), and a handler that closes the connection
        // leaves the buffer to the next Connect, which clears it.
        const unsigned char* packet = m_recv.Data();
        m_recv.Consume(packetLength);
        HandlePacket(packet, packetLength);
    }
    // The handler may have closed or even reopened the connection, so the backlog check must not
    // judge it by the old bytes.
    if (m_bStop)
        return;
    // What is left is less than one packet; more than any packet can be
    // would only grow for ever.
    if (m_recv.Size() > MAX_RECV_BACKLOG)
        OnProtocolError();
}

void NPSocketService::OnProtocolError()
{
    // With no socket the connection has already ended, and ending it again would fail requests
    // waiting for the next one.
    if (m_pSocket == nullptr)
        return;
    Debug::Trace("NPSocketService: %zu received bytes cannot be cut into packets, connection dropped\n", m_recv.Size());
    ConnectionEnded();
}

void NPSocketService::OnSocketError(NPBaseSocket* socket, NPSocketError)
{
    if (socket != m_pSocket)
        return;
    // The kind of error makes no difference: a connect time-out and a reset are handled alike.
    ConnectionEnded();
}

void NPSocketService::ConnectionEnded()
{
    // With no login under way or done, requests are not failed; only the socket is put away so
    // that Connect can start afresh.
    if (m_iLoginState == LOGIN_NONE) {
        Close(false);
        return;
    }
    // The code depends on whether the device has a network at this moment; HandleError then fails
    // the cached and sent requests with it and closes.
    HandleError(NPNetWorkUtils::IsNetworkAvailable() ? ERROR_CONNECTION_LOST : ERROR_NO_NETWORK);
}
