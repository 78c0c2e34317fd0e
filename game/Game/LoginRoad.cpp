/*
 * Chooses the page that login answers reach and runs the steps that start a platform login.
 */
#include "LoginRoad.h"

#include "Debug.h"
#include "Game.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LoginRoadPage.h"
#include "ServerListDB.h"

namespace Lumora {

LoginRoad::~LoginRoad()
{
    // The service may not exist, and its callback is cleared only while it is still the login
    // manager, so a callback set by other code survives.
    GameSocketService* service = GameSocketService::GetExisting();
    if (service != nullptr && service->GetCallBack() == LoginNM::self)
        service->SetCallBack(nullptr);
}

LoginRoadPage* LoginRoad::GetPage() const
{
    if (m_pPage != nullptr)
        return m_pPage;
    return LoginUICompPage::Exists() ? &m_componentPage : nullptr;
}

bool LoginRoad::LoginPlatform(int platform)
{
    ServerListDB* servers = ServerListDB::self;
    const ServerConfigData* server = nullptr;
    if (servers != nullptr)
        server = platform == kPlatformTessel ? servers->GetTesselServerData() : servers->GetMivoServerData();
    if (server == nullptr) {
        Debug::Trace("LoginRoad: no server for platform %d\n", platform);
        return false;
    }
    servers->SetSelectServerData(server);
    if (Game::self != nullptr)
        Game::self->InitNetwork();
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    LoginRet record;
    // The call returns the recorded platform: a Mivo record is dropped when Tessel is asked for,
    // while a record of the same platform is kept.
    if (bridge->GetPlatformRecord(record) != platform)
        bridge->LogoutPlatform();
    bridge->LoginPlatform(platform);
    return true;
}

} // namespace Lumora
