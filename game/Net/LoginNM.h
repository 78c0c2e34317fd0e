#pragma once

#include "NPPortwaySocketServiceCallBack.h"
#include "Singleton.h"

class GameSocketService;

namespace Lumora {

// The login manager: the retry rule of logins without a login page, the
// heartbeat timer, the platform login failure texts, the rank-time
// countdown and the add-friend prompt. What it shows and whom it logs out
// it asks of the game through the socket service's port (GameLoginLinks),
// so that it runs without the pages.
class LoginNM : public Vezaz::Singleton<LoginNM>, public NPPortwaySocketServiceCallBack
{
public:
    // Seconds; the lowest heartbeat interval.
    static constexpr float HEART_BEAT_TIME_LIMIT = 10.0f;
    // The failure that ends the automatic retries.
    static constexpr int MAX_AUTO_LOGIN_FAILURES = 5;
    static constexpr int TEXT_RELOGIN_TITLE = 174;
    static constexpr int TEXT_RELOGIN_FAILED = 175;

    LoginNM();
    virtual ~LoginNM();

    // Not owned; the game socket service's single instance when null.
    void SetService(GameSocketService* service) { m_pService = service; }

    // success or a failure that carries a server result: count reset, no
    // retry. Otherwise true while fewer than five consecutive failures.
    bool AutoLoginResult(bool success, bool serverResult);
    int GetAutoLoginFailures() const { return m_iAutoLoginFailures; }
    // The relogin box's answer: 0 confirms the logout.
    void MessageBoxConfirm(void* userData, int result, void* data);

    // Text id of a platform login failure flag; 0 for an unknown one.
    static int GetFailedMsgId(int flag);
    // Flags that the player caused himself: no message.
    static bool IsSilentFailure(int flag);

    void Update(float frameTime);
    void RequestHeartBeat();

    void SetRankTime(float seconds) { m_fRankTime = seconds; }
    float GetRankTime() const { return m_fRankTime; }

    void ActiveAddFriendNotify() { m_bAddFriendArmed = true; }

    // The configuration's two heartbeat intervals, seconds, as the player
    // data sets them (each at least HEART_BEAT_TIME_LIMIT); the socket
    // service takes its interval from the same reply.
    float m_fHeartBeatTime = HEART_BEAT_TIME_LIMIT;
    float m_fHeartBeatTime2 = HEART_BEAT_TIME_LIMIT;
    void SetAddFriendNotify(int percent);
    bool ShowOnceAddFriendNotify();

    void OnAuthSuccess() override;
    void OnAuthFailed(int code) override;
    void DoUpdateSig() override {}

private:
    GameSocketService& Service() const;

    GameSocketService* m_pService; // not owned
    float m_fRankTime;
    bool m_bAddFriendArmed;
    int m_iAddFriendChance; // percent
    int m_iAutoLoginFailures;
};

} // namespace Lumora
