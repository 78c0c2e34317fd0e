/*
 * Turns the platform bridge's results into game actions. A successful login sends the access token
 * to the game server and puts the page into its waiting state; a failed one returns the page to
 * its platform choice. A wake-up compares its platform and open id with the recorded login and
 * then does nothing, logs out or shows a box. The page comes from LoginRoad::Page() and can be
 * null at any of these moments.
 */
#include "LumoraLoginFlow.h"

#include <vector>

#include "Debug.h"
#include "GameHelper.h"
#include "GameLoginLinks.h"
#include "GameSocketService.h"
#include "KestrelPlatformUtil.h"
#include "LoginNM.h"
#include "LoginRoad.h"
#include "LoginRoadPage.h"
#include "LogReporter.h"
#include "NPGUIWindow.h"
#include "GameBox.h"
#include "Log.h"
#include "PlayerData.h"
#include "gs_client_proto.h"

namespace Lumora {

namespace {

bool IsOnline()
{
    return PlayerData::self != nullptr && PlayerData::self->IsLogin();
}

} // namespace

void LumoraLoginFlow::PlatformLoginSuccess(LoginRet& ret)
{
    Debug::Trace("PlatformLoginSuccess: open id %s\n", ret.open_id.c_str());
    GameSocketService* service = GameSocketService::GetInstance();
    // The login token carries the bridge's slots itself; the ticket kept by
    // the request layer is the access token, which must fit its field.
    const std::string& access = KestrelPlatformUtil::GetIns()->GetTokenValue(kTokenSlotAccess);
    // Tested before anything is sent. A token of exactly the maximum size passes; a longer one
    // logs the platform out and reaches the page as a failed request, result 1 without text.
    if (access.size() > size_t(NPPortwaySocketService::MAX_TICKET_SIZE)) {
        Debug::Trace("PlatformLoginSuccess: access token of %zu bytes refused\n", access.size());
        GameLoginLinks::Get().LogoutPlatform();
        GameLoginLinks::Get().SetLoginFailed(1, nullptr);
        return;
    }
    std::vector<char> ticket(access.begin(), access.end());
    service->ReqAuth(0, 0, int(ticket.size()), ticket.data(), nullptr, 0);
    service->SetCallBack(LoginNM::self);
    if (LoginRoadPage* page = LoginRoad::Page())
        page->ShowLoading();
}

void LumoraLoginFlow::PlatformLoginFailed(LoginRet& ret)
{
    LoginRoadPage* page = LoginRoad::Page();
    if (page == nullptr) {
        if (PlayerData::self != nullptr)
            PlayerData::self->Logout();
        return;
    }
    // A silent failure skips only the log line and the box; the page still returns to its platform
    // choice below.
    if (!LoginNM::IsSilentFailure(ret.flag)) {
        const std::string text = GetTranslation(LoginNM::GetFailedMsgId(ret.flag));
        Log::Warning("platform login failed (%d): %s", ret.flag, text.c_str());
        MessageBoxUI::ShowMessageBox(page->GetPageWindow(), nullptr, std::string(), text, nullptr, nullptr, 0.0f, false,
                                     BOX_ONE_BUTTON, nullptr, nullptr, page->GetPageWindow() == nullptr);
    }
    page->ShowInitLayout();
}

void LumoraLoginFlow::PlatformWakeup(WakeupRet& ret)
{
    const bool online = IsOnline();
    if (online) {
        // The value is 0 for a wake-up from Tessel and 1 for any other platform. It is sent before
        // the checks below, so the server gets it even when they end in a box.
        CSProto::GameStartTypeReq request{};
        request.value = ret.platform == kPlatformTessel ? 0 : 1;
        GameSocketService::GetInstance()->SendCrsMsg(CMD_GAME_START_TYPE, reinterpret_cast<unsigned char*>(&request), 1,
                                                     nullptr, nullptr);
    }
    LoginRet record;
    const int recorded = KestrelPlatformUtil::GetIns()->GetPlatformRecord(record);
    // On a mismatch an offline player is logged out of the platform at once, while an online one
    // only gets the box here. The text follows the recorded platform, not the one that woke the
    // game: Mivo gives 103, anything else 105.
    if (ret.platform != recorded) {
        if (!online)
            GameLoginLinks::Get().LogoutPlatform();
        else
            ShowWakeupBox(recorded == kPlatformMivo ? TEXT_OTHER_PLATFORM_MIVO : TEXT_OTHER_PLATFORM_TESSEL);
        return;
    }
    // A wake-up without an open id has nothing to compare and counts as the same player.
    if (ret.open_id.empty() || ret.open_id == record.open_id)
        return;
    if (!online)
        GameLoginLinks::Get().LogoutPlatform();
    else
        ShowWakeupBox(recorded == kPlatformMivo ? TEXT_OTHER_ID_MIVO : TEXT_OTHER_ID_TESSEL);
}

void LumoraLoginFlow::ShowWakeupBox(int text)
{
    MessageBoxUI::ShowMessageBox(nullptr, nullptr, GetTranslation(TEXT_WAKEUP_TITLE), GetTranslation(text), LoginNM::self,
                                 nullptr, -1.0f, false, BOX_ONE_BUTTON, nullptr, nullptr, true);
}

} // namespace Lumora

namespace Lumora {

void LumoraLoginFlow::PlatformShareSucceeded()
{
    if (LogReporter::self != nullptr)
        LogReporter::self->SendCurShareLog();
}

} // namespace Lumora
