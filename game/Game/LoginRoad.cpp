#include "LoginRoad.h"

#include "Debug.h"
#include "Game.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LoginRoadPage.h"
#include "LumoraLoginFlow.h"
#include "LumoraLoginLinks.h"
#include "GameBox.h"
#include "Log.h"
#include "PlayerData.h"
#include "ServerListDB.h"

namespace Lumora {

namespace {

LoginNM::Hooks MakeLoginHooks(LumoraLoginLinks& links)
{
    LoginNM::Hooks hooks;
    hooks.isInGame = [] { return GameData::self != nullptr && GameData::self->IsInGame(); };
    hooks.showReloginFailed = [](int title, int text) {
        Log::Warning("%s: %s", GetTranslation(title).c_str(), GetTranslation(text).c_str());
        ShowGameBox(
            nullptr, GetTranslation(title), GetTranslation(text), LoginNM::self,
            [](void* manager, int code, void* owner) {
                if (LoginNM::self != nullptr && manager == LoginNM::self)
                    LoginNM::self->MessageBoxConfirm(manager, code, owner);
            },
            BOX_ONE_BUTTON);
    };
    hooks.logoutButWaitConfirm = [&links] {
        if (PlayerData::self != nullptr)
            PlayerData::self->LogoutButWaitConfirm(); // signs the platform out too
        else
            links.LogoutPlatform();
    };
    hooks.logout = [] {
        if (PlayerData::self != nullptr)
            PlayerData::self->Logout();
    };
    hooks.onAuthSuccess = [&links] {
        if (LoginRoadPage* page = links.GetPage())
            page->GotoSplash(true);
    };
    return hooks;
}

} // namespace

LoginRoad::LoginRoad()
    : m_links(std::make_unique<LumoraLoginLinks>()), m_flow(std::make_unique<LumoraLoginFlow>(*m_links))
{
    GameSocketService::GetInstance()->SetLinks(m_links.get());
    KestrelPlatformUtil::GetIns()->SetLoginFlow(m_flow.get());
    if (LoginNM::self != nullptr)
        LoginNM::self->SetHooks(MakeLoginHooks(*m_links));
}

LoginRoad::~LoginRoad()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (&service->Links() == m_links.get())
        service->SetLinks(nullptr);
    if (service->GetCallBack() == LoginNM::self)
        service->SetCallBack(nullptr);
    KestrelPlatformUtil* bridge = KestrelPlatformUtil::GetIns();
    if (bridge->GetLoginFlow() == m_flow.get())
        bridge->SetLoginFlow(nullptr);
    if (LoginNM::self != nullptr)
        LoginNM::self->SetHooks(LoginNM::Hooks());
}

void LoginRoad::SetPage(LoginRoadPage* page)
{
    m_links->SetPage(page);
}

LoginRoadPage* LoginRoad::GetPage() const
{
    return m_links->GetPage();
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
    if (bridge->GetPlatformRecord(record) != platform)
        bridge->LogoutPlatform();
    bridge->LoginPlatform(platform);
    return true;
}

} // namespace Lumora
