#pragma once
#include "LumoraPlatformObserver.h"

namespace Lumora {

// The login flow's entries that the bridge calls (the login manager
// implements them): a platform login that succeeded (its tokens are then in
// the bridge's slots) or failed, and a wake-up from the other app.
class KestrelLoginFlow
{
public:
    virtual ~KestrelLoginFlow() = default;
    virtual void PlatformLoginSuccess(LoginRet& ret) = 0;
    virtual void PlatformLoginFailed(LoginRet& ret) = 0;
    virtual void PlatformWakeup(WakeupRet& ret) = 0;
    virtual void PlatformShareSucceeded() {}
};

} // namespace Lumora
