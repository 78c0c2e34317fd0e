#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "PlayerData.h"
#include "TutorialManager.h"

#include <gtest/gtest.h>

#include <vector>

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
        Lumora::GameData::self->SetGameMode(1);
    }
    void TearDown() override
    {
        TutorialManager::Destroy();
        Lumora::ItemData::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }

    // The player record's toggle word arrives; bits 0-2 are stored inverted.
    static TutorialManager& Arrive(uint32_t toggles)
    {
        Lumora::PlayerData::self->SetToggleSetting(toggles ^ Lumora::TOGGLE_SETTING, true);
        TutorialManager::self->SetTutorialBits();
        return *TutorialManager::self;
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

} // namespace
