#include "GameData.h"
#include "GamePorts.h"
#include "GameSave.h"
#include "ItemData.h"
#include "NPVector2.h"
#include "BoxProbe.h"
#include "GamePages.h"
#include "NPGUIEventArgs.h"
#include "NPGUIPanel.h"
#include "PairlinkUIEImp.h"
#include "PairlinkUIImp.h"
#include "TutorialUIImp.h"
#include "SplashUIImp.h"
#include "NPGUIPicture.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "TutorialManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Lumora::PanelCenter;
using Lumora::TutorialManager;

namespace {

class TutorialManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::ItemData::Create();
        TutorialManager::Create();
        gui = std::make_unique<ScopedGui>();
        PanelCenter::Create();
        Lumora::InstallGamePages(*PanelCenter::self);
        Lumora::GamePorts::InstallAll();
        Lumora::GameData::self->SetGameMode(1);
        // The steps are asked for while the main menu is open.
        PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true);
    }
    void TearDown() override
    {
        Lumora::GamePorts::RemoveAll();
        PanelCenter::Destroy();
        NPGUIDesktop::sInstance->ProcGUIMsg();
        gui.reset();
        TutorialManager::Destroy();
        Lumora::ItemData::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }

    // A level-3 player of the endless game, whose one item unlocked at his
    // level is the endless mode's (the others wait for level 50).
    static void EndlessItemUnlockedAtLevel3()
    {
        CSProto::ItemConfigInfo config{};
        config.wCount = 6;
        for (auto& entry : config.astItem)
            entry.wUnlockLevel = 50;
        config.astItem[5].wUnlockLevel = 3; // endless only
        Lumora::ItemData::self->DealItemConfig(config);
        Lumora::PlayerData::self->SetLevel(3);
        Lumora::GameData::self->SetGameMode(2);
    }
    // The player record's toggle word arrives; bits 0-2 are stored inverted.
    static TutorialManager& Arrive(uint32_t toggles)
    {
        Lumora::PlayerData::self->SetToggleSetting(toggles ^ Lumora::TOGGLE_SETTING, true);
        TutorialManager::self->SetTutorialBits();
        return *TutorialManager::self;
    }
    // The open pages, null when absent; the tutorial page is never made here.
    static Lumora::TutorialUIImp* TutorialPage()
    {
        return dynamic_cast<Lumora::TutorialUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_TUTORIAL, false));
    }
    static Lumora::SplashUIImp* SplashPage()
    {
        return dynamic_cast<Lumora::SplashUIImp*>(PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    }
    // What the main menu shows of the steps: its two hint pictures.
    static std::vector<std::string> SplashCalls()
    {
        std::vector<std::string> shown;
        Lumora::SplashUIImp* page = SplashPage();
        if (page == nullptr)
            return shown;
        if (page->m_pTutorial2_Picture != nullptr && page->m_pTutorial2_Picture->m_bVisible)
            shown.push_back("SplashStartBtnAnim 1");
        if (page->m_pTutorial1_Picture != nullptr && page->m_pTutorial1_Picture->m_bVisible)
            shown.push_back("SplashEndlessTogAnim 1");
        return shown;
    }
    static void ResetSplash()
    {
        SplashPage()->SplashStartBtnAnim(false);
        SplashPage()->SplashEndlessTogAnim(false);
    }
    // What the overlay shows: the panels of its steps that are visible.
    static std::vector<std::string> TutorialCalls()
    {
        std::vector<std::string> shown;
        Lumora::TutorialUIImp* page = TutorialPage();
        if (page == nullptr)
            return shown;
        const std::pair<const char*, NPGUIControl*> steps[] = {
            {"Carrot_Panel", page->m_pCarrot_Panel},       {"Carrot_Panel2", page->m_pCarrot_Panel2},
            {"StealHeart_Panel", page->m_pStealHeart_Panel}, {"Bean_Panel", page->m_pBean_Panel},
            {"Item_Panel1", page->m_pItem_Panel[0]},       {"Item_Panel2", page->m_pItem_Panel[1]},
            {"Item_Panel3", page->m_pItem_Panel[2]},       {"Item_Panel4", page->m_pItem_Panel[3]},
            {"Item_Panel5", page->m_pItem_Panel[4]},       {"Item_Panel6", page->m_pItem_Panel[5]},
        };
        for (const auto& step : steps)
            if (step.second != nullptr && step.second->m_bVisible)
                shown.push_back(step.first);
        return shown;
    }

    std::unique_ptr<ScopedGui> gui;
    using Calls = std::vector<std::string>;
    // One page step: its tutorial bit, what it answers once done and when
    // shown, the click condition it sets and what each page is asked to do.
    struct Step
    {
        const char* name;
        int bit;
        std::function<bool(TutorialManager&)> run;
        bool doneResult;
        bool shownResult;
        int clickCond;
        Calls tutorialCalls;
        Calls splashCalls;
    };
    static std::vector<Step> Steps()
    {
        // The start-button step answers nothing: its runner reports true.
        return {
            {"send carrot", TutorialManager::TSB_SendCarrot,
             [](TutorialManager& t) { return t.TutorialInSplashSendCarrotProc(NPVector2(40.0f, 120.0f)); }, true, true,
             TutorialManager::TCC_SendCarrot, Calls{"Carrot_Panel"}, Calls{}},
            {"carrot hint", TutorialManager::TSB_CarrotHint,
             [](TutorialManager& t) { return t.TutorialInSplashCarrotHintProc(); }, true, true,
             TutorialManager::TCC_StartButton, Calls{"Carrot_Panel2"}, Calls{}},
            {"start button", TutorialManager::TSB_SplashStartBtn,
             [](TutorialManager& t) {
                 t.TutorialInSplashStartBtnProc();
                 return true;
             },
             true, true, TutorialManager::TCC_StartButton, Calls{}, Calls{"SplashStartBtnAnim 1"}},
            {"steal heart", TutorialManager::TSB_StealHeart,
             [](TutorialManager& t) { return t.TutorialInSplashStealHeart(); }, false, true, TutorialManager::TCC_None,
             Calls{"StealHeart_Panel"}, Calls{}},
            {"steal heart on information", TutorialManager::TSB_StealHeart2,
             [](TutorialManager& t) { return t.TutorialInInformationStealHeart(); }, false, true,
             TutorialManager::TCC_None, Calls{"Bean_Panel"}, Calls{}},
        };
    }
    // Each step run on its own: none answers that it was shown (the start
    // button's answers nothing) nor sets a click condition.
    static void ExpectNoStepShown()
    {
        for (const Step& step : Steps()) {
            SCOPED_TRACE(step.name);
            TutorialManager& tutorial = Arrive(0);
            tutorial.SetTutorialClickCond(TutorialManager::TCC_None);
            const bool answer = step.run(tutorial);
            if (step.bit != TutorialManager::TSB_SplashStartBtn)
                EXPECT_FALSE(answer);
            EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
        }
    }
};

TEST_F(TutorialManagerTest, StepsAreAllDoneUntilThePlayerRecordArrives)
{
    for (int bit = 0; bit < TutorialManager::TSB_Count; ++bit)
        EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(bit)) << bit;
    EXPECT_FALSE(TutorialManager::self->GetTutorialSingleBit(22));
    EXPECT_FALSE(TutorialManager::self->GetTutorialSingleBit(-1));
}

TEST_F(TutorialManagerTest, BitsComeFromTheirToggleSettings)
{
    struct Case
    {
        int setting;
        int tutorialBit; // -1: no tutorial bit
    };
    const Case cases[] = {{3, 0}, {5, 2}, {19, 16}, {20, -1}, {23, -1}, {24, 17}, {28, 21}, {0, -1}};
    for (const Case& c : cases) {
        TutorialManager& tutorial = Arrive(1u << c.setting);
        for (int bit = 0; bit < TutorialManager::TSB_Count; ++bit) {
            // Carrot hint done implies the start button step done.
            const bool expected = bit == c.tutorialBit || (c.tutorialBit == 2 && bit == 12);
            EXPECT_EQ(tutorial.GetTutorialSingleBit(bit), expected) << "setting " << c.setting << " bit " << bit;
        }
    }
    // The tutorial's quick game is the server's bit 11 (setting 14).
    EXPECT_TRUE(Arrive(1u << 14).GetTutorialSingleBit(TutorialManager::TSB_TutorialGame));
    EXPECT_FALSE(Arrive(1u << 15).GetTutorialSingleBit(TutorialManager::TSB_TutorialGame));
}

TEST_F(TutorialManagerTest, SavedTutorialIntKeepsTheLocalBits)
{
    Lumora::GameSave::self->SetInt("Tutorial", 0);
    TutorialManager& tutorial = Arrive(0);
    EXPECT_TRUE(tutorial.GetTutorialSingleBit(4));
}

TEST_F(TutorialManagerTest, BombReminderComesAtTheFourthCallFromClearBits)
{
    TutorialManager& tutorial = Arrive(0);
    std::vector<bool> answers;
    for (int call = 0; call < 5; ++call)
        answers.push_back(tutorial.NeedRemindBomb());
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, true, false}));
}

// Before any player record (a guest never gets one) the bits are at their
// start, all done: the reminder is not due, however many games start. A
// later login's record with clear bits starts the count.
TEST_F(TutorialManagerTest, BombReminderFollowsItsRuleBeforeAndAfterAPlayerRecord)
{
    const std::vector<bool> fromClearBits = {false, false, false, true, false};
    const std::vector<bool> never(fromClearBits.size(), false);
    struct Case
    {
        const char* name;
        std::function<void(TutorialManager&)> arrange;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"NoRecordYet", [](TutorialManager&) {}, never},
        {"LoggedOut", [](TutorialManager& t) { Arrive(0), t.Init(); }, never},
        {"LoggedOutThenClearBits", [](TutorialManager& t) { t.Init(), Arrive(0); }, fromClearBits},
        {"ShownThenTheSameRecordAgain",
         [](TutorialManager& t) {
             Arrive(0);
             while (!t.NeedRemindBomb()) {}
             Arrive(0); // a later record of a server that missed the bits
         },
         never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialManager::Destroy();
        TutorialManager::Create();
        TutorialManager& tutorial = *TutorialManager::self;
        c.arrange(tutorial);
        std::vector<bool> answers;
        for (size_t call = 0; call < c.answers.size(); ++call)
            answers.push_back(tutorial.NeedRemindBomb());
        EXPECT_EQ(answers, c.answers);
    }
}

TEST_F(TutorialManagerTest, BothBombBitsFromTheServerMeanNoReminder)
{
    TutorialManager& tutorial = Arrive((1u << 18) | (1u << 19));
    EXPECT_FALSE(tutorial.NeedRemindBomb());
}

TEST_F(TutorialManagerTest, MapIndexRunsOneToFiveThenAlternates)
{
    std::vector<int> indexes;
    for (int call = 0; call < 7; ++call)
        indexes.push_back(TutorialManager::self->GetTutorialMapIndex());
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3, 4, 5, 4, 5}));
    TutorialManager::self->Init();
    EXPECT_EQ(TutorialManager::self->GetTutorialMapIndex(), 1);
}

TEST_F(TutorialManagerTest, EndlessToggleAfterTheFifthQuickGameOnly)
{
    TutorialManager& tutorial = Arrive(0);
    for (int game = 0; game < 5; ++game) {
        EXPECT_FALSE(tutorial.TutorialInSplashEndlessToggle()) << game;
        tutorial.AddGameCnt();
    }
    EXPECT_TRUE(tutorial.TutorialInSplashEndlessToggle());
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_EndlessToggle);
    EXPECT_EQ(tutorial.GetEndlessTutorialState(), TutorialManager::TES_Started);
    EXPECT_FALSE(tutorial.TutorialInSplashEndlessToggle()) << "started once";

    tutorial.SetEndlessTutorialState(TutorialManager::TES_None);
    Lumora::GameData::self->SetGameMode(2);
    tutorial.AddGameCnt();
    EXPECT_TRUE(tutorial.GetTutorialSingleBit(TutorialManager::TSB_EndlessToggle));
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
    EXPECT_FALSE(tutorial.TutorialInSplashEndlessToggle()) << "never once an endless game was played";
}

TEST_F(TutorialManagerTest, ItemSelectShowsTheFirstUnlockOfTheMode)
{
    CSProto::ItemConfigInfo config{};
    config.wCount = 6;
    for (auto& entry : config.astItem)
        entry.wUnlockLevel = 50;
    config.astItem[1].wUnlockLevel = 3; // quick only
    config.astItem[5].wUnlockLevel = 3; // endless only
    Lumora::ItemData::self->DealItemConfig(config);
    Lumora::PlayerData::self->SetLevel(3);
    TutorialManager& tutorial = Arrive(0);

    EXPECT_FALSE(tutorial.TutorialInItemSelectProc()) << "the item-select bit is not set";
    EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 2u);

    Lumora::GameData::self->SetGameMode(2);
    tutorial.SetTutorialItemSelectBit(true);
    EXPECT_TRUE(tutorial.TutorialInItemSelectProc());
    EXPECT_EQ(tutorial.GetShownUnlockItem(), 5);
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_ItemUnlock);
    ASSERT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 1u);
    EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems()[0].itemId, 1);

    // The tutorial page marks the step done when the player finishes it.
    const int endlessItemBit = 5 + Lumora::ItemData::UNLOCK_TUTORIAL_BIT;
    tutorial.SetBitToServer(TutorialManager::SettingBitOf(endlessItemBit), endlessItemBit, true);
    tutorial.SetTutorialItemSelectBit(true);
    EXPECT_FALSE(tutorial.TutorialInItemSelectProc()) << "the quick item waits for the quick mode";
}

// Without the item catalogue (a game whose configuration never came) a
// road to the item selection announces nothing and asks nothing of the
// missing catalogue.
TEST_F(TutorialManagerTest, AnnouncementWithoutTheItemCatalogueAnnouncesNothing)
{
    TutorialManager& tutorial = Arrive(0);
    Lumora::ItemData::Destroy();
    tutorial.AnnounceNewItemsOnItemSelect();
    EXPECT_FALSE(tutorial.TutorialInItemSelectProc());
    EXPECT_EQ(tutorial.GetShownUnlockItem(), -1);
    EXPECT_EQ(TutorialPage(), nullptr);
}

// A player's quit from either head-up page announces an item unlocked
// during the game: the item selection the quit leads to shows it.
TEST_F(TutorialManagerTest, QuitFromEitherHeadUpPageAnnouncesTheNewItem)
{
    EndlessItemUnlockedAtLevel3();
    TutorialManager& tutorial = Arrive(0);
    Lumora::PlayerData::self->SetGuest(false);
    const auto quitFrom = [&tutorial](const char* name, auto* page) {
        SCOPED_TRACE(name);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->m_pQuitGame_Button, nullptr);
        tutorial.SetTutorialItemSelectBit(false);
        NPGUIEventArgs args(page->m_pQuitGame_Button);
        page->OnEventButtonClick(args);
        EXPECT_TRUE(tutorial.TutorialInItemSelectProc());
        EXPECT_EQ(tutorial.GetShownUnlockItem(), 5);
    };
    quitFrom("quick", dynamic_cast<Lumora::PairlinkUIImp*>(Lumora::PairlinkUIImp::CreateInstance()));
    quitFrom("endless", dynamic_cast<Lumora::PairlinkUIEImp*>(Lumora::PairlinkUIEImp::CreateInstance()));
}

TEST_F(TutorialManagerTest, DoneStepsShowNothing)
{
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        ResetSplash();
        TutorialManager& tutorial = Arrive(1u << TutorialManager::SettingBitOf(step.bit));
        tutorial.SetTutorialClickCond(TutorialManager::TCC_None);
        EXPECT_EQ(step.run(tutorial), step.doneResult);
        EXPECT_EQ(TutorialPage(), nullptr) << "the tutorial page is not made";
        EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
        // Only the finished carrot hint acts: it runs the start button.
        const Calls splash = step.bit == TutorialManager::TSB_CarrotHint ? step.splashCalls : Calls{};
        EXPECT_EQ(SplashCalls(), splash);
    }
}

TEST_F(TutorialManagerTest, PendingStepsShowOnTheirPage)
{
    for (const Step& step : Steps()) {
        SCOPED_TRACE(step.name);
        PanelCenter::self->DelPanel(Lumora::PT_TUTORIAL);
        ResetSplash();
        TutorialManager& tutorial = Arrive(0);
        tutorial.SetTutorialClickCond(TutorialManager::TCC_None);
        EXPECT_EQ(step.run(tutorial), step.shownResult);
        EXPECT_EQ(tutorial.GetTutorialClickCond(), step.clickCond);
        EXPECT_EQ(TutorialCalls(), step.tutorialCalls);
        const Calls splash = step.bit == TutorialManager::TSB_CarrotHint ? Calls{} : step.splashCalls;
        EXPECT_EQ(SplashCalls(), splash);
    }
}

TEST_F(TutorialManagerTest, FinishedCarrotHintAnswersWithTheStartButton)
{
    TutorialManager& tutorial = Arrive(1u << TutorialManager::SettingBitOf(TutorialManager::TSB_CarrotHint));
    EXPECT_TRUE(tutorial.TutorialInSplashCarrotHintProc());
    PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
    EXPECT_FALSE(TutorialManager::self->TutorialInSplashCarrotHintProc()) << "no splash page";
}

TEST_F(TutorialManagerTest, StepsWithoutTheirPageAreNotShown)
{
    PanelCenter::Destroy();
    ExpectNoStepShown();
}

TEST_F(TutorialManagerTest, WithNoPagesInstalledNoStepIsShownAndUnlocksWait)
{
    // The manager used without the game (a tool, a store's test): no answer
    // is installed, so no step claims a page, sets a click condition or
    // takes an unlock off the list.
    EndlessItemUnlockedAtLevel3();
    Lumora::GamePorts::RemoveAll();
    ExpectNoStepShown();
    TutorialManager& tutorial = *TutorialManager::self;
    tutorial.SetTutorialItemSelectBit(true);
    EXPECT_FALSE(tutorial.TutorialInItemSelectProc());
    EXPECT_EQ(tutorial.GetShownUnlockItem(), -1);
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
    EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 1u) << "still listed";
    EXPECT_EQ(TutorialPage(), nullptr);
}

TEST_F(TutorialManagerTest, EndlessToggleAnimatesTheSplashPage)
{
    TutorialManager& tutorial = Arrive(0);
    for (int game = 0; game < 5; ++game)
        tutorial.AddGameCnt();

    PanelCenter::self->DelPanel(Lumora::PT_SPLASH);
    EXPECT_FALSE(tutorial.TutorialInSplashEndlessToggle()) << "no splash page";
    EXPECT_EQ(tutorial.GetEndlessTutorialState(), TutorialManager::TES_None);
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);

    PanelCenter::self->GetPanel(Lumora::PT_SPLASH, true);
    EXPECT_TRUE(tutorial.TutorialInSplashEndlessToggle());
    EXPECT_EQ(SplashCalls(), (Calls{"SplashEndlessTogAnim 1"}));
    EXPECT_EQ(TutorialPage(), nullptr);
}

TEST_F(TutorialManagerTest, ItemUnlockIsShownOnTheTutorialPage)
{
    EndlessItemUnlockedAtLevel3();
    TutorialManager& tutorial = Arrive(0);

    EXPECT_FALSE(tutorial.TutorialInItemSelectProc());
    EXPECT_EQ(TutorialPage(), nullptr) << "the item-select bit is not set";

    PanelCenter::Destroy();
    tutorial.SetTutorialItemSelectBit(true);
    EXPECT_FALSE(tutorial.TutorialInItemSelectProc()) << "no tutorial page";
    EXPECT_EQ(tutorial.GetShownUnlockItem(), -1);
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
    EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 1u) << "still listed";

    PanelCenter::Create();
    Lumora::InstallGamePages(*PanelCenter::self);
    tutorial.SetTutorialItemSelectBit(true);
    EXPECT_TRUE(tutorial.TutorialInItemSelectProc());
    // Slot 5 shows the sixth panel, the one the endless mode also shows
    // for slot 1.
    EXPECT_EQ(TutorialCalls(), (Calls{"Item_Panel6"}));
    EXPECT_EQ(TutorialPage()->GetUnlockItemIndex(), 5);
    EXPECT_TRUE(Lumora::ItemData::self->GetUnlockItems().empty());
}

// A road to the item selection announces only what is new when it is taken:
// with nothing new then, an item unlocked later waits for the next road's
// announcement instead of coming as "New item!" on its own.
TEST_F(TutorialManagerTest, AnnouncementWithNothingNewAnnouncesNothingLater)
{
    EndlessItemUnlockedAtLevel3();
    TutorialManager& tutorial = Arrive(0);
    Lumora::PlayerData::self->SetLevel(1);
    tutorial.AnnounceNewItemsOnItemSelect();
    EXPECT_TRUE(Lumora::ItemData::self->GetUnlockItems().empty());

    Lumora::PlayerData::self->SetLevel(3);
    EXPECT_FALSE(tutorial.TutorialInItemSelectProc()) << "announced while nothing was new";
    EXPECT_EQ(tutorial.GetShownUnlockItem(), -1);
    EXPECT_EQ(tutorial.GetTutorialClickCond(), TutorialManager::TCC_None);
    EXPECT_EQ(TutorialPage(), nullptr);
    EXPECT_EQ(Lumora::ItemData::self->GetUnlockItems().size(), 1u) << "still listed";

    tutorial.AnnounceNewItemsOnItemSelect();
    EXPECT_TRUE(tutorial.TutorialInItemSelectProc());
    EXPECT_EQ(tutorial.GetShownUnlockItem(), 5);
    EXPECT_EQ(TutorialCalls(), (Calls{"Item_Panel6"}));
}

} // namespace
