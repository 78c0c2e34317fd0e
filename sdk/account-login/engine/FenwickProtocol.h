#pragma once

#include "FenwickAsyncSocket.h"
#include "FenwickCallbackProtocol.h"
#include "FenwickNetworkInfo.h"
#include "FenwickPkgHead.h"
#include "FenwickTlv.h"
#include "MemSig.h"
#include "RemortServerList.h"
#include "SdkRunLoop.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The client side of the account-login protocol: one connection to a login
// server, the six requests (password login, picture answer and refresh,
// name to uin, ticket exchange, ping), the fields the replies return, the
// server-time difference and the failover to the next server. One request
// runs at a time; its outcome goes to the delegate from a run-loop turn.
class FenwickProtocol : private FenwickAsyncSocketDelegate
{
public:
    using TlvMap = std::map<std::string, std::shared_ptr<FenwickTlv>>;
    using SigTlvMap = std::map<std::string, TlvMap>; // tag text -> app id text -> ticket

    static constexpr uint16_t kCmdLogin = 0x810;
    static constexpr uint16_t kCmdPing = 0x811;

    enum Function : int32_t
    {
        kNone = 0,
        kLoginWithPasswd = 1,
        kCheckPic = 2,
        kRefreshPic = 3,
        kNameToUin = 4,
        kExchangeSig = 5,
        kPingServer = 6,
    };

    enum PingState : int32_t
    {
        kPingNever = 0,
        kPingRunning = 1,
        kPingAnswered = 2,
        kPingFailed = 3,
    };

    // Start results of the requests.
    static constexpr int32_t kStartOk = 0;
    static constexpr int32_t kStartNoSocket = 1;
    static constexpr int32_t kStartNoServer = 3;
    static constexpr int32_t kStartMissingField = 4;

    // Results in the network report.
    static constexpr int16_t kRstBroken = -2001;
    static constexpr int16_t kRstBadReply = -2006;

    FenwickProtocol(SdkRunLoop& runLoop, uint16_t clientVer, uint32_t pubNo, uint32_t clientType,
                    FenwickProtocolDelegate* delegate);
    ~FenwickProtocol() override;
    FenwickProtocol(const FenwickProtocol&) = delete;
    FenwickProtocol& operator=(const FenwickProtocol&) = delete;

    bool resetProtocol();
    bool setServerIp(const std::string* host, uint16_t port);
    void setLoginAppid(uint32_t appid, uint32_t subAppid);
    int32_t connectToRemortServer();
    void disconnect();
    bool genTGTGTbyPasswd(const uint8_t* passwdDigest, uint32_t uin, int32_t flag, MemSig* outTGTGT);

    int32_t loginWithPasswd(MemSig* passwdSig);
    int32_t checkPic();
    int32_t refreshPic();
    int32_t nameToUin();
    int32_t exchangeSig(MemSig* tgt);
    int32_t pingServer();

    bool decodeTlvList(const uint8_t** cursor, int32_t* left);
    void networkInfoReport(int16_t result, const char* errorText);
    void recvPkgError();
    bool addBasicTlv(std::shared_ptr<FenwickTlv> tlv);
    std::shared_ptr<FenwickTlv> basicTlvByTag(uint16_t tag) const;
    const TlvMap* sigTlvDictByTag(uint16_t tag) const;
    void setPkgHeadUin(uint32_t uin);
    uint32_t pkgHeadUin() const { return m_pkgHead.pkgUin(); }
    bool hasPingServer() const { return m_cPingRst != kPingRunning; }
    void setOtherAppidList(const uint32_t* appids, uint32_t count, uint32_t bitmap);
    uint32_t serverTime() const;

    RemortServerList& stServerinfo() { return *m_stServerinfo; }
    // The transfer channel connects through the same list.
    const std::shared_ptr<RemortServerList>& sharedServerinfo() const { return m_stServerinfo; }
    const SigTlvMap& reslutSigTlvList() const { return m_reslutSigTlvList; }
    uint8_t cReplyCode() const { return m_cReplyCode; }
    int32_t cPingRst() const { return m_cPingRst; }
    int32_t dwDiffTime() const { return m_dwDiffTime; }
    uint32_t dwClientIP() const { return m_dwClientIP; }
    int32_t nowFunction() const { return m_nowFunction; }
    uint16_t retryTimes() const { return m_retryTimes; }
    const stNetworkInfo& stInfo() const { return m_stInfo; }

    // The carrier's name; none (the default, read from the platform at
    // creation when it has one) sends "Unknown".
    void setCrtCarrierName(std::optional<std::string> name) { m_crtCarrierName = std::move(name); }

private:
    // Socket reads: the reply head, then the rest of the frame.
    static constexpr long kReadHead = 1;
    static constexpr long kReadBody = 2;

    int32_t StartRequest(Function function, MemSig* sig);
    bool AppendField(uint16_t tag, std::vector<uint8_t>& body, uint16_t& count);
    bool SendFrame(const std::vector<uint8_t>& body);
    uint32_t LocalTime() const;
    void HandleReply(const std::vector<uint8_t>& frameRest);
    void ReleaseSocket();
    FenwickAsyncSocketDelegate* SocketDelegate() { return this; }

    void onSocketConnected(const std::string& host, uint16_t port) override;
    void onSocketRead(const std::vector<uint8_t>& bytes, long tag) override;
    void onSocketDisconnectWithError(const std::string& error) override;
    void onSocketDisconnect() override;

    SdkRunLoop& m_runLoop;
    FenwickPkgHead m_pkgHead;
    uint8_t m_cReplyCode = 0;
    int32_t m_cPingRst = kPingNever;
    int32_t m_dwDiffTime = 0;
    uint32_t m_dwClientIP = 0;
    std::optional<std::string> m_crtCarrierName;
    TlvMap m_basicInfoTlvList;
    uint32_t m_dwSigAppid = 0;
    SigTlvMap m_reslutSigTlvList;
    std::shared_ptr<RemortServerList> m_stServerinfo = std::make_shared<RemortServerList>();
    // Shared so that a socket dropped from inside its own callback lives
    // until the run loop's next turn.
    std::shared_ptr<FenwickAsyncSocket> m_socket;
    double m_timeOut = 10.0;
    std::array<uint8_t, 16> m_sKey = {};
    std::array<uint8_t, 16> m_A1_Key = {};
    FenwickProtocolDelegate* m_protocolDelegate;
    MemSig* m_retryPara = nullptr; // not owned: the login flow keeps the ticket alive
    uint16_t m_retryTimes = 0;
    int32_t m_nowFunction = kNone;
    std::string m_nowHost;
    uint16_t m_nowPort = 0;
    double m_startTime = 0; // SdkClock seconds
    stNetworkInfo m_stInfo;
};
