#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "FakeQueries.h"
#include "FlowUI.h"
#include "FlowUIImp.h"
#include "GameHelper.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUIProgressBar.h"
#include "OptionUIImp.h"
#include "PageText.h"
#include "PanelCenter.h"
#include "TimeWraper.h"

namespace {

constexpr long kSunday = 1772366400;    // 2026-03-01 12:00 UTC
constexpr long kWednesday = 1772625600; // 2026-03-04 12:00 UTC
// A small exchange that adds to the run's traffic.
constexpr uint16_t kFlowBalanceCmd = Lumora::PlayerData::CMD_BALANCE_QUERY;

// Local time is UTC and the game's clock stands still at `now`.
class FlowPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_strTz = tz != nullptr ? tz : "";
        m_bHadTz = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        MenuPageFixture::SetUp();
        clock.emplace();
        SetNow(kSunday);
        page = Open<Lumora::FlowUIImp>(Lumora::PT_FLOW);
        ASSERT_NE(page, nullptr);
    }
    // The page shows the traffic of mobile data, the traffic a player pays
    // for: the login goes over it, so the run has some.
    int LoginNetworkType() const override { return NETWORK_MOBILE; }
    void TearDown() override
    {
        clock.reset();
        MenuPageFixture::TearDown();
        if (m_bHadTz)
            setenv("TZ", m_strTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The clock, and the player data's fourteen days around it.
    void SetNow(long seconds)
    {
        clock->serverTime = seconds;
        Lumora::PlayerData::self->Reset();
    }
    // Megabytes of day i (0 the earliest of the fourteen).
    void SetDay(int i, float mebibytes)
    {
        auto it = Lumora::PlayerData::self->GetFlowDataMap().begin();
        std::advance(it, i);
        Lumora::PlayerData::self->SetFlow(it->first, mebibytes);
    }
    std::string WeekText(const std::string& number) const
    {
        return Lumora::FormatOneString(Lumora::GetTranslation(Lumora::FlowUIImp::TEXT_WEEK_TOTAL), number);
    }
    float Bar(int n) const { return page->m_pProgressBar[n - 1]->GetProgress(); }

    std::optional<FakeStoreQueries> clock; // the server's, over the game's own answers
    Lumora::FlowUIImp* page = nullptr;
    std::string m_strTz;
    bool m_bHadTz = false;
};

TEST_P(FlowPage, LayoutBindsTheBarsAndLabelsWithEmptyBars)
{
    EXPECT_NE(page->m_pNPanel, nullptr);
    EXPECT_NE(page->m_preturn_Button, nullptr);
    EXPECT_NE(page->m_pTop_Label, nullptr);
    EXPECT_NE(page->m_pFlow1_Label, nullptr);
    EXPECT_NE(page->m_pFlow2_Label, nullptr);
    for (int n = 1; n <= FlowUIDesign::DAY_COUNT; ++n) {
        ASSERT_NE(page->m_pProgressBar[n - 1], nullptr) << n;
        EXPECT_EQ(Bar(n), 0.0f) << n;
        EXPECT_NE(page->m_pDate_Label[n - 1], nullptr) << n;
    }
}

// A day without a record gets one of 0: this run's traffic is shown on top
// of it and counted by the save file alone, so a second opening shows the
// run's total once and stores nothing.
TEST_P(FlowPage, TodaysRecordIsCreatedEmptyAndTheRunIsCountedOnce)
{
    const std::string key = Lumora::PlayerData::GetTodayTimeStr();
    ASSERT_EQ(key, "FLOW20260301");
    const auto runMebibytes = [] { return Lumora::PlayerData::self->GetTodayFlow() / (1024.0f * 1024.0f); };
    ASSERT_GT(runMebibytes(), 0.0f) << "the login's traffic";
    Lumora::GameSave& save = *Lumora::GameSave::self;
    ASSERT_EQ(save.GetFloat(key.c_str(), -1.0f), -1.0f);
    page->InitFlowUI();
    EXPECT_EQ(save.GetFloat(key.c_str(), -1.0f), 0.0f) << "an empty record, not this run's traffic";
    const float first = runMebibytes();
    EXPECT_FLOAT_EQ(page->GetTodayShown(), first);

    // More traffic before the next opening.
    const int before = RequestCount(kFlowBalanceCmd);
    Lumora::PlayerData::self->RequestBalance(nullptr, nullptr);
    ASSERT_TRUE(Pump([&] { return RequestCount(kFlowBalanceCmd) > before && runMebibytes() > first; }));
    page->InitFlowUI();
    EXPECT_FLOAT_EQ(page->GetTodayShown(), runMebibytes()) << "the run once, on an empty record";

    save.SetFloat(key.c_str(), 3.0f); // what earlier runs of the day used
    page->InitFlowUI();
    EXPECT_FLOAT_EQ(page->GetTodayShown(), 3.0f + runMebibytes());
    page->InitFlowUI();
    EXPECT_EQ(save.GetFloat(key.c_str(), -1.0f), 3.0f) << "an opening never stores";
    EXPECT_FLOAT_EQ(Lumora::PlayerData::self->GetFlowDataMap().at(20260301), page->GetTodayShown());
}

TEST(FlowTop, TopValueFollowsTheLargestDay)
{
    struct Case
    {
        double max;
        double top;
    };
    const Case cases[] = {{0.6, 2.0}, {1.5, 3.0}, {7.0, 10.0}, {0.0, 0.01}, {0.001, 0.01}, {1.0, 2.0}, {2.0, 2.86}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Lumora::FlowUIImp::TopValue(c.max), c.top) << c.max;
    EXPECT_EQ(Lumora::TwoDecimalsText(2.0), "2");
    EXPECT_EQ(Lumora::TwoDecimalsText(2.857), "2.86");
    EXPECT_EQ(Lumora::TwoDecimalsText(0.004), "0");
    EXPECT_EQ(Lumora::TwoDecimalsText(1.5), "1.5");
}

TEST_P(FlowPage, BarsAreScaledToTheTopAndQuietWeeksStayEmpty)
{
    Lumora::GameSave::self->SetFloat(Lumora::PlayerData::GetTodayTimeStr().c_str(), 0.0f);
    // Last week: 0.004 MB in all; this week up to 0.6 MB (today is day 6,
    // the Sunday, the first week's last day).
    SetDay(0, 0.004f);
    SetDay(8, 0.6f);
    SetDay(9, 0.3f);
    page->InitFlowUI();
    EXPECT_EQ(page->m_pTop_Label->GetTextA(), "2");
    EXPECT_EQ(page->m_pFlow1_Label->GetTextA(), WeekText("0"));
    EXPECT_EQ(page->m_pFlow2_Label->GetTextA(), WeekText("0.9"));
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(Bar(n), 0.0f) << n;
    EXPECT_FLOAT_EQ(Bar(9), 0.3f);
    EXPECT_FLOAT_EQ(Bar(10), 0.15f);
    EXPECT_EQ(Bar(11), 0.0f);
}

TEST_P(FlowPage, DateLabelsPutTodayAtItsWeekday)
{
    struct Case
    {
        long now;
        const char* labels[14];
    };
    const Case cases[] = {
        // Sunday 1 March: today is label 7, the next seven days follow.
        {kSunday, {"23", "24", "25", "26", "27", "28", "1", "2", "3", "4", "5", "6", "7", "8"}},
        // Wednesday 4 March: today is label 10.
        {kWednesday, {"23", "24", "25", "26", "27", "28", "1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const Case& c : cases) {
        SetNow(c.now);
        page->InitFlowUI();
        for (int n = 1; n <= 14; ++n)
            EXPECT_EQ(page->m_pDate_Label[n - 1]->GetTextA(), c.labels[n - 1]) << c.now << " label " << n;
    }
}

// The options page hid its content to open this page; when this page's
// closing animation ends, the options come back, usable, and this page goes.
TEST_P(FlowPage, ClosingGivesTheOptionsPageBack)
{
    auto* options = Open<Lumora::OptionUIImp>(Lumora::PT_OPTION);
    ASSERT_NE(options, nullptr);
    // What the options page's traffic button leaves once its content hid.
    options->HidePreloadFlowUI();
    Frames(1);
    ASSERT_EQ(options->GetButtonState(), Lumora::OptionUIImp::BS_FLOW);
    EXPECT_FALSE(options->m_pCancel_Button->m_bEnable);

    Lumora::FlowUI wrapper;
    page->SetComponent(&wrapper);
    NPGUIEventArgs hidden(page->m_pNPanel);
    hidden.fireEvent = NPGUIEvent::Hide;
    page->OnEventAnimStop(hidden);
    page = nullptr; // the wrapper's exit deleted it
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_FLOW, false), nullptr);
    Frames(1);
    EXPECT_EQ(options->GetButtonState(), Lumora::OptionUIImp::BS_NONE);
    EXPECT_TRUE(options->m_pCancel_Button->m_bEnable);
}

// The return button first plays the page's closing animation; when it
// ends, the options page comes back usable and this page goes.
TEST_P(FlowPage, ReturnPlaysTheClosingAndThenGivesTheOptionsPageBack)
{
    auto* options = Open<Lumora::OptionUIImp>(Lumora::PT_OPTION);
    ASSERT_NE(options, nullptr);
    options->HidePreloadFlowUI();
    Frames(1);
    ASSERT_EQ(options->GetButtonState(), Lumora::OptionUIImp::BS_FLOW);

    Lumora::FlowUI wrapper;
    page->SetComponent(&wrapper);
    NPGUIEventArgs tap(page->m_preturn_Button);
    page->OnEventButtonClick(tap);
    const auto flowOpen = [] { return Lumora::PanelCenter::self->GetPanel(Lumora::PT_FLOW, false) != nullptr; };
    EXPECT_TRUE(flowOpen()) << "the page left before its closing animation";
    for (int frame = 0; frame < 100 && flowOpen(); ++frame)
        Frames(1);
    page = nullptr; // the wrapper's exit deleted it
    EXPECT_FALSE(flowOpen());
    Frames(1);
    EXPECT_EQ(options->GetButtonState(), Lumora::OptionUIImp::BS_NONE);
    EXPECT_TRUE(options->m_pCancel_Button->m_bEnable);
}

INSTANTIATE_TEST_SUITE_P(Forms, FlowPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
