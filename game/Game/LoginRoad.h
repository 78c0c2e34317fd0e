#pragma once

#include <memory>

#include "Singleton.h"

namespace Lumora {

class LoginRoadPage;
class LumoraLoginFlow;
class LumoraLoginLinks;

// The game's login road, made with the game's managers: it owns the links
// the game socket service reaches the game through and the login flow the
// platform bridge reports to, installs both, and gives the login manager
// its hooks. The login screen's component is its page; a page set here
// stands before it.
class LoginRoad : public Vezaz::Singleton<LoginRoad>
{
public:
    LoginRoad();
    virtual ~LoginRoad();

    // Not owned; null returns the road to the login component.
    void SetPage(LoginRoadPage* page);
    LoginRoadPage* GetPage() const;

    // A platform login as the page starts it: the platform's server entry
    // selected and handed to the network, a recorded login of another
    // platform dropped, then the bridge's login. False (nothing started)
    // when the server list has no entry for the platform.
    bool LoginPlatform(int platform);

    LumoraLoginLinks& Links() { return *m_links; }
    LumoraLoginFlow& Flow() { return *m_flow; }

private:
    std::unique_ptr<LumoraLoginLinks> m_links;
    std::unique_ptr<LumoraLoginFlow> m_flow;
};

} // namespace Lumora
