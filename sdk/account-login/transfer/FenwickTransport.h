#pragma once

#include "FenwickAsyncSocket.h"
#include "FenwickPkgHead.h"
#include "FenwickTranCallbackProtocol.h"
#include "MemSig.h"
#include "RemortServerList.h"
#include "SdkRunLoop.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Sends one block of application data to the account servers with command
// 0x812 on a connection of its own and hands back the answer. With a ticket
// the data travels enciphered under the ticket's key, prefixed by the server
// time; the answer's data is deciphered under the key of the last ticket.
// A broken connection is retried once, on the next server.
class FenwickTransport : private FenwickAsyncSocketDelegate
{
public:
    static constexpr uint16_t kCmdTransfer = 0x812;
    static constexpr int32_t kStartOk = 0;
    static constexpr int32_t kStartNoSocket = 1;
    static constexpr int32_t kStartNoServer = 3;
    static constexpr int32_t kFailNetwork = 1;
    static constexpr int32_t kFailAnswer = 16;

    FenwickTransport(SdkRunLoop& runLoop, uint16_t clientVer, uint32_t pubNo, uint32_t clientType,
                     FenwickTranCallbackProtocol* delegate);
    ~FenwickTransport() override;
    FenwickTransport(const FenwickTransport&) = delete;
    FenwickTransport& operator=(const FenwickTransport&) = delete;

    bool resetTransport();
    bool setServerIp(const std::string* host, uint16_t port);
    int32_t connectToRemortServer();
    void disconnect();
    // The ticket and the data are kept for the resend.
    int32_t sendToFenwickTran(uint32_t uin, uint32_t appid, uint32_t role, const MemSig* st,
                              const std::vector<uint8_t>& data, uint32_t svrTime);
    void recvPkgError();

    // The server list; FenwickTranSdk shares the SDK's list.
    RemortServerList& stServerinfo() { return *m_stServerinfo; }
    void setStServerinfo(std::shared_ptr<RemortServerList> list);
    uint8_t cReplyCode() const { return m_cReplyCode; }
    uint16_t retryTimes() const { return m_retryTimes; }

private:
    static constexpr long kReadHead = 1;
    static constexpr long kReadBody = 2;

    void ReleaseSocket();
    void DropKept();
    void HandleAnswer(const std::vector<uint8_t>& frameRest);
    FenwickAsyncSocketDelegate* SocketDelegate() { return this; }

    void onSocketConnected(const std::string& host, uint16_t port) override;
    void onSocketRead(const std::vector<uint8_t>& bytes, long tag) override;
    void onSocketDisconnectWithError(const std::string& error) override;
    void onSocketDisconnect() override;

    SdkRunLoop& m_runLoop;
    FenwickPkgHead m_pkgHead;
    uint8_t m_cReplyCode = 0;
    std::shared_ptr<RemortServerList> m_stServerinfo;
    std::shared_ptr<FenwickAsyncSocket> m_socket;
    double m_timeOut = 10.0;
    std::array<uint8_t, 16> m_sKey = {};
    std::array<uint8_t, 16> m_A1_Key = {};
    FenwickTranCallbackProtocol* m_transportDelegate;
    uint16_t m_retryTimes = 0;
    uint32_t m_dwTmpUin = 0;
    uint32_t m_dwTmpAppid = 0;
    uint32_t m_dwTmpRole = 0;
    uint32_t m_dwTmpTime = 0;
    std::optional<MemSig> m_sTmpST;
    std::optional<std::vector<uint8_t>> m_sTmpData;
    bool m_usedTicket = false; // the transfer in flight went with a ticket
    bool m_inFlight = false;
};
