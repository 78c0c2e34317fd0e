#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../UI/DesignFixture.h"
#include "GameData.h"
#include "ItemData.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "PairlinkHudParts.h"
#include "PairlinkModeConfig.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "PlayerData.h"
#include "RecordingHudShell.h"
#include "ScopedAnswer.h"
#include "TutorialManager.h"

namespace {

using Lumora::PairlinkModeConfig;
using Lumora::PairlinkUIEImp;
using Lumora::PairlinkUIImp;
namespace HudParts = Lumora::HudParts;

float RealLeft(const NPGUIControl* control)
{
    return control->m_RenderPT.ToReal(control->m_bAcceptPTLS).x;
}
float RealWidth(const NPGUIControl* control)
{
    return control->m_RenderSZ.ToReal(control->m_bAcceptSZLS).x;
}

// Walks a binding table: every member must have found its control.
struct HudBindCheck
{
    template <class T>
    void Bind(T*& member, const char* name)
    {
        if (member == nullptr) {
            ++missing;
            ADD_FAILURE() << name;
        }
    }
    int missing = 0;
};

// The head-up pages from the bundle's layouts (XML and binary), without a
// component or a renderer; the tunable values are the defaults unless a
// test changes them.
class HudPage : public DesignFixture
{
protected:
    void SetUp() override
    {
        DesignFixture::SetUp();
        m_Saved = Dynamic();
        PairlinkModeConfig::ResetDynamicGameplayData();
    }
    void TearDown() override
    {
        Dynamic() = m_Saved;
        Lumora::TutorialManager::Destroy();
        Lumora::PlayerData::Destroy();
        Lumora::GameData::Destroy();
        DesignFixture::TearDown();
    }
    static PairlinkModeConfig::DynamicGameplayData& Dynamic() { return PairlinkModeConfig::s_DynamicGameplayData; }
    static PairlinkUIImp* Quick() { return dynamic_cast<PairlinkUIImp*>(PairlinkUIImp::CreateInstance()); }
    static PairlinkUIEImp* Endless() { return dynamic_cast<PairlinkUIEImp*>(PairlinkUIEImp::CreateInstance()); }
    // The pause menu opened and closed after that many seconds of pausing.
    template <class Page>
    static void PauseFor(Page& page, uint64_t seconds)
    {
        uint64_t now = 1000;
        page.GetPauseClock().SetClock([&now] { return now; });
        page.PressPause();
        now += seconds * 1000;
        page.ShowPause(false);
    }

private:
    PairlinkModeConfig::DynamicGameplayData m_Saved;
};

TEST_P(HudPage, EveryBoundControlIsInBothLayouts)
{
    PairlinkUIImp* quick = Quick();
    ASSERT_NE(quick, nullptr);
    HudBindCheck check;
    quick->Members(check);
    PairlinkUIEImp* endless = Endless();
    ASSERT_NE(endless, nullptr);
    endless->Members(check);
    EXPECT_EQ(check.missing, 0);
}

// The head-up writes the score as the result and the ranking do: grouped
// by three with the language's separator.
TEST_P(HudPage, ScoreIsGroupedWithTheLanguagesSeparator)
{
    PairlinkUIImp* quick = Quick();
    PairlinkUIEImp* endless = Endless();
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(endless, nullptr);
    const struct
    {
        int language;
        const char* text;
    } cases[] = {{0, "9,440"}, {1, "9.440"}};
    for (const auto& c : cases) {
        NPConfig::mGlobalLang = c.language;
        quick->SetScore(9440);
        endless->SetScore(9440);
        EXPECT_EQ(quick->m_pScore_Label->GetTextA(), c.text);
        EXPECT_EQ(endless->m_pScore_Label->GetTextA(), c.text);
    }
    NPConfig::mGlobalLang = 0;
}

TEST_P(HudPage, CountdownShowsWholeSecondsRoundedUp)
{
    PairlinkUIImp* page = Quick();
    ASSERT_NE(page, nullptr);
    page->InitCountDown(60.0f, 60.0f);
    EXPECT_EQ(page->m_pCountPB_Label->GetTextA(), "60");
    const struct
    {
        float seconds;
        const char* text;
        bool pauseActive; // pause goes within the last second, not at one second left
    } cases[] = {{4.2f, "5", true}, {4.0f, "4", true}, {1.0f, "1", true}, {0.5f, "1", false}};
    for (const auto& c : cases) {
        page->m_pPause_Button->SetEnable(true);
        page->SetCountDown(c.seconds);
        EXPECT_EQ(page->m_pCountPB_Label->GetTextA(), c.text) << c.seconds;
        EXPECT_EQ(page->m_pPause_Button->m_bEnable, c.pauseActive) << c.seconds;
        EXPECT_FLOAT_EQ(page->m_pCountdown_ProgressBar->GetProgress(), c.seconds / 60.0f);
    }
}

TEST_P(HudPage, QuickBombBarAndMarkerFollowTheKills)
{
    PairlinkUIImp* page = Quick();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetKillsPerBomb(), 20);
    NPGUIPicture* marker = page->m_pvic_Picture;
    const NPGUIProgressBar* bar = page->m_pBomb_ProgressBar;

    page->SetBombPanel(3, true);
    EXPECT_TRUE(marker->m_bVisible);
    EXPECT_FLOAT_EQ(RealLeft(marker), 3.0f / 20.0f * (RealWidth(bar) - 2.0f * RealLeft(bar)) - RealWidth(marker) / 2.0f);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 3.0f / 20.0f);

    page->SetBombPanel(2, false);
    EXPECT_FALSE(marker->m_bVisible);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 2.0f / 20.0f);

    page->SetBombPanel(40, false);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.0f);
    EXPECT_EQ(page->GetBombAnim().RoundsLeft(), 0) << "not counted up: no bomb was earned";

    page->SetBombPanel(5, true);
    page->SetBombPanel(40, true);
    EXPECT_FALSE(marker->m_bVisible);
    EXPECT_FLOAT_EQ(bar->GetProgress(), 0.0f);
    EXPECT_EQ(page->GetBombAnim().RoundsLeft(), HudParts::BOMB_ANIM_ROUNDS);
    EXPECT_TRUE(HudParts::IsFirstActorPlaying(page->m_pPicBomb));

    // A round that has run out starts the next one, one fewer left.
    page->Update(0.0f);
    EXPECT_EQ(page->GetBombAnim().RoundsLeft(), HudParts::BOMB_ANIM_ROUNDS) << "a playing round goes on";
    HudParts::StopFirstActor(page->m_pPicBomb);
    page->Update(0.0f);
    EXPECT_EQ(page->GetBombAnim().RoundsLeft(), HudParts::BOMB_ANIM_ROUNDS - 1);
    EXPECT_TRUE(HudParts::IsFirstActorPlaying(page->m_pPicBomb));
}

// Fever in the endless game takes the pause panel away (its hide
// animation), and the end of the fever brings it back.
TEST_P(HudPage, EndlessFeverHidesThePausePanelUntilItEnds)
{
    PairlinkUIEImp* page = Endless();
    ASSERT_NE(page, nullptr);
    NPGUIControl* panel = page->m_pPause_Panel;
    ASSERT_NE(panel, nullptr);
    const auto run = [] {
        for (int frame = 0; frame < 100; ++frame) {
            NPGUIDesktop::sInstance->ProcGUIMsg();
            NPGUIDesktop::sInstance->Update(0.05f);
        }
        NPGUIDesktop::sInstance->ProcGUIMsg();
    };
    page->SetFeverState(true);
    run();
    ASSERT_TRUE(panel->m_bVisible);
    page->SetFeverState(false);
    run();
    EXPECT_FALSE(panel->m_bVisible);
    page->SetFeverState(true);
    run();
    EXPECT_TRUE(panel->m_bVisible);
}

// The bomb marker runs along the bar as the kills count up, in both head-up
// pages: its middle on the bar, clear of the "Bomb" caption above it, and
// inside the bomb box.
TEST_P(HudPage, BombMarkerRunsAlongTheBarClearOfItsCaption)
{
    // An endless threshold with a marker to show (the default, 2, shows none).
    Dynamic().magnetComboStep = 12;
    PairlinkUIImp* quick = Quick();
    PairlinkUIEImp* endless = Endless();
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(endless, nullptr);
    const struct
    {
        const char* name;
        NPGUIControl* page;
        std::function<void(int)> set;
        int kills;
    } pages[] = {
        {"quick", quick, [quick](int c) { quick->SetBombPanel(c, false); }, quick->GetKillsPerBomb()},
        {"endless", endless, [endless](int c) { endless->SetBombPanel(c); }, endless->GetBombThreshold()},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        NPGUIControl* marker = p.page->RecChildByName("vic_Picture");
        NPGUIControl* bar = p.page->RecChildByName("Bomb_ProgressBar");
        NPGUIControl* caption = p.page->RecChildByName("BombTitle_Label");
        NPGUIControl* box = p.page->RecChildByName("Bomb_Panel");
        ASSERT_TRUE(marker != nullptr && bar != nullptr && caption != nullptr && box != nullptr);
        ASSERT_GT(p.kills, 3);
        for (int counter = 3; counter < p.kills; ++counter) {
            SCOPED_TRACE(counter);
            p.set(counter);
            NPGUIDesktop::sInstance->Update(0.0f);
            ASSERT_TRUE(marker->m_bVisible);
            const NPRect m = marker->GetRenderRealRTAbs();
            const NPRect b = bar->GetRenderRealRTAbs();
            const NPRect c = caption->GetRenderRealRTAbs();
            const NPRect k = box->GetRenderRealRTAbs();
            const float middle = (m.left + m.right) / 2.0f;
            // The middle at the bar's fraction of its length, to a pixel.
            EXPECT_NEAR(middle, b.left + float(b.right - b.left) * float(counter) / float(p.kills), 1.0f);
            EXPECT_TRUE(m.top < b.bottom && b.top < m.bottom) << "off the bar's row";
            EXPECT_FALSE(m.left < c.right && c.left < m.right && m.top < c.bottom && c.top < m.bottom)
                << "over the caption";
            EXPECT_TRUE(m.left >= k.left && m.right <= k.right && m.top >= k.top && m.bottom <= k.bottom)
                << "out of the bomb box";
        }
    }
}

// A threshold, stage time or fever count below 1 would divide by zero: the
// pages count it as 1, and every value they show stays a number.
TEST_P(HudPage, ValuesBelowOneCountAsOne)
{
    Dynamic().killsPerBomb = 0;
    Dynamic().feverKills = -3;
    Dynamic().magnetComboStep = 0;
    PairlinkUIImp* quick = Quick();
    PairlinkUIEImp* endless = Endless();
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(quick->GetKillsPerBomb(), 1);
    EXPECT_EQ(endless->GetBombThreshold(), 1);
    EXPECT_EQ(PairlinkUIEImp::GetFeverCount(), 1);

    quick->InitCountDown(0.0f, 0.0f);
    quick->SetCountDown(0.0f);
    quick->SetBombPanel(7, true);
    endless->InitCountDown(0.0f, 0.0f);
    endless->SetCountDown(0.0f);
    endless->SetBombPanel(7);
    endless->SetFeverPro(2);
    for (const NPGUIProgressBar* bar : {quick->m_pCountdown_ProgressBar, quick->m_pBomb_ProgressBar,
                                        endless->m_pCountdown_ProgressBar, endless->m_pBomb_ProgressBar,
                                        endless->m_pFever_ProgressBar})
        EXPECT_TRUE(std::isfinite(bar->GetProgress()));
    EXPECT_FLOAT_EQ(endless->m_pFever_ProgressBar->GetProgress(), 2.0f);
    EXPECT_EQ(quick->m_pCountPB_Label->GetTextA(), "0");
}

// The endless bomb threshold is item 5's first value while the item is
// picked for the game: 8 puts counter 3 at 3/8 of the bar; a value of 0
// counts as 1 (nothing divides by zero).
TEST_P(HudPage, EndlessThresholdFromThePickedItem)
{
    Lumora::GameData::Create();
    Lumora::GameData::self->SetGameMode(2);
    Lumora::ItemData::Create();
    const struct
    {
        const char* value;
        int threshold;
        float progress; // of counter 3
    } cases[] = {{"8", 8, 3.0f / 8.0f}, {"0", 1, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (int i = 0; i < 6; ++i) {
            config.astItem[i].wItemType = uint16_t(i);
            config.astItem[i].wUnlockLevel = 1;
        }
        std::snprintf(config.astItem[5].szEffectIndex, sizeof(config.astItem[5].szEffectIndex), "%s", c.value);
        Lumora::ItemData::self->DealItemConfig(config);
        Lumora::ItemData::self->ClearSelectedItems();
        Lumora::ItemData::self->SetSelectedItem(5);
        PairlinkUIEImp* page = Endless();
        ASSERT_NE(page, nullptr);
        page->InitPairlinkUI();
        EXPECT_EQ(page->GetBombThreshold(), c.threshold);
        page->InitBombPanel();
        page->SetBombPanel(3);
        EXPECT_FLOAT_EQ(page->m_pBomb_ProgressBar->GetProgress(), c.progress);
        EXPECT_TRUE(std::isfinite(page->m_pBomb_ProgressBar->GetProgress()));
    }
    Lumora::ItemData::Destroy();
}

// A player's quit from either head-up page, in a game run without a
// tutorial manager (a tool, a store's test): with an item new to announce,
// nothing is asked of the missing manager and the item stays listed.
TEST_P(HudPage, QuitWithoutATutorialManagerLeavesTheNewItemListed)
{
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetGuest(false);
    Lumora::PlayerData::self->SetLevel(3);
    Lumora::ItemData::Create();
    CSProto::ItemConfigInfo config{};
    config.wCount = 6;
    for (int i = 0; i < 6; ++i) {
        config.astItem[i].wItemType = uint16_t(i);
        config.astItem[i].wUnlockLevel = 50;
    }
    config.astItem[5].wUnlockLevel = 3;
    Lumora::ItemData::self->DealItemConfig(config);
    ASSERT_EQ(Lumora::TutorialManager::self, nullptr);
    const auto quitFrom = [](const char* name, auto* page) {
        SCOPED_TRACE(name);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pQuitGame_Button, nullptr);
        NPGUIEventArgs args(page->m_pQuitGame_Button);
        page->OnEventButtonClick(args);
        Lumora::ItemData::self->UpdateUnlockItems();
        ASSERT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 1u);
        EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems()[0].itemId, 5);
    };
    quitFrom("quick", Quick());
    quitFrom("endless", Endless());
    Lumora::ItemData::Destroy();
}

TEST_P(HudPage, EndlessDefaultThresholdNeverShowsTheMarker)
{
    PairlinkUIEImp* page = Endless();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetBombThreshold(), 2);
    page->InitBombPanel();
    for (int counter = 2; counter <= 9; ++counter) {
        page->SetBombPanel(counter);
        EXPECT_FALSE(page->m_pvic_Picture->m_bVisible) << counter;
        EXPECT_FLOAT_EQ(page->m_pBomb_ProgressBar->GetProgress(), counter % 2 == 0 ? 0.0f : 0.5f) << counter;
    }
}

TEST_P(HudPage, PlayerPausedTooLongIsNotResumedGuestIs)
{
    // 80 s of game with pauses, 60 s of play: 20 s of pausing allowed.
    Lumora::PlayerData::Create();
    for (bool guest : {false, true}) {
        Lumora::PlayerData::self->SetGuest(guest);
        PairlinkUIImp* page = Quick();
        ASSERT_NE(page, nullptr);
        PauseFor(*page, 10);
        EXPECT_TRUE(page->m_pPause_Button->m_bEnable) << "10 s: resumed, guest " << guest;
        PauseFor(*page, 15);
        EXPECT_EQ(page->GetPauseClock().TotalSeconds(), 25.0f);
        EXPECT_EQ(page->m_pPause_Button->m_bEnable, guest) << "25 s in all: only a guest plays on";
    }
}

// The allowance of pausing is a limit reached, not passed: a player who
// has paused it whole loses his game on either page.
TEST_P(HudPage, PausingTheWholeAllowanceEndsThePlayersGame)
{
    // 80 s of game with pauses, 60 s of play on either page: 20 s allowed.
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetGuest(false);
    const struct
    {
        uint64_t seconds;
        int ended;
    } cases[] = {{19, 0}, {20, 1}, {21, 1}};
    for (const auto& c : cases) {
        ScopedAnswer<Lumora::HudShell, RecordingHudShell> shell;
        PairlinkUIImp* quick = Quick();
        ASSERT_NE(quick, nullptr);
        PauseFor(*quick, c.seconds);
        EXPECT_EQ(shell.answer.pausedTooLong, c.ended) << "quick, " << c.seconds << " s";
        EXPECT_EQ(quick->m_pPause_Button->m_bEnable, c.ended == 0) << "quick, " << c.seconds << " s";
        PairlinkUIEImp* endless = Endless();
        ASSERT_NE(endless, nullptr);
        PauseFor(*endless, c.seconds);
        EXPECT_EQ(shell.answer.pausedTooLong, 2 * c.ended) << "endless, " << c.seconds << " s";
        EXPECT_FALSE(shell.answer.pauseMenuOpen);
    }
}

// The resume button of either head-up page closes its pause menu: the
// pause button comes back and the pause clock counts the time paused.
TEST_P(HudPage, ResumeButtonClosesThePauseMenu)
{
    uint64_t now = 1000;
    const auto pauseAndResume = [&now](const char* name, auto* page) {
        SCOPED_TRACE(name);
        ASSERT_NE(page, nullptr);
        page->GetPauseClock().SetClock([&now] { return now; });
        NPGUIEventArgs pause(page->m_pPause_Button);
        page->OnEventButtonClick(pause);
        ASSERT_FALSE(page->m_pPause_Button->m_bEnable) << "the menu opened";
        now += 3000;
        NPGUIEventArgs resume(page->m_pResume_Button);
        page->OnEventButtonClick(resume);
        EXPECT_TRUE(page->m_pPause_Button->m_bEnable);
        EXPECT_EQ(page->GetPauseClock().TotalMillis(), 3000u);
    };
    pauseAndResume("quick", Quick());
    pauseAndResume("endless", Endless());
}

// A guest has no hearts: his quick page shows no hearts box reading 0; a
// player's shows his.
TEST_P(HudPage, HeartsBoxIsAPlayersOnly)
{
    Lumora::PlayerData::Create();
    for (bool guest : {false, true}) {
        Lumora::PlayerData::self->SetGuest(guest);
        PairlinkUIImp* page = Quick();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pCoin_Panel, nullptr);
        page->InitPairlinkUI();
        EXPECT_EQ(page->m_pCoin_Panel->m_bVisible, !guest) << "guest " << guest;
    }
}

TEST_P(HudPage, PauseButtonStaysOffAfterTheGameEnded)
{
    PairlinkUIImp* page = Quick();
    ASSERT_NE(page, nullptr);
    page->EndGame(0);
    EXPECT_TRUE(page->IsGameEnded());
    EXPECT_TRUE(page->m_pBG_Picture->m_bVisible);
    PauseFor(*page, 1);
    EXPECT_FALSE(page->m_pPause_Button->m_bEnable);
}

TEST_P(HudPage, EndlessEndKindPicksTheEndPicture)
{
    Lumora::GameData::Create();
    const struct
    {
        int kind;
        bool gameOver;
        bool timeOver;
    } cases[] = {{PairlinkUIEImp::END_BOARD_FULL, true, false}, {PairlinkUIEImp::END_TIME_OVER, false, true}, {7, false, false}};
    for (const auto& c : cases) {
        PairlinkUIEImp* page = Endless();
        ASSERT_NE(page, nullptr);
        Lumora::GameData::self->SetEndlessValue(c.kind);
        page->EndGame(0);
        EXPECT_EQ(page->m_pGameOver_Picture->m_bVisible, c.gameOver) << c.kind;
        EXPECT_EQ(page->m_pTimeOver_Picture->m_bVisible, c.timeOver) << c.kind;
        EXPECT_EQ(page->m_pBG_Picture->m_bVisible, c.gameOver || c.timeOver) << c.kind;
        EXPECT_EQ(Lumora::GameData::self->GetEndlessValue(), 0) << "the end kind is used once";
        EXPECT_FALSE(page->m_pPause_Button->m_bEnable);
    }
}

TEST_P(HudPage, FeverStartHidesThePauseGroup)
{
    PairlinkUIEImp* page = Endless();
    ASSERT_NE(page, nullptr);
    page->SetFeverCond(true);
    EXPECT_FALSE(page->m_pFever_Panel->m_bVisible);
    EXPECT_TRUE(page->m_pFever1_Panel->m_bVisible);
    page->SetFeverState(false);
    EXPECT_FALSE(page->m_pPause_Button->m_bEnable);
    page->SetFeverState(true);
    page->SetFeverCond(false);
    EXPECT_TRUE(page->m_pPause_Button->m_bEnable);
    EXPECT_TRUE(page->m_pFever_Panel->m_bVisible);
    EXPECT_FALSE(page->m_pFever1_Panel->m_bVisible);
    EXPECT_FALSE(page->m_pTutorialfever_Picture->m_bVisible);
}

// A tap that closes the quick head-up's bomb hint marks the hint's own
// tutorial bit (15), not another step's.
TEST_P(HudPage, ClosingTheBombHintMarksItsTutorialBit)
{
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetToggleSetting(0u ^ Lumora::TOGGLE_SETTING, true);
    Lumora::TutorialManager::Create();
    Lumora::TutorialManager& tutorial = *Lumora::TutorialManager::self;
    tutorial.SetTutorialBits();
    ASSERT_FALSE(tutorial.GetTutorialSingleBit(15));
    ASSERT_FALSE(tutorial.GetTutorialSingleBit(18));
    PairlinkUIImp* page = Quick();
    ASSERT_NE(page, nullptr);
    HudParts::SetVisibleNow(page->m_pBompTutorial_Panel, true);
    NPGUIEventArgs tap(page->m_pClick_Button);
    page->OnEventButtonClick(tap);
    EXPECT_FALSE(page->m_pBompTutorial_Panel->m_bVisible);
    EXPECT_TRUE(tutorial.GetTutorialSingleBit(15));
    EXPECT_FALSE(tutorial.GetTutorialSingleBit(18));
}

// The fever hint comes at the first two fevers of the player's life, each
// marking a tutorial bit of its own, and never after; it lets touches
// through to the board and goes when the fever ends.
TEST_P(HudPage, FeverHintShowsAtTheFirstTwoFeversOnly)
{
    // A new player: his record's toggle word has no tutorial step done.
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetToggleSetting(0u ^ Lumora::TOGGLE_SETTING, true);
    Lumora::TutorialManager::Create();
    Lumora::TutorialManager& tutorial = *Lumora::TutorialManager::self;
    tutorial.SetTutorialBits();
    ASSERT_FALSE(tutorial.GetTutorialSingleBit(18));
    ASSERT_FALSE(tutorial.GetTutorialSingleBit(19));
    PairlinkUIEImp* page = Endless();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pTutorialfever_Picture, nullptr);
    const struct
    {
        bool hint;
        bool firstBit;  // 18
        bool secondBit; // 19
    } fevers[] = {{true, true, false}, {true, true, true}, {false, true, true}, {false, true, true}};
    int number = 0;
    for (const auto& f : fevers) {
        SCOPED_TRACE(++number);
        page->SetFeverState(false);
        EXPECT_EQ(page->m_pTutorialfever_Picture->m_bVisible, f.hint);
        if (f.hint)
            EXPECT_FALSE(page->m_pTutorialfever_Picture->m_bAcceptHits);
        EXPECT_EQ(tutorial.GetTutorialSingleBit(18), f.firstBit);
        EXPECT_EQ(tutorial.GetTutorialSingleBit(19), f.secondBit);
        page->SetFeverState(true);
        EXPECT_FALSE(page->m_pTutorialfever_Picture->m_bVisible);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, HudPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
