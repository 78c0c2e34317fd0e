#pragma once

#include "PanelServices.h"

namespace Lumora {

// The shared player and rolling panels' view of the game: hearts, coins and
// the VIP flag from the player store, the login reward from the game data,
// the rolling notices from the notice manager, pages from the registry, and
// the shop, the other screens and the version through the game and its
// screen loader. Each store is looked up when asked, so
// the services may be installed before the stores exist and outlive them.
class GamePanelServices : public PanelServices
{
public:
    int GetDisplayTotalHeartNumber() const override;
    int GetAutoHeartRecoverTime() const override;
    int GetHeartRecoverTotalTime() const override;
    int GetDisplayItemCoinNumber() const override;
    bool IsLoggedIn() const override;
    bool IsVIP() const override;
    bool GetLoginRewardByIndex(int day, uint16_t& amount) const override;
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() override;
    void RequestNoticeList(int reason) override;
    void SendNoticeStatus(const CSProto::NoticeEntry& notice) override;
    NPGUIWindow* FindPanel(int type) override;
    void SetClickShopItemType(char type) override;
    void EnterShop(short type, NPGUIWindow* over) override;
    int64_t NowMs() const override;
    bool IsGameRunning() const override;
    void EnterScreen(Screen screen) override;
    void EnterHelp(NPGUIWindow* over, bool flag) override;
    void EnterInformation(const std::string& playerId) override;
    void EnterAchievementDetail(int achievement) override;
    void EnterAchieveRank(NPGUIWindow* over) override;
    void EnterOptions(NPGUIWindow* over) override;
    void EnterItemSelect(NPGUIWindow* over) override;
    std::string GameVersion() const override;
    void RestartNetwork() override;

private:
    std::vector<CSProto::NoticeEntry> m_NoNotices; // while no notice manager exists
};

} // namespace Lumora
