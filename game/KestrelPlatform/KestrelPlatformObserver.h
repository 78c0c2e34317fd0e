#pragma once
#include "LumoraPlatformObserver.h"

namespace Lumora {

class KestrelPlatformUtil;

// Receives the platform layer's results and forwards them into the game:
// logins and wake-ups to the login flow, shares as game events.
class KestrelPlatformObserver : public LumoraPlatformObserver
{
public:
    static constexpr const char* kNoCallbackDesc = "KestrelPlatform Protect: No Callback from Sdk!";

    explicit KestrelPlatformObserver(KestrelPlatformUtil& util) : m_util(util) {}

    void OnLoginNotify(LoginRet& ret) override;
    void OnShareNotify(ShareRet& ret) override;
    void OnWakeupNotify(WakeupRet& ret) override;

    void SetAwaitedPlatform(int platform) { m_waitPlatform = platform; }
    int AwaitedPlatform() const { return m_waitPlatform; }
    // A login whose app never answered: report it as cancelled.
    void KillWaitProcess();

private:
    KestrelPlatformUtil& m_util;
    int m_waitPlatform = 0;
};

} // namespace Lumora
