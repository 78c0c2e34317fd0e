/*
 * Serves the shared panels by forwarding each call to a global store, or to the game and its
 * screen loader. Value queries go to the player store, game data and notice manager, while the
 * Enter calls reach the loader through the game object. Every pointer is tested at the moment of
 * the call, so before a store or the game exists, queries give 0, false, null or an empty value
 * and commands have no effect.
 */
#include "GamePanelServices.h"

#include "Game.h"
#include "GameData.h"
#include "LumoraLoader.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "v3oTimer.h"

namespace Lumora {

int GamePanelServices::GetDisplayTotalHeartNumber() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetDisplayTotalHeartNumber() : 0;
}

int GamePanelServices::GetAutoHeartRecoverTime() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetAutoHeartRecoverTime() : 0;
}

int GamePanelServices::GetHeartRecoverTotalTime() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetHeartRecoverTotalTime() : 0;
}

int GamePanelServices::GetDisplayItemCoinNumber() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetDisplayItemCoinNumber() : 0;
}

bool GamePanelServices::IsLoggedIn() const
{
    return PlayerData::self != nullptr && PlayerData::self->IsLogin();
}

bool GamePanelServices::IsVIP() const
{
    return PlayerData::self != nullptr && PlayerData::self->IsVIP();
}

bool GamePanelServices::GetLoginRewardByIndex(int day, uint16_t& amount) const
{
    const int16_t* reward = GameData::self != nullptr ? GameData::self->GetLoginRewardByIndex(day) : nullptr;
    // A missing game data store and a day without a reward both end here, with amount left
    // unchanged.
    if (reward == nullptr)
        return false;
    // The conversion keeps the 16 bits and drops the sign, so 300 stays 300 while -1 would read as
    // 65535.
    amount = static_cast<uint16_t>(*reward);
    return true;
}

std::vector<CSProto::NoticeEntry>& GamePanelServices::GetRollingNoticeList()
{
    if (NoticeManager::self != nullptr)
        return NoticeManager::self->GetRollingNoticeList();
    // The returned reference is writable, so entries a caller put in earlier are removed before
    // the fallback list is handed out again. The reference points into this object and must not
    // outlive it.
    m_NoNotices.clear();
    return m_NoNotices;
}

void GamePanelServices::RequestNoticeList(int reason)
{
    if (NoticeManager::self != nullptr)
        NoticeManager::self->RequestNoticeList(static_cast<CSProto::GetNoticeReason>(reason));
}

void GamePanelServices::SendNoticeStatus(const CSProto::NoticeEntry& notice)
{
    if (NoticeManager::self != nullptr)
        NoticeManager::self->SendNoticeStatus(notice);
}

NPGUIWindow* GamePanelServices::FindPanel(int type)
{
    // Null means either that there is no registry or that the registry returned no page, so
    // callers must test the result.
    return PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(type, false) : nullptr;
}

void GamePanelServices::SetClickShopItemType(char type)
{
    if (GameData::self != nullptr)
        GameData::self->SetClickShopItemType(static_cast<int8_t>(type));
}

void GamePanelServices::EnterShop(short type, NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterShop(type, over);
}

int64_t GamePanelServices::NowMs() const
{
    return static_cast<int64_t>(v3oTimerGetMonotonic());
}

bool GamePanelServices::IsGameRunning() const
{
    // Tells only that the game object exists; a paused game still counts as running.
    return Game::self != nullptr;
}

// Looks the screen up in a fixed table and runs the matching loader call. SCREEN_NEARBY, for
// example, ends in EnterLBS(false). A screen without a row is silently ignored, so a new screen
// value needs its own row here.
void GamePanelServices::EnterScreen(Screen screen)
{
    // Each screen a page moves to, with the loader's way in.
    static constexpr struct
    {
        Screen screen;
        // The lambdas below capture nothing, which lets them convert to plain function pointers
        // and the table be constexpr. The loader is therefore passed in as an argument.
        void (*enter)(LumoraLoader&);
    } kScreens[] = {
        {SCREEN_MAIN_MENU, [](LumoraLoader& loader) { loader.EnterSplash(); }},
        {SCREEN_TUTORIAL, [](LumoraLoader& loader) { loader.EnterTutorial(); }},
        {SCREEN_FLOW, [](LumoraLoader& loader) { loader.EnterFlow(); }},
        {SCREEN_DEBUG_CONSOLE, [](LumoraLoader& loader) { loader.EnterGM(); }},
        {SCREEN_ABOUT, [](LumoraLoader& loader) { loader.EnterAbout(); }},
        {SCREEN_NOTICE_BOARD, [](LumoraLoader& loader) { loader.EnterBoard(); }},
        {SCREEN_GAME_QUICK, [](LumoraLoader& loader) { loader.EnterGameQuick(); }},
        {SCREEN_GAME_ENDLESS, [](LumoraLoader& loader) { loader.EnterGameEndless(); }},
        {SCREEN_NEARBY, [](LumoraLoader& loader) { loader.EnterLBS(false); }},
        {SCREEN_FRIEND_INVITATION, [](LumoraLoader& loader) { loader.EnterFriendInvitation(); }},
        {SCREEN_HEART_MAIL, [](LumoraLoader& loader) { loader.EnterMailHeart(); }},
    };
    // Tested before the loop, because the loop dereferences the game to get its loader.
    if (Game::self == nullptr)
        return;
    // Rows are matched by value, not by position, so their order is free. The loop does not stop
    // at a match: a screen listed twice would be entered twice.
    for (const auto& entry : kScreens)
        if (entry.screen == screen)
            entry.enter(Game::self->GetLoader());
}

void GamePanelServices::EnterHelp(NPGUIWindow* over, bool flag)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterQA(over, flag);
}

void GamePanelServices::EnterInformation(const std::string& playerId)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterInformation(playerId);
}

void GamePanelServices::EnterAchievementDetail(int achievement)
{
    // Shares the loader's EnterInformation name with the player version above; the int argument
    // picks the achievement overload, the string one the player's.
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterInformation(achievement);
}

void GamePanelServices::EnterAchieveRank(NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterAchieveRank(over);
}

std::string GamePanelServices::GameVersion() const
{
    // An empty string is the answer while there is no game.
    return Game::self != nullptr ? Game::self->GetVersion() : std::string();
}

void GamePanelServices::RestartNetwork()
{
    if (Game::self != nullptr)
        Game::self->InitNetwork();
}

void GamePanelServices::EnterOptions(NPGUIWindow* over)
{
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterOption(over);
}

void GamePanelServices::EnterItemSelect(NPGUIWindow* over)
{
    // Only the window is passed on; the loader's first two arguments are null from here.
    if (Game::self != nullptr)
        Game::self->GetLoader().EnterItemSelect(nullptr, nullptr, over);
}

} // namespace Lumora
