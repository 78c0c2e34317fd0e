#pragma once

#include "GameLoginLinks.h"
#include "NPPortwaySocketService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CSProto {
struct AccountLoginReq;
}

// The game's one connection to the game server. Its login is two steps:
// the login token (120) with the platform tokens and the device facts, then
// enter game (100); the answer to 100 fills the stores, lets the held
// requests out and starts the follow-ups (182, 196, 138, 168, 184, 192,
// 198). Packets are cut by the total length in their header. Heartbeats
// (122) keep the session; one sent after a loss logs in again, since 122
// waits for the authentication.
//
// Main thread only. Failures of the two login steps go to the login page
// when there is one, else to the login manager's retry rule.
class GameSocketService : public NPPortwaySocketService
{
public:
    static constexpr unsigned int CMD_ENTER_GAME = 100;
    static constexpr unsigned int CMD_LOGIN_TOKEN = 120;
    static constexpr unsigned int CMD_LOGIN_TOKEN_RES = 121;
    static constexpr unsigned int CMD_HEART_BEAT = 122;
    static constexpr unsigned int CMD_TOP_TEN = 182;
    static constexpr unsigned int CMD_ACTIVITY_LIST = 196;
    static constexpr unsigned int CMD_GIFT_HEART_LIST = 138;
    static constexpr unsigned int CMD_MAIL_LIST = 168;
    static constexpr unsigned int CMD_NOTICE_LIST = 184;
    static constexpr unsigned int CMD_BALANCE = 192;
    static constexpr unsigned int CMD_SHARE_STATUS = 198;
    // The login-token request goes out with its whole structure as the body.
    static constexpr int LOGIN_TOKEN_BODY_SIZE = 2694;
    static constexpr uint8_t ENTER_GAME_MODE = 2;
    // Seconds; the lowest heartbeat interval, also the first one.
    static constexpr float HEART_BEAT_TIME_LIMIT = 10.0f;
    // Device texts are read into buffers of this size, NUL included.
    static constexpr size_t DEVICE_TEXT_SIZE = 64;

    // Network types of the traffic counters.
    enum NetworkConnectType
    {
        NETWORK_WIFI = 0,
        NETWORK_MOBILE = 1,
    };

    // Made on first use.
    static GameSocketService* GetInstance();
    // The instance when it has been made, else null (never makes one).
    static GameSocketService* GetExisting();
    // Ends the process-wide instance (tests, shutdown).
    static void DestroyInstance();

    GameSocketService();
    ~GameSocketService() override;

    // What the service reaches outside the connection: the installed
    // answer of its port.
    static GameLoginLinks& Links() { return GameLoginLinks::Get(); }

    uint64_t GetTotalSendBytes(int networkType) const;
    uint64_t GetTotalRecvBytes(int networkType) const;

    // Logs in from scratch on a new connection (first login and retries).
    void StartLogin();
    // The player logged out: a login the service was still trying on its
    // own (after a lost connection) is given up, so that its failure finds
    // no login page to tell of a sign-in the player never tried.
    void AbandonLogin();

    // Heartbeat: 4 zero bytes, no answer awaited.
    void RequestHeartBeat();
    // Once per frame: while online, a heartbeat each time more than the
    // interval has passed since the last.
    void UpdateHeartBeat(float frameTime);
    // seconds, never below HEART_BEAT_TIME_LIMIT
    void SetHeartBeatInterval(float seconds);
    float GetHeartBeatInterval() const { return m_fHeartBeatInterval; }

    // Routes one whole packet (header and body) as if read from the socket;
    // the game data store hands the packets unpacked from a 117 here.
    void HandlePacket(const unsigned char* data, unsigned int size) override;

    void OnAuthSuccess() override;
    // The request layer's update, then a retry that a failure asked for.
    void Update(float frameTime) override;

    unsigned int GetLoginTokenSequence() const { return m_uLoginTokenSeq; }
    unsigned int GetEnterGameSequence() const { return m_uEnterGameSeq; }

    // Fills the login-token request as the link's platform and device say.
    void FillLoginToken(CSProto::AccountLoginReq& request) const;
    // a.b.c.d, each a decimal byte, a most significant; 0 for missing parts.
    static uint32_t ParseClientVersion(const std::string& version);
    // Runs once, after the next successful enter game (requests it sends
    // then go out on the fresh session); replaces an earlier one of the
    // same key.
    void RunAfterNextLogin(const std::string& key, std::function<void()> action);
    bool HasAfterNextLogin(const std::string& key) const;

protected:
    void DoAuth() override;
    void OnPortwaySuccess() override;
    int PackCrsMsg(unsigned int cmd, unsigned char* body, int bodySize, unsigned int sequenceId, unsigned char* out,
                   int& length) override;
    int PackMsg(unsigned int cmd, unsigned int sequenceId, unsigned char* body, int bodySize, unsigned char* out,
                int& length) override;
    int UnPackMsg(unsigned int& cmd, unsigned int& sequenceId, const unsigned char* data, int size, unsigned char* out,
                  int& length) override;
    bool CanSplitPacket(const unsigned char* data, unsigned int size, unsigned int& packetLength) override;
    bool ShouldIgnoreCmd(unsigned int cmd) override;
    bool IsValidSequenceID(unsigned int sequenceId) override;

private:
    void SendLoginToken();
    void SendEnterGame();
    void AfterEnterGame();
    void SendFollowUp(unsigned int cmd);
    void RetryWithoutPage();

    void LoginTokenSuccess(const CSProto::AccountLoginRes& reply, unsigned int sequenceId);
    void LoginTokenFailure(int code, unsigned int sequenceId);
    void EnterGameSuccess(const CSProto::EnterGameRes& reply, unsigned int sequenceId);
    void EnterGameFailure(int code, unsigned int sequenceId);

    unsigned int m_uLoginTokenSeq;
    unsigned int m_uEnterGameSeq;
    float m_fHeartBeatInterval;
    float m_fHeartBeatElapsed;
    // A page-less retry waits for the next update: the failure that asks
    // for it runs inside the layer's own error handling, which closes the
    // connection after its slots have returned.
    bool m_bRetryPending;
    std::vector<std::pair<std::string, std::function<void()>>> m_AfterLogin;
};
