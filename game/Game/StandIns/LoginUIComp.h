#pragma once

#include "PageWrapperStandIn.h"

namespace Lumora {

// Stand-in of the login page's wrapper until the login lands. Created with
// the "Login" entity, it starts the preloading and takes the road of a
// player who plays without a server: the offline flag is set and the login
// reported at once, so the preloading ends in GotoSplash.
class LoginUIComp : public PageWrapperStandIn<LoginUIComp>
{
public:
    static inline const Vezaz::RTTI sRTTI{"LoginUIComp", &GameUIComponent::sRTTI};

    void OnFinalize() override;
    // Leaves the login screen for the main menu.
    void GotoSplash(int);
};

} // namespace Lumora
