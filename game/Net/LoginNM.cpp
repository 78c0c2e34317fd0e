/*
 * Decides whether a failed login is tried again without a page, and feeds frame time to the socket
 * service's heartbeat. AutoLoginResult keeps the count of consecutive failures, and its return
 * value tells the caller whether to retry. The add-friend prompt is a one-shot chain: arming it
 * lets one chance be set, and the next draw uses that chance up.
 */
#include "LoginNM.h"

#include "GameLoginLinks.h"
#include "GameSocketService.h"

namespace Lumora {

namespace {

// Platform login failure flags and their text ids.
const struct
{
    int flag;
    int textId;
} kFailedTexts[] = {
    {0, 89},    {4096, 90}, {4097, 91}, {4098, 92}, {4099, 93}, {4100, 94},
    {4101, 95}, {8192, 96}, {8193, 97}, {8194, 98}, {8195, 99}, {8196, 100},
};

// Cancelled in the messaging app, cancelled or denied in the chat app.
const int kSilentFlags[] = {4097, 8194, 8195};

} // namespace

LoginNM::LoginNM()
    : m_pService(nullptr), m_fRankTime(0.0f), m_bAddFriendArmed(false), m_iAddFriendChance(0), m_iAutoLoginFailures(0)
{}

LoginNM::~LoginNM() = default;

GameSocketService& LoginNM::Service() const
{
    // Without a service set, this creates the shared one on first use, so even Update can bring it
    // into being.
    return m_pService != nullptr ? *m_pService : *GameSocketService::GetInstance();
}

bool LoginNM::AutoLoginResult(bool success, bool serverResult)
{
    if (success || serverResult) {
        m_iAutoLoginFailures = 0;
        return false;
    }
    // Failures one to four return true; the fifth resets the count and returns false, so the next
    // round again has its full number of tries.
    ++m_iAutoLoginFailures;
    if (m_iAutoLoginFailures < MAX_AUTO_LOGIN_FAILURES)
        return true;
    m_iAutoLoginFailures = 0;
    // During a game the player is not interrupted; the next heartbeat
    // starts another round of retries.
    GameLoginLinks& links = GameLoginLinks::Get();
    if (!links.IsInGame()) {
        links.ShowReloginFailed(TEXT_RELOGIN_TITLE, TEXT_RELOGIN_FAILED);
        links.LogoutButWaitConfirm();
    }
    return false;
}

void LoginNM::MessageBoxConfirm(void* userData, int result, void*)
{
    // userData is only tested for null, never read.
    if (userData != nullptr && result == 0)
        GameLoginLinks::Get().Logout();
}

int LoginNM::GetFailedMsgId(int flag)
{
    for (const auto& entry : kFailedTexts) {
        if (entry.flag == flag)
            return entry.textId;
    }
    return 0;
}

bool LoginNM::IsSilentFailure(int flag)
{
    for (int silent : kSilentFlags) {
        if (silent == flag)
            return true;
    }
    return false;
}

void LoginNM::Update(float frameTime)
{
    Service().UpdateHeartBeat(frameTime);
    if (m_fRankTime > 0.0f) {
        m_fRankTime -= frameTime;
        if (m_fRankTime < 0.0f)
            m_fRankTime = 0.0f;
    }
}

void LoginNM::RequestHeartBeat()
{
    Service().RequestHeartBeat();
}

void LoginNM::SetAddFriendNotify(int percent)
{
    if (!m_bAddFriendArmed)
        return;
    // Disarming makes the first percentage count; later calls change nothing until the prompt is
    // armed again.
    m_bAddFriendArmed = false;
    m_iAddFriendChance = percent;
}

bool LoginNM::ShowOnceAddFriendNotify()
{
    int draw = GameLoginLinks::Get().Random(100);
    int chance = m_iAddFriendChance;
    m_bAddFriendArmed = false;
    m_iAddFriendChance = 0;
    // With a chance of 30, a draw of 29 shows the prompt and 30 does not.
    return draw < chance;
}

void LoginNM::OnAuthSuccess()
{
    GameLoginLinks::Get().LoginSucceeded();
}

void LoginNM::OnAuthFailed(int) {}

} // namespace Lumora
