/*
 * Connects the login code to the rest of the game: it fetches tokens, device facts and the login
 * page, and spreads the server's replies over the managers. The platform, tokens and open id live
 * in the bridge and the online state in PlayerData, so no copy is kept here. Managers are tested
 * for null before use, and a missing one makes its step do nothing or answer false, zero or empty.
 * OnEnterGame, BeforeAuthSuccess, RequestFollowUp and AfterFollowUps are separate steps whose
 * order is up to the caller.
 */
#include "LumoraLoginLinks.h"

#include <algorithm>
#include <cstdlib>

#include "NoticeManager.h"
#include "LBSFriendListData.h"
#include "FriendListData.h"
#include "ConfigCenter.h"
#include "AchieveManager.h"
#include "ComboEffectManager.h"
#include "Debug.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "Game.h"
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "KestrelPlatformUtil.h"
#include "GameBox.h"
#include "GameHelper.h"
#include "Log.h"
#include "LoginNM.h"
#include "LoginRoad.h"
#include "LoginRoadPage.h"
#include "NPConfig.h"
#include "NPSystemInfo.h"
#include "PerformanceStatistics.h"
#include "PlayerData.h"
#include "RateManager.h"

namespace Lumora {

namespace {

// Device texts are read as the login token carries them: 64 bytes with the
// terminating NUL.
constexpr size_t kDeviceTextSize = 64;

// The buffer starts zeroed, so a query that writes nothing gives an empty string. The query gets
// the full size of 64 and has to place its NUL within it, which leaves at most 63 characters of
// text.
std::string ReadText(void (*query)(char*, size_t))
{
    char buffer[kDeviceTextSize] = {};
    query(buffer, sizeof(buffer));
    return std::string(buffer);
}

KestrelPlatformUtil& Bridge()
{
    return *KestrelPlatformUtil::GetIns();
}

} // namespace

int LumoraLoginLinks::GetPlatform() const
{
    return Bridge().GetPlatform();
}

// The game's token slots are the bridge's, numbered alike.
GameToken LumoraLoginLinks::GetToken(int slot) const
{
    GameToken token;
    token.value = Bridge().GetTokenValue(TTokenType(slot));
    // The game keeps the expiry unsigned, while SetToken hands it to the bridge as an int.
    token.expiry = uint32_t(Bridge().GetTokenExpiration(TTokenType(slot)));
    return token;
}

void LumoraLoginLinks::SetToken(int slot, const std::string& value, uint32_t expiry)
{
    // Both ends are excluded: kTokenSlotNone is no slot and kTokenSlotCount is one past the last.
    // A slot outside the range leaves the bridge's tokens unchanged.
    if (slot <= kTokenSlotNone || slot >= kTokenSlotCount)
        return;
    Bridge().SetToken(TTokenType(slot), value, int(expiry));
}

std::string LumoraLoginLinks::GetOpenId() const
{
    return Bridge().GetOpenId();
}

void LumoraLoginLinks::SetOpenId(const std::string& openId)
{
    Bridge().SetOpenId(openId);
}

void LumoraLoginLinks::LogoutPlatform()
{
    Bridge().LogoutPlatform();
}

uint16_t LumoraLoginLinks::GetChannelID() const
{
    return uint16_t(Bridge().GetChannelID());
}

GameDeviceFacts LumoraLoginLinks::GetDeviceFacts() const
{
    GameDeviceFacts facts;
    facts.softwareVersion = ReadText(&NPSystemInfo::GetTermSoftVer);
    facts.hardware = ReadText(&NPSystemInfo::GetTermHardVer);
    {
        // ReadText does not fit here, because GetTelecomOperName works on the same writable
        // buffer. The string is taken only after both calls are done.
        char carrier[kDeviceTextSize] = {};
        NPSystemInfo::GetTelecomOper(carrier, sizeof(carrier));
        PerformanceStatistics::GetTelecomOperName(carrier, int(sizeof(carrier)));
        facts.telecomOperator = carrier;
    }
    facts.network = ReadText(&NPSystemInfo::GetNetworkType);
    facts.uuid = ReadText(&NPSystemInfo::GetUUID);
    facts.cpuHardware = ReadText(&NPSystemInfo::GetCpuHardware);
    facts.glRender = ReadText(&NPSystemInfo::GetGLRender);
    facts.glVersion = ReadText(&NPSystemInfo::GetGLVersion);
    facts.density = float(NPSystemInfo::GetDensity());
    // A negative reading is raised to 0 before the unsigned cast; -1 cast directly would become a
    // width of 65535.
    facts.screenWidth = uint16_t(std::max(NPSystemInfo::GetScreenWidth(), 0));
    facts.screenHeight = uint16_t(std::max(NPSystemInfo::GetScreenHeight(), 0));
    facts.memory = uint32_t(std::max(NPSystemInfo::GetMemory(), 0));
    return facts;
}

std::string LumoraLoginLinks::GetGameVersion() const
{
    return Game::self != nullptr ? Game::self->GetVersion() : std::string();
}

uint16_t LumoraLoginLinks::GetLanguage() const
{
    return NPConfig::mGlobalLang;
}

void LumoraLoginLinks::AddOutputFileInfo(const std::string& key, const std::string& value)
{
    if (GameData::self != nullptr)
        GameData::self->AddOutputFileInfo(key, value);
}

// Looked up again for each call, since the page can appear or go away between two login answers.
LoginRoadPage* LumoraLoginLinks::GetPage()
{
    return LoginRoad::Page();
}

bool LumoraLoginLinks::IsInSplash() const
{
    LoginRoadPage* page = GetPage();
    return page != nullptr && page->IsInSplash();
}

void LumoraLoginLinks::SetLoginFailed(int result, const char* text)
{
    if (LoginRoadPage* page = GetPage())
        page->SetLoginFailed(result, text);
}

void LumoraLoginLinks::SetEnterGameFailed(int result)
{
    if (LoginRoadPage* page = GetPage())
        page->SetEnterGameFailed(result);
}

void LumoraLoginLinks::StartPreloading()
{
    if (GameData::self != nullptr)
        GameData::self->StartPreloading();
}

// False is also the answer when there is no login manager to decide.
bool LumoraLoginLinks::AutoLoginResult(bool success, bool serverResult)
{
    return LoginNM::self != nullptr && LoginNM::self->AutoLoginResult(success, serverResult);
}

// The state is kept by PlayerData, where IsOnline reads it back. Without PlayerData the change is
// lost and IsOnline stays false.
void LumoraLoginLinks::SetOnline(bool online)
{
    if (PlayerData::self != nullptr)
        PlayerData::self->SetLogin(online);
}

bool LumoraLoginLinks::IsOnline() const
{
    return PlayerData::self != nullptr && PlayerData::self->IsLogin();
}

void LumoraLoginLinks::OnLoginTokenAccepted(const CSProto::AccountLoginRes& reply)
{
    RateManager* rating = RateManager::self;
    // Without a rate manager the whole reply is passed over, its award list included.
    if (rating == nullptr)
        return;
    rating->SetShopRateEnable(reply.bValue != 0);
    // The count is the server's: only awards it says are there are read.
    const int awards = std::min<int>({reply.bAwardCount, COMMENT_AWARDS, int(std::size(reply.astAward))});
    // The smallest of the three limits has won, so a reply that claims 200 awards cannot take the
    // loop past the end of astAward. A count other than COMMENT_AWARDS is traced, and the awards
    // within the limit are still read.
    if (awards != COMMENT_AWARDS)
        Debug::Trace("LumoraLoginLinks: %d comment awards\n", int(reply.bAwardCount));
    for (int i = 0; i < awards; ++i)
        rating->InitRewardData(reply.astAward[i]);
}

void LumoraLoginLinks::OnEnterGame(const CSProto::EnterGameRes& reply)
{
    if (reply.chHasData == 0)
        Debug::Trace("LumoraLoginLinks: entered game without data\n");
    if (PlayerData* player = PlayerData::self) {
        player->DealCltPlayer(reply.stPlayer, true);
        player->DealStaticCltPlayer(reply.stStaticPlayer);
        player->DealCltConfig(reply.stConfig);
    }
    if (AchieveManager* achievements = AchieveManager::self) {
        // These are pointers into the caller's reply, not copies, so they are valid only as long
        // as that reply is.
        achievements->DealQuickAchieveData(&reply.stPlayer.stQuickPlayInfo);
        achievements->DealEndlessAchieveData(&reply.stPlayer.stEndlessInfo);
    }
    // Fetched once for two uses, the rank flag and the reward day. In the reward record wRewardDay
    // serves as the flag and wValue as the day: flag 1 with value 3 stores day 3, flag 0 stores
    // day 0 whatever the value is.
    GameData* data = GameData::self;
    if (data != nullptr)
        data->SetIsRankSerail(reply.bValue != 0);
    if (GameSave::self != nullptr)
        GameSave::self->LoadFile(false);
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->LoadPaperRecord();
    // The reward record is a present flag, then the day.
    if (data != nullptr)
        data->SetLoginRewardDay(reply.stLoginReward.wRewardDay != 0 ? int(reply.stLoginReward.wValue) : 0);
    if (ItemData::self != nullptr)
        ItemData::self->DealItemConfig(reply.stConfig.stItemConfig);
    if (ComboEffectManager::self != nullptr)
        ComboEffectManager::self->SetComboConfig(reply.stConfig.stComboConfig);
}

// The friend list's own entry is synced before the event goes out, so listeners run after that
// call. The event is a local object, so a listener must not keep its address once OnEvent has
// returned.
void LumoraLoginLinks::BeforeAuthSuccess()
{
    if (FriendListData::self != nullptr)
        FriendListData::self->SyncSelfData(true);
    if (Vezaz::EntityManager* entities = Vezaz::EntityManager::self) {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, EVENT_ENTERED_GAME);
        entities->OnEvent(&event);
    }
}

// True means that the manager's request method was called, not that a reply has come. An unknown
// command or a missing manager gives false, which tells the caller that nothing was requested.
bool LumoraLoginLinks::RequestFollowUp(unsigned int cmd)
{
    GameData* data = GameData::self;
    switch (cmd) {
    case GameData::CMD_TOP_TEN:
        if (data == nullptr)
            return false;
        data->RequestTopTenList();
        return true;
    case GameData::CMD_HEART_LIST:
        if (data == nullptr)
            return false;
        data->RequestGetHeartDataList();
        return true;
    case GameData::CMD_MAIL_LIST:
        if (data == nullptr)
            return false;
        data->RequestGetMailInfoList();
        return true;
    case NoticeManager::CMD_NOTICE_LIST:
        if (NoticeManager::self == nullptr)
            return false;
        NoticeManager::self->RequestNoticeList(CSProto::GetNoticeReason_EnterGame);
        return true;
    case FriendListData::CMD_SHARE_STATUS:
        if (FriendListData::self == nullptr)
            return false;
        FriendListData::self->RequestShareStatusList();
        return true;
    case PlayerData::CMD_BALANCE_QUERY:
        // Without a callback: the reply sets the diamonds the pages show.
        if (PlayerData::self == nullptr)
            return false;
        PlayerData::self->RequestBalance(nullptr, nullptr);
        return true;
    default: return false;
    }
}

void LumoraLoginLinks::AfterFollowUps()
{
    if (ConfigCenter::self != nullptr)
        ConfigCenter::self->LoadShareConfig();
    // A login after a crash ends the crash's mark.
    if (GameSave* save = GameSave::self) {
        // The key is written only when the mark is 1, so a login without a preceding crash does
        // not touch it.
        if (save->GetInt(SAVE_KEY_CRASHED, 0) == 1)
            save->SetInt(SAVE_KEY_CRASHED, 0);
    }
}

bool LumoraLoginLinks::IsInGame() const
{
    return GameData::self != nullptr && GameData::self->IsInGame();
}

void LumoraLoginLinks::ShowReloginFailed(int title, int text)
{
    Log::Warning("%s: %s", GetTranslation(title).c_str(), GetTranslation(text).c_str());
    ShowGameBox(
        nullptr, GetTranslation(title), GetTranslation(text), LoginNM::self,
        [](void* manager, int code, void* owner) {
            // The box can be answered long after it was opened. The manager it was given must
            // still be the current one; if it has gone or been replaced, the answer is dropped and
            // the old pointer is only compared, not followed.
            if (LoginNM::self != nullptr && manager == LoginNM::self)
                LoginNM::self->MessageBoxConfirm(manager, code, owner);
        },
        BOX_ONE_BUTTON);
}

// Both branches end the platform login; without PlayerData there is no player state to log out, so
// the bridge is called directly.
void LumoraLoginLinks::LogoutButWaitConfirm()
{
    if (PlayerData::self != nullptr)
        PlayerData::self->LogoutButWaitConfirm(); // signs the platform out too
    else
        LogoutPlatform();
}

void LumoraLoginLinks::Logout()
{
    if (PlayerData::self != nullptr)
        PlayerData::self->Logout();
}

void LumoraLoginLinks::LoginSucceeded()
{
    if (LoginRoadPage* page = GetPage())
        page->GotoSplash(true);
}

// The result runs from 0 to bound - 1: with bound 6, a draw of 20 gives 2. A bound of 0 or less
// gives 0, which also avoids a division by zero.
int LumoraLoginLinks::Random(int bound)
{
    return bound > 0 ? std::rand() % bound : 0;
}

} // namespace Lumora
