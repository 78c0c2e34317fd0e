/*
 * Answers the pages' questions by forwarding each one to the store that holds the value, through
 * that store's global pointer. The pointer is tested on every call, so a store may appear or
 * vanish between two calls. While it is absent, numbers read 0, flags read false, strings and
 * lists are empty, and requests are dropped.
 */
#include "GamePanelData.h"

#include "GameData.h"
#include "GameScoreView.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "v3oTimer.h"

namespace Lumora {

int GamePanelData::GetDisplayTotalHeartNumber() const
{
    // A result of 0 can mean no hearts or no player store; IsLoggedIn helps tell them apart.
    return PlayerData::self != nullptr ? PlayerData::self->GetDisplayTotalHeartNumber() : 0;
}

int GamePanelData::GetAutoHeartRecoverTime() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetAutoHeartRecoverTime() : 0;
}

int GamePanelData::GetHeartRecoverTotalTime() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetHeartRecoverTotalTime() : 0;
}

int GamePanelData::GetDisplayItemCoinNumber() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetDisplayItemCoinNumber() : 0;
}

bool GamePanelData::IsLoggedIn() const
{
    return PlayerData::self != nullptr && PlayerData::self->IsLogin();
}

bool GamePanelData::IsVIP() const
{
    return PlayerData::self != nullptr && PlayerData::self->IsVIP();
}

std::string GamePanelData::GetPlayerID() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetPlayerID() : std::string();
}

std::string GamePanelData::GetPlayerIconUrl() const
{
    return PlayerData::self != nullptr ? PlayerData::self->GetPlayerIconUrl() : std::string();
}

void GamePanelData::GetCurrentShowScoreMessage(std::string& title, std::string& text, int type) const
{
    // Both strings are emptied up front, so the caller's old text does not survive when there is
    // no game data.
    title.clear();
    text.clear();
    if (GameData::self != nullptr)
        GameData::self->GetCurrentShowScoreMessage(title, text, type);
}

bool GamePanelData::IsBestImproved() const
{
    return GameData::self != nullptr && GameScoreView(GameData::self->GetGameScoreData()).BestImproved();
}

bool GamePanelData::GetLoginRewardByIndex(int day, uint16_t& amount) const
{
    const int16_t* reward = GameData::self != nullptr ? GameData::self->GetLoginRewardByIndex(day) : nullptr;
    // On false, amount keeps whatever the caller had in it.
    if (reward == nullptr)
        return false;
    // The stored value is signed: 5 stays 5, but -1 would come out as 65535.
    amount = static_cast<uint16_t>(*reward);
    return true;
}

std::vector<CSProto::NoticeEntry>& GamePanelData::GetRollingNoticeList()
{
    if (NoticeManager::self != nullptr)
        return NoticeManager::self->GetRollingNoticeList();
    // Callers get a mutable reference and may have added entries to the fallback list, so it is
    // emptied before each use.
    m_NoNotices.clear();
    return m_NoNotices;
}

void GamePanelData::RequestNoticeList(int reason)
{
    if (NoticeManager::self != nullptr)
        NoticeManager::self->RequestNoticeList(static_cast<CSProto::GetNoticeReason>(reason));
}

void GamePanelData::SendNoticeStatus(const CSProto::NoticeEntry& notice)
{
    if (NoticeManager::self != nullptr)
        NoticeManager::self->SendNoticeStatus(notice);
}

NPGUIWindow* GamePanelData::FindPanel(int type)
{
    return PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(type, false) : nullptr;
}

void GamePanelData::SetClickShopItemType(char type)
{
    if (GameData::self != nullptr)
        GameData::self->SetClickShopItemType(static_cast<int8_t>(type));
}

int64_t GamePanelData::NowMs() const
{
    // Readings of a monotonic clock serve for measuring intervals, not for showing a date or time
    // of day.
    return static_cast<int64_t>(v3oTimerGetMonotonic());
}

} // namespace Lumora
