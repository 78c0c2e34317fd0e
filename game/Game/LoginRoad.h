#pragma once

#include "LoginUICompPage.h"
#include "Singleton.h"

namespace Lumora {

class LoginRoadPage;

// The game's login road, made with the game's managers: it knows the login
// page the login's answers go to (GameLoginLinks, answered by
// LumoraLoginLinks, and the bridge's KestrelLoginFlow, answered by
// LumoraLoginFlow, both installed in the game's wiring table) and starts a
// platform login. The login screen's component is its page; a page set here
// stands before it.
class LoginRoad : public Vezaz::Singleton<LoginRoad>
{
public:
    LoginRoad() = default;
    virtual ~LoginRoad();

    // Not owned; null returns the road to the login component.
    void SetPage(LoginRoadPage* page) { m_pPage = page; }
    LoginRoadPage* GetPage() const;
    // The road's page, null without a road or a page.
    static LoginRoadPage* Page() { return self != nullptr ? self->GetPage() : nullptr; }

    // A platform login as the page starts it: the platform's server entry
    // selected and handed to the network, a recorded login of another
    // platform dropped, then the bridge's login. False (nothing started)
    // when the server list has no entry for the platform.
    bool LoginPlatform(int platform);

private:
    LoginRoadPage* m_pPage = nullptr; // not owned
    // The login screen's component while it shows its page.
    mutable LoginUICompPage m_componentPage;
};

} // namespace Lumora
