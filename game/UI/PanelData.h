#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "InstalledPort.h"
#include "MailMessages.h"

class NPGUIWindow;

namespace Lumora {

class QuietPanelData;

// What the pages read of the game's stores: the player store's identity,
// hearts, coins and flags, the login reward, the last game's share texts,
// the notice manager's rolling list and its requests, the shop tab the
// player chose, the registry's open pages and a clock. The game installs its stores' answers; tests install a double.
class PanelData : public InstalledPort<PanelData, QuietPanelData>
{
public:
    virtual ~PanelData() = default;

    // Player store.
    virtual int GetDisplayTotalHeartNumber() const = 0;
    virtual int GetAutoHeartRecoverTime() const = 0;  // seconds until the next heart
    virtual int GetHeartRecoverTotalTime() const = 0; // seconds one heart takes
    virtual int GetDisplayItemCoinNumber() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual bool IsVIP() const = 0;
    // The own player id (empty before login) and picture address, for the
    // boxes that show the player's own picture.
    virtual std::string GetPlayerID() const = 0;
    virtual std::string GetPlayerIconUrl() const = 0;

    // Game data: a title and a text for sharing the last game's result
    // (type 0 a score, 1 a rank-up message to a friend, 2 a new best), both
    // empty without a record; whether that game raised the mode's best.
    virtual void GetCurrentShowScoreMessage(std::string& title, std::string& text, int type) const = 0;
    virtual bool IsBestImproved() const = 0;
    // Game data: the login reward of a day counted from 0; false when there
    // is no record for it.
    virtual bool GetLoginRewardByIndex(int day, uint16_t& amount) const = 0;

    // Notice manager: the rolling list is the manager's own; the strip
    // reads and trims it in place.
    virtual std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() = 0;
    virtual void RequestNoticeList(int reason) = 0;
    virtual void SendNoticeStatus(const CSProto::NoticeEntry& notice) = 0;

    // Page registry lookup without creating.
    virtual NPGUIWindow* FindPanel(int type) = 0;

    // Game data: the shop tab the player chose.
    virtual void SetClickShopItemType(char type) = 0;

    // Milliseconds of a clock that never steps back.
    virtual int64_t NowMs() const = 0;
};

// With no stores the panels read zeroes and empty texts and find no notices; pages are
// found in the page registry and the clock is the platform's.
class QuietPanelData final : public PanelData
{
public:
    int GetDisplayTotalHeartNumber() const override { return 0; }
    int GetAutoHeartRecoverTime() const override { return 0; }
    int GetHeartRecoverTotalTime() const override { return 0; }
    int GetDisplayItemCoinNumber() const override { return 0; }
    bool IsLoggedIn() const override { return false; }
    bool IsVIP() const override { return false; }
    std::string GetPlayerID() const override { return std::string(); }
    std::string GetPlayerIconUrl() const override { return std::string(); }
    void GetCurrentShowScoreMessage(std::string& title, std::string& text, int) const override
    {
        title.clear();
        text.clear();
    }
    bool IsBestImproved() const override { return false; }
    bool GetLoginRewardByIndex(int, uint16_t&) const override { return false; }
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() override;
    void RequestNoticeList(int) override {}
    void SendNoticeStatus(const CSProto::NoticeEntry&) override {}
    NPGUIWindow* FindPanel(int type) override;
    void SetClickShopItemType(char) override {}
    int64_t NowMs() const override;

private:
    std::vector<CSProto::NoticeEntry> m_notices; // always empty
};

} // namespace Lumora
