/*
 * Stands in for the game behind the shared panels. A test writes plain public fields such as
 * `hearts` or `rewards`, the panels read them through the two installed interfaces, and some of
 * the calls they make are kept in vectors and counters for the test to check. The destructor
 * installs null without looking at who is installed, so two of these objects must not overlap. A
 * fixture that resets the static GUI configuration around a test and a helper that builds control
 * trees complete the set.
 */
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "NPConfig.h"
#include "NPGUIControl.h"
#include "PanelData.h"
#include "ShellNavigation.h"

// A scripted player store, notice manager and registry lookup for the
// shared panels, and a loader that records the shops opened; installed for
// its lifetime as the pages' data and navigation.
class FakePanelPorts : public Lumora::PanelData, public Lumora::ShellNavigation
{
public:
    FakePanelPorts()
    {
        Lumora::PanelData::Install(this);
        Lumora::ShellNavigation::Install(this);
    }
    ~FakePanelPorts() override
    {
        // Undone in the reverse order of the constructor; without this both interfaces would keep
        // a pointer to a dead object.
        Lumora::ShellNavigation::Install(nullptr);
        Lumora::PanelData::Install(nullptr);
    }

    int GetDisplayTotalHeartNumber() const override { return hearts; }
    int GetAutoHeartRecoverTime() const override { return recoverLeft; }
    int GetHeartRecoverTotalTime() const override { return recoverTotal; }
    int GetDisplayItemCoinNumber() const override { return coins; }
    bool IsLoggedIn() const override { return loggedIn; }
    bool IsVIP() const override { return vip; }
    std::string GetPlayerID() const override { return playerId; }
    std::string GetPlayerIconUrl() const override { return iconUrl; }
    // The message is empty whatever the score: both outputs are cleared, so text the caller had in
    // them does not survive.
    void GetCurrentShowScoreMessage(std::string& title, std::string& text, int) const override
    {
        title.clear();
        text.clear();
    }
    bool IsBestImproved() const override { return bestImproved; }
    // Days count from 0. With two rewards set, day 1 gives the second and day 2 returns false,
    // leaving `amount` as the caller had it.
    bool GetLoginRewardByIndex(int day, uint16_t& amount) const override
    {
        if (day < 0 || static_cast<size_t>(day) >= rewards.size())
            return false;
        amount = rewards[static_cast<size_t>(day)];
        return true;
    }
    // Hands out the vector itself, so what a panel removes or changes shows up in the test's
    // `notices`.
    std::vector<CSProto::NoticeEntry>& GetRollingNoticeList() override { return notices; }
    void RequestNoticeList(int reason) override { requests.push_back(reason); }
    void SendNoticeStatus(const CSProto::NoticeEntry& notice) override { reports.push_back(notice.ullNoticeID); }
    // The first pair of that type wins; a later duplicate is never reached.
    NPGUIWindow* FindPanel(int type) override
    {
        for (auto& page : pages)
            if (page.first == type)
                return page.second;
        return nullptr;
    }
    void SetClickShopItemType(char type) override { shopItemType = type; }
    // Time stands still until the test changes `nowMs`, which keeps timed behaviour repeatable.
    int64_t NowMs() const override { return nowMs; }

    bool IsGameRunning() const override { return false; }
    // Of the Enter calls, those for the shop and help leave a trace; the others do nothing.
    void EnterScreen(Screen) override {}
    void EnterShop(short type, NPGUIWindow* over) override { shops.emplace_back(type, over); }
    void EnterHelp(NPGUIWindow*, bool) override { ++helps; }
    void EnterInformation(const std::string&) override {}
    void EnterAchievementDetail(int) override {}
    void EnterAchieveRank(NPGUIWindow*) override {}
    void EnterOptions(NPGUIWindow*) override {}
    void EnterItemSelect(NPGUIWindow*) override {}
    std::string GameVersion() const override { return std::string(); }
    void RestartNetwork() override {}

    static CSProto::NoticeEntry Notice(uint64_t id, uint8_t speed, uint32_t pause, uint32_t passesLeft,
                                       const char* text = "notice")
    {
        CSProto::NoticeEntry notice{};
        notice.ullNoticeID = id;
        notice.bValue5 = speed;
        notice.dwValue6 = pause;
        notice.dwValue7 = passesLeft;
        // One byte less than the field is copied; the last stays zero from the initialisation
        // above, so a long text is cut but still terminated.
        std::strncpy(notice.szContent, text, sizeof(notice.szContent) - 1);
        return notice;
    }

    int hearts = 0;
    int recoverLeft = 0;
    int recoverTotal = 600;
    int coins = 0;
    bool loggedIn = false;
    bool vip = false;
    std::string playerId;
    std::string iconUrl;
    bool bestImproved = false;
    std::vector<uint16_t> rewards;
    int64_t nowMs = 1;
    std::vector<CSProto::NoticeEntry> notices;
    std::vector<int> requests;
    std::vector<uint64_t> reports;
    std::vector<std::pair<int, NPGUIWindow*>> pages;
    char shopItemType = 0;
    std::vector<std::pair<short, NPGUIWindow*>> shops;
    int helps = 0; // help pages entered
};

// A 960 x 640 GUI configuration for control trees built in code.
class PanelConfigFixture
{
public:
    PanelConfigFixture()
    {
        // Reset comes before the sizes, since settings left by an earlier test would otherwise mix
        // with these.
        NPConfig::Reset();
        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUIAdapter = 0;
    }
    ~PanelConfigFixture() { NPConfig::Reset(); }
};

// Adds a control of class T named `name` under `parent`.
template <class T>
NPGUIControl* AddNamed(NPGUIControl* parent, const char* name)
{
    NPGUIControlOwned child = T::NewControl();
    // Named before the move, because `child` gives up the control in the call below.
    child->SetName(name);
    return parent->AddChild(std::move(child), true);
}
