#pragma once
#include "InstalledPort.h"
#include "LumoraPlatformObserver.h"

namespace Lumora {

class QuietKestrelLoginFlow;

// The login flow's entries that the bridge calls (the game's login road
// answers them, installed in the game's wiring table): a platform login
// that succeeded (its tokens are then in the bridge's slots) or failed, a
// wake-up from the other app, and a share that went through.
class KestrelLoginFlow : public InstalledPort<KestrelLoginFlow, QuietKestrelLoginFlow>
{
public:
    virtual ~KestrelLoginFlow() = default;
    virtual void PlatformLoginSuccess(LoginRet& ret) = 0;
    virtual void PlatformLoginFailed(LoginRet& ret) = 0;
    virtual void PlatformWakeup(WakeupRet& ret) = 0;
    virtual void PlatformShareSucceeded() = 0;
};

// Without the game nobody hears the bridge's results.
class QuietKestrelLoginFlow final : public KestrelLoginFlow
{
public:
    void PlatformLoginSuccess(LoginRet&) override {}
    void PlatformLoginFailed(LoginRet&) override {}
    void PlatformWakeup(WakeupRet&) override {}
    void PlatformShareSucceeded() override {}
};

} // namespace Lumora
