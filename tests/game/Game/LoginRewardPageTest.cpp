#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxProbe.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GamePages.h"
#include "GamePorts.h"
#include "GameSave.h"
#include "LoginMessages.h"
#include "LoginRewardUIImp.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUIEvent.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUITouchProc.h"
#include "PanelCenter.h"
#include "TopTenUIImp.h"
#include "PlayerData.h"
#include "TextFormat.h"
#include "TutorialManager.h"

using Lumora::LoginRewardUIImp;
using Lumora::PanelCenter;

namespace {

// The login reward page over the build's layout (XML, or its ".bin" twin
// with the parameter true), with the player and game data stores it reads.
class LoginRewardPage : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::TutorialManager::Create();
        gui = std::make_unique<ScopedGui>();
        NPConfig::mBinaryLoad = GetParam();
        PanelCenter::Create();
        Lumora::InstallGamePages(*PanelCenter::self);
        Lumora::GamePorts::InstallAll();
    }
    void TearDown() override
    {
        Lumora::GamePorts::RemoveAll();
        PanelCenter::Destroy();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        gui.reset();
        Lumora::TutorialManager::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }

    static void SetVip(uint8_t bonus)
    {
        CSProto::CltPlayer record{};
        record.wLevel = 5;
        record.dwValue = 2; // the VIP flag
        Lumora::PlayerData::self->DealCltPlayer(record, true);
        CSProto::CltConfig config{};
        config.bVipAdd = uint8_t(100 + bonus);
        Lumora::PlayerData::self->DealCltConfig(config);
    }
    static LoginRewardUIImp* Open(int day)
    {
        Lumora::GameData::self->SetLoginRewardDay(day);
        auto* page = dynamic_cast<LoginRewardUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, true));
        if (page != nullptr)
            page->RefreshUI();
        return page;
    }
    // Runs the desktop for `seconds` in 30 ms frames, posted messages
    // included.
    static void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.03f) {
            NPGUIDesktop::sInstance->Update(0.03f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    static void Tap(NPGUIControl* control)
    {
        ASSERT_NE(control, nullptr);
        const NPRect r = control->GetRenderRealRTAbs();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        NPGUITouchProc::sInstance->OnTouchDown(1, x, y, x, y);
        NPGUITouchProc::sInstance->OnTouchRise(1, x, y, x, y);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
    static bool Visible(const NPGUIControl* control) { return control != nullptr && control->m_bVisible; }

    std::unique_ptr<ScopedGui> gui;
};

TEST_P(LoginRewardPage, DayPastTheWeekHighlightsTheLastCellAndMarksTheOthersRewarded)
{
    LoginRewardUIImp* page = Open(9);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTodayIndex(), 6);
    for (int i = 0; i < LoginRewardUIImp::REWARD_DAYS; ++i) {
        const LoginRewardInfoUI& cell = page->m_RewardCells[i];
        ASSERT_NE(cell.m_pSelectedPanel, nullptr) << i;
        EXPECT_EQ(Visible(cell.m_pSelectedPanel), i == 6) << i;
        EXPECT_EQ(Visible(cell.m_pPassedPanel), i < 6) << i;
    }
}

TEST_P(LoginRewardPage, TodayIsTheDayBeforeTheServersCount)
{
    struct Case
    {
        int day;
        int today;
    } const cases[] = {{1, 0}, {3, 2}, {7, 6}, {9, 6}};
    for (const Case& c : cases) {
        LoginRewardUIImp* page = Open(c.day);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetTodayIndex(), c.today) << c.day;
        for (int i = 0; i < LoginRewardUIImp::REWARD_DAYS; ++i) {
            const LoginRewardInfoUI& cell = page->m_RewardCells[i];
            EXPECT_EQ(Visible(cell.m_pSelectedPanel), i == c.today) << c.day << " " << i;
            EXPECT_EQ(Visible(cell.m_pPassedPanel), i < c.today) << c.day << " " << i;
            EXPECT_EQ(Visible(cell.m_pNormalPanel), i != c.today) << c.day << " " << i;
        }
    }
}

TEST_P(LoginRewardPage, VipBonusShowsAsPercentOtherwiseTheMemberPanelHides)
{
    LoginRewardUIImp* page = Open(2);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Visible(page->m_pMember_Panel));
    SetVip(20);
    page->RefreshUI();
    EXPECT_TRUE(Visible(page->m_pMember_Panel));
    ASSERT_NE(page->m_pMember_Label, nullptr);
    EXPECT_EQ(page->m_pMember_Label->GetTextA(), "20%");
}

TEST_P(LoginRewardPage, PanelSlidesInFromTheRightEdge)
{
    LoginRewardUIImp* page = Open(1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pActive_Panel, nullptr);
    EXPECT_FLOAT_EQ(page->m_pActive_Panel->GetRenderRealPTAbs().x, 960.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(page->m_pActive_Panel->GetRenderRealPTAbs().x, 0.0f);
}

// The page's backdrop shows one of its three stars at a time; when the
// shown star's animation ends, the page hands the event on and another
// star takes its place.
TEST_P(LoginRewardPage, BackdropShowsOneStarAtATime)
{
    LoginRewardUIImp* page = Open(1);
    ASSERT_NE(page, nullptr);
    NPGUIControl* stars[3] = {};
    for (int i = 0; i < 3; ++i) {
        stars[i] = page->RecChildByName(("Star" + std::to_string(i + 1) + "_Picture").c_str());
        ASSERT_NE(stars[i], nullptr) << i;
    }
    const auto shown = [&stars] {
        std::vector<int> at;
        for (int i = 0; i < 3; ++i)
            if (Visible(stars[i]))
                at.push_back(i);
        return at;
    };
    ASSERT_EQ(shown().size(), 1u);
    const int first = shown()[0];
    NPGUIEventArgs stopped(stars[first]);
    stopped.fireEvent = NPGUIEvent::Show;
    page->OnEventAnimStop(stopped);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0], first);
}

// The roads out, taken through the start button or today's cell, tapped.
TEST_P(LoginRewardPage, ClosingLeadsToTheTopTenTheMenuOrTheTutorial)
{
    struct Case
    {
        const char* name;
        bool introDone;
        int level;
        bool rankSerial;
        bool viaTodayCell;
        bool pageDeleted;
    } const cases[] = {
        {"ranking changed", true, 3, true, false, true},
        {"menu", true, 3, false, true, false},
        {"level 1, intro seen", true, 1, false, false, false},
        {"new player", false, 1, true, true, true},
        {"new player above level 1", false, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The introduction's tutorial bit is the player's setting 3; the
        // record carries each setting as its difference from the default.
        Lumora::PlayerData::self->SetToggleSetting((c.introDone ? 1u << 3 : 0u) ^ Lumora::TOGGLE_SETTING, true);
        Lumora::TutorialManager::self->SetTutorialBits();
        ASSERT_EQ(Lumora::TutorialManager::self->GetTutorialSingleBit(0), c.introDone);
        Lumora::PlayerData::self->SetLevel(c.level);
        Lumora::GameData::self->SetIsRankSerail(c.rankSerial);

        LoginRewardUIImp* page = Open(2);
        ASSERT_NE(page, nullptr);
        Run(1.0f);
        Tap(c.viaTodayCell ? static_cast<NPGUIControl*>(page->m_RewardCells[1].GetButton())
                           : page->m_pStart_Button);
        Run(1.0f);

        EXPECT_EQ(PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, false) == nullptr, c.pageDeleted);
        // The top ten was made where the ranking changed; without a placing
        // of the player it removed itself at once (and asked for the menu).
        EXPECT_EQ(Lumora::TopTenUIImp::Find(false), nullptr);
        EXPECT_FALSE(Lumora::GameData::self->IsRankSerail());
        PanelCenter::self->DelAll();
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The page's background shows one of its three stars at a time (the
// layout shows all three until the page's background animation takes
// them), and the page waits for the player: with the ranking changed it
// neither closes nor asks for the top ten by itself.
TEST_P(LoginRewardPage, OneBackgroundStarShowsAndThePageWaitsForThePlayer)
{
    Lumora::PlayerData::self->SetLevel(3);
    Lumora::GameData::self->SetIsRankSerail(true);
    LoginRewardUIImp* page = Open(2);
    ASSERT_NE(page, nullptr);
    NPGUIControl* background = page->RecChildByName("UIActive_Panel");
    ASSERT_NE(background, nullptr);
    for (int step = 0; step < 12; ++step) {
        Run(0.25f);
        int shown = 0;
        for (const char* star : {"Star1_Picture", "Star2_Picture", "Star3_Picture"})
            shown += Visible(background->RecChildByName(star)) ? 1 : 0;
        EXPECT_EQ(shown, 1) << "after " << (step + 1) * 0.25f << " s";
    }
    EXPECT_NE(PanelCenter::self->GetPanel(Lumora::PT_LOGIN_REWARD, false), nullptr);
    EXPECT_TRUE(Lumora::GameData::self->IsRankSerail());
}

TEST_P(LoginRewardPage, OtherCellsAndTapsBeforeTheSlideEndDoNotClose)
{
    Lumora::PlayerData::self->SetLevel(3);
    LoginRewardUIImp* page = Open(3);
    ASSERT_NE(page, nullptr);
    Run(1.0f);
    Tap(page->m_RewardCells[0].GetButton()); // a passed day
    Tap(page->m_RewardCells[5].GetButton()); // a day to come
    Run(1.0f);
    EXPECT_TRUE(Visible(page->m_pActive_Panel));
    EXPECT_FLOAT_EQ(page->m_pActive_Panel->GetRenderRealPTAbs().x, 0.0f);
}

// The page says in words what it shows: each cell its day, and the line
// over the cells what today brings, its coins grouped as every count of
// coins; with no reward table from the server that line stays empty.
TEST_P(LoginRewardPage, CellsNameTheirDayAndTheLineSaysTodaysCoins)
{
    LoginRewardUIImp* page = Open(3);
    ASSERT_NE(page, nullptr);
    auto* today = dynamic_cast<NPGUILabel*>(page->RecChildByName("Today_Label"));
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(today->GetTextA(), "") << "no reward table yet";

    const int16_t rewards[Lumora::GameData::LOGIN_REWARD_DAYS] = {10, 20, 1500, 40, 50, 60, 70};
    Lumora::GameData::self->SetLoginReward(rewards);
    page = Open(3);
    ASSERT_NE(page, nullptr);
    today = dynamic_cast<NPGUILabel*>(page->RecChildByName("Today_Label"));
    ASSERT_NE(today, nullptr);
    const std::string format = Lumora::GetTranslation(std::string("login_reward_today"));
    ASSERT_FALSE(format.empty()) << "the language table is loaded";
    EXPECT_EQ(today->GetTextA(), Lumora::FormatText(format, {"1,500"}, 256));
    EXPECT_NE(today->GetTextA().find("1,500"), std::string::npos);
    for (int i = 0; i < LoginRewardUIImp::REWARD_DAYS; ++i) {
        NPGUIPanel* root = page->m_RewardCells[i].m_pRoot;
        ASSERT_NE(root, nullptr) << i;
        auto* day = dynamic_cast<NPGUILabel*>(root->RecChildByName("Day_Label"));
        ASSERT_NE(day, nullptr) << i;
        EXPECT_EQ(day->GetTextA(), Lumora::FormatText(Lumora::GetTranslation(std::string("login_reward_day")), {i + 1}, 32));
        EXPECT_NE(day->GetTextA().find(std::to_string(i + 1)), std::string::npos) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Layout, LoginRewardPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Bin" : "Xml"; });

} // namespace
