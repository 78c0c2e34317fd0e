#pragma once

#include "NPBaseSocket.h"
#include "NPRecvBuffer.h"
#include "NPSlotBase2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Where a request's answer goes. The layer hands over the answer's command
// id and its body as received; the slot decodes the body into the reply
// type its owner expects (game/Protocol's CSReplySlot) and only then calls
// the owner. Invoke returns 0 once the owner has the reply, or a nonzero
// code when the body is not that reply: the owner was not called, and the
// request then fails through its failure slot with that code.
class NPRequestSuccessSlot
{
public:
    virtual ~NPRequestSuccessSlot() = default;
    virtual int Invoke(unsigned int cmd, const unsigned char* body, unsigned int length, unsigned int sequenceId) = 0;
    // The object the slot calls into (RemoveRequest(owner)).
    virtual void* GetThis() const = 0;
};
typedef NPSlotBase2<int, unsigned int> NPRequestFailureSlot; // code, sequence id

// One pending request, kept by sequence id until it is answered or failed.
struct RequestCallBack
{
    enum State
    {
        STATE_CACHED = 0, // recorded, waiting for the authentication
        STATE_SENT = 1,   // written, waiting for the answer
        STATE_FAILED = 2, // failure slot called
        STATE_DONE = 3,   // answered or withdrawn
        // Could not be packed: nothing was written, and the failure slot is
        // called with failCode at the next update (the caller gets the
        // sequence id first).
        STATE_PACK_FAILED = 4,
    };

    unsigned int sequenceId = 0;
    unsigned int cmd = 0;
    int state = STATE_CACHED;
    std::vector<unsigned char> packed; // the request exactly as it goes on the wire
    double time = 0.0;                 // seconds: recorded, then last written
    int failCode = 0;
    std::unique_ptr<NPRequestFailureSlot> failure;
    std::unique_ptr<NPRequestSuccessSlot> success;
};

// Requests and responses over one socket: sequence ids, requests held back
// until the connection has logged in (except those ShouldIgnoreCmd lets
// through), the 20 s answer time-out, packet splitting of the received
// stream and matching of answers by sequence id. Every request ends in
// exactly one of its two slots, or in none when its owner withdrew it.
//
// Subclasses supply authentication (DoAuth), packing (PackCrsMsg), packet
// boundaries (CanSplitPacket) and packet handling (HandlePacket). Main
// thread only; a slot may send or withdraw requests, records are erased
// only at the start of Update.
class NPSocketService : public NPSocketCallBack
{
public:
    enum LoginState
    {
        LOGIN_NONE = 0,
        LOGIN_AUTHENTICATING = 1,
        LOGIN_AUTHENTICATED = 2
    };
    enum SocketState
    {
        SOCKET_NONE = 0,
        SOCKET_CONNECTING = 1,
        SOCKET_CONNECTED = 2
    };

    // Failure codes of this layer.
    static constexpr int ERROR_TIMEOUT = 10001;
    static constexpr int ERROR_CONNECTION_LOST = 10002;
    static constexpr int ERROR_NO_NETWORK = 10003;
    static constexpr int ERROR_AUTH_FAILED = 10005;
    // Longest packed request the layer records and writes.
    static constexpr int MAX_PACKED_SIZE = 32768;
    // Given to the failure slot of a request longer than MAX_PACKED_SIZE.
    static constexpr int ERROR_PACKED_TOO_LONG = -1;
    static constexpr float REQUEST_TIMEOUT = 20.0f;
    // Most received bytes kept while no whole packet is there. No packet of
    // these servers comes near it (the game's total length is 16 bits), so a
    // larger backlog is a peer whose packet never completes.
    static constexpr uint32_t MAX_RECV_BACKLOG = 262144;

    // Called with the code and the ids it failed.
    typedef std::function<void(int, const std::vector<unsigned int>&)> ErrorListener;
    typedef std::function<void(unsigned int)> ResponseListener;
    typedef std::function<double()> Clock;

    NPSocketService();
    ~NPSocketService() override;
    NPSocketService(const NPSocketService&) = delete;
    NPSocketService& operator=(const NPSocketService&) = delete;

    void OnSocketDidConnectToHost(NPBaseSocket* socket, const char* host, int port) override;
    void OnSocketDidReadData(NPBaseSocket* socket, const unsigned char* data, int length) override;
    void OnSocketError(NPBaseSocket* socket, NPSocketError error) override;
    NPRecvBuffer* GetRecvBuffer(NPBaseSocket* socket) override;

    // Time-outs, deferred failures and erasing of finished records.
    virtual void Update(float frameTime);

    // Returns the request's sequence id. The service keeps the slots (either
    // may be null) until the request is over.
    unsigned int SendCrsMsg(unsigned int cmd, unsigned char* body, int bodySize,
                            std::unique_ptr<NPRequestSuccessSlot> success,
                            std::unique_ptr<NPRequestFailureSlot> failure);
    // Withdraws a request: its slots are never called.
    void RemoveRequest(unsigned int sequenceId);
    // Withdraws every request whose success or failure slot calls into owner.
    void RemoveRequest(void* owner);

    // A list with the same hosts and ports keeps the connection; any other
    // closes it.
    void SetHostInfoVec(const std::vector<NPHostInfo>& hosts);
    // logout: pending requests are withdrawn first.
    void Close(bool logout);
    void Connect();
    void Login();

    virtual void OnAuthSuccess();
    virtual void OnAuthFailed();
    virtual bool ShouldIgnoreCmd(unsigned int cmd);
    virtual void HandleError(int code);

    void SetClock(Clock clock);
    void SetErrorListener(ErrorListener listener) { m_errorListener = std::move(listener); }
    void SetResponseListener(ResponseListener listener) { m_responseListener = std::move(listener); }

    int GetLoginState() const { return m_iLoginState; }
    int GetSocketState() const { return m_iSocketState; }
    int GetNetworkType() const { return m_iNetworkType; }
    unsigned int GetSentBytes(int networkType) const;
    unsigned int GetRecvBytes(int networkType) const;
    const std::vector<NPHostInfo>& GetHostInfoVec() const { return m_hostInfoVec; }
    // Records still in the table, whatever their state.
    size_t GetRequestCount() const { return m_requests.size(); }

protected:
    virtual void DoAuth() = 0;
    // Packs a request into out; length holds the capacity on entry and the
    // packed size on return. Returns 0, or the codec's negative code when
    // packing failed (nothing is then written).
    virtual int PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId,
                           unsigned char* out, int& length) = 0;
    // True when data starts with a whole packet; packetLength gets its size.
    virtual bool CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength) = 0;
    virtual void HandlePacket(const unsigned char* data, unsigned int size) = 0;

    // For CanSplitPacket (or HandlePacket) when the received bytes can never
    // form a packet, e.g. a total length below the header: the connection is
    // dropped as if it had ended, so the stream neither stalls nor goes on
    // out of step. Also what a backlog over MAX_RECV_BACKLOG leads to.
    void OnProtocolError();

    // For answers (sequence id not 0): hands the body to the waiting
    // request's success slot; a body its slot cannot decode fails the
    // request with the slot's code instead (the connection stays).
    void HandleRequestResponse(unsigned int sequenceId, unsigned int cmd, const unsigned char* body,
                               unsigned int length);
    // Fails every cached request, and every sent one unless onlyCached.
    void RemoveAllRequest(int code, bool onlyCached);
    void SendAllCachedMsg();
    void SendData(const unsigned char* data, int length);

    bool m_bConnectByRequest; // the connection was opened by SendCrsMsg, not by a login

private:
    void AddRequestCallBack(unsigned int sequenceId, unsigned int cmd, const unsigned char* packed, int length,
                            std::unique_ptr<NPRequestSuccessSlot> success,
                            std::unique_ptr<NPRequestFailureSlot> failure);
    void SendRequest(unsigned int sequenceId);
    void ProcessPackets();
    // The connection is over: closed in login state 0, else every request fails.
    void ConnectionEnded();
    double Now() const;
    void Fail(RequestCallBack& request, int code);

    unsigned int m_uSequence;
    float m_fRequestTimeout;
    // The current connection's bytes not yet cut into packets; the socket
    // reads straight into it.
    NPRecvBuffer m_recv;
    NPBaseSocket* m_pSocket;
    int m_iLoginState;
    std::map<unsigned int, RequestCallBack> m_requests;
    ErrorListener m_errorListener;
    ResponseListener m_responseListener;
    std::vector<unsigned int> m_timedOutIds;
    std::vector<NPHostInfo> m_hostInfoVec;
    bool m_bSentSinceUpdate;
    unsigned int m_sentBytes[2];
    unsigned int m_recvBytes[2];
    int m_iNetworkType;
    bool m_bStop;
    int m_iSocketState;
    Clock m_clock;
};
