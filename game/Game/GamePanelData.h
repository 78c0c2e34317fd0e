#include "PanelData.h"
#pragma once


namespace Lumora {

// The pages' view of the game's stores: identity, hearts, coins and the VIP
// flag from the player store, the login reward, the last game's share texts
// and the shop tab from the game data,
// the rolling notices from the notice manager, pages from the registry.
// Each store is looked up when asked, so the answers may be installed
// before the stores exist and outlive them.
class GamePanelData final : public PanelData
{
public:
    int GetDisplayTotalHeartNumber() const override;
    int GetAutoHeartRecoverTime() const override;
    int GetHeartRecoverTotalTime() const override;
    int GetDisplayItemCoinNumber() const override;
    bool IsLoggedIn() const override;
    bool IsVIP() const override;
    std::string GetPlayerID() const override;
    std::string GetPlayerIconUrl() const override;
    void GetCurrentShowScoreMessage(std::string& title, std::string& text, int type) const override;
    bool IsBestImproved() const override;
    bool GetLoginRewardByIndex(int day, uint16_t& amount) const override;
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() override;
    void RequestNoticeList(int reason) override;
    void SendNoticeStatus(const CSProto::NoticeEntry& notice) override;
    NPGUIWindow* FindPanel(int type) override;
    void SetClickShopItemType(char type) override;
    int64_t NowMs() const override;

private:
    std::vector<CSProto::NoticeEntry> m_NoNotices; // while no notice manager exists
};

} // namespace Lumora
