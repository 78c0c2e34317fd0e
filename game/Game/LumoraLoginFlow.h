#pragma once

#include "KestrelLoginFlow.h"

namespace Lumora {

// The game's answers to the platform bridge (installed in the game's wiring
// table): a platform login that succeeded starts the game server's login
// with the bridge's tokens, one that failed goes back to the login road's
// page (or logs the player out when there is none), and a wake-up from the
// other app checks that the same player is still the one logged in.
class LumoraLoginFlow : public KestrelLoginFlow
{
public:
    static constexpr unsigned int CMD_GAME_START_TYPE = 204;
    static constexpr int TEXT_WAKEUP_TITLE = 101;
    // By the recorded platform: other open id, other platform.
    static constexpr int TEXT_OTHER_ID_MIVO = 102;
    static constexpr int TEXT_OTHER_PLATFORM_MIVO = 103;
    static constexpr int TEXT_OTHER_ID_TESSEL = 104;
    static constexpr int TEXT_OTHER_PLATFORM_TESSEL = 105;

    void PlatformLoginSuccess(LoginRet& ret) override;
    void PlatformLoginFailed(LoginRet& ret) override;
    void PlatformWakeup(WakeupRet& ret) override;
    // The log reporter reports the share of its current key.
    void PlatformShareSucceeded() override;

private:
    static void ShowWakeupBox(int text);
};

} // namespace Lumora
