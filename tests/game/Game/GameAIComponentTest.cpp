#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameAIComponent.h"
#include "GameData.h"
#include "GameEvents.h"
#include "GameFixture.h"
#include "ItemData.h"
#include "FrameworkFixture.h"
#include "GUIComponent.h"
#include "PairlinkConfig.h"
#include "PairlinkModeConfig.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TutorialManager.h"

namespace {

using GameTest::GameFixture;
using Lumora::GameAIComponent;
using Lumora::LumoraLoader;

constexpr char kPageWatcher[] = "PageWatcher";
using PageWatcher = FrameworkTest::Recording<Vezaz::GUIComponent, kPageWatcher>;

class GameAIComponentTest : public GameFixture
{
protected:
    // A quick game loaded through the screen loader; its rules component.
    GameAIComponent* StartQuickGame()
    {
        Loader().EnterGameQuick();
        for (int i = 0; i < 3; ++i)
            Loader().Update(0.03f);
        std::vector<Vezaz::Entity*> games = Alive(LumoraLoader::PAIRLINK_QUICK);
        if (games.size() != 1)
            return nullptr;
        return dynamic_cast<GameAIComponent*>(games[0]->GetComponent(Vezaz::AIComponent::FAMILY));
    }
    static void Send(GameAIComponent& flow, int type)
    {
        Vezaz::Event command(Vezaz::EVENT_CATEGORY_GAME, type);
        flow.OnEvent(&command);
    }
    // A GUI-family component that records the page events reaching the
    // GUI components, made after the game's screen switch.
    PageWatcher* WatchPageEvents()
    {
        if (!m_bPageWatcherKnown) {
            Entities().AddComponentPrototype(std::make_unique<PageWatcher>());
            FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
                {{kPageWatcher, {"<ClassName>PageWatcher</ClassName>"}}}, kPageWatcher));
            m_bPageWatcherKnown = true;
        }
        Vezaz::Entity* entity = Entities().CreateEntity(kPageWatcher, kPageWatcher);
        return entity != nullptr ? dynamic_cast<PageWatcher*>(entity->GetComponent(Vezaz::GUIComponent::FAMILY))
                                 : nullptr;
    }
    bool m_bPageWatcherKnown = false;
    static int ItemSelectEvents(const PageWatcher& watcher)
    {
        int count = 0;
        for (const auto& event : watcher.events)
            count += event == std::make_pair(int(Vezaz::EVENT_CATEGORY_PAGE),
                                             int(Lumora::EVENT_REOPEN_ITEM_SELECT));
        return count;
    }
};

TEST_F(GameAIComponentTest, StageOutsideTheTableIsStageOneWithTheFirstEntry)
{
    Lumora::PairlinkConfig::self->SetMode(1);
    const int n = static_cast<int>(Lumora::PairlinkConfig::self->GetCurrentModeConfig()->GetStageInfos().size());
    ASSERT_GT(n, 1);
    GameAIComponent flow;
    for (int stage : {0, -3, n + 1}) {
        flow.SetStage(stage);
        EXPECT_EQ(flow.GetStage(), 1) << stage;
        EXPECT_EQ(flow.GetStageEntry(), 0) << stage;
    }
    flow.SetStage(n);
    EXPECT_EQ(flow.GetStage(), n);
    EXPECT_EQ(flow.GetStageEntry(), n - 1);
}

TEST_F(GameAIComponentTest, LoadedGameStartsGatedAndOpensOnStart)
{
    GameAIComponent* flow = StartQuickGame();
    ASSERT_NE(flow, nullptr);
    EXPECT_FALSE(flow->CanUpdate()) << "the stage starts with the gate closed";
    EXPECT_EQ(flow->GetStage(), 1);
    Send(*flow, Lumora::EVENT_START_GAME);
    EXPECT_TRUE(flow->CanUpdate());
}

// The gate commands close and open the rules' updates, and the rules say
// they acted on each flow command; a game event past the flow commands is
// not theirs.
TEST_F(GameAIComponentTest, GateCommandsAreHeardAndMoveTheGate)
{
    GameAIComponent flow;
    Vezaz::EventLedger::Reset();
    const struct
    {
        int type;
        bool open;
    } steps[] = {{Lumora::EVENT_CLOSE_GATE, false}, {Lumora::EVENT_OPEN_GATE, true}, {Lumora::EVENT_CLOSE_GATE, false}};
    for (const auto& step : steps) {
        Send(flow, step.type);
        EXPECT_EQ(flow.CanUpdate(), step.open) << step.type;
    }
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_CLOSE_GATE).heard, 2u);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_OPEN_GATE).heard, 1u);
    Send(flow, Lumora::EVENT_SELECT);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_SELECT).heard, 0u);
    Vezaz::EventLedger::Reset();
}

TEST_F(GameAIComponentTest, PauseThenResumeBalancesThePauseLevel)
{
    GameAIComponent* flow = StartQuickGame();
    ASSERT_NE(flow, nullptr);
    Send(*flow, Lumora::EVENT_START_GAME);
    const int level = TheGame().GetPauseLevel();
    Send(*flow, Lumora::EVENT_PAUSE);
    EXPECT_EQ(TheGame().GetPauseLevel(), level + 1);
    EXPECT_FALSE(flow->CanUpdate());
    Send(*flow, Lumora::EVENT_RESUME);
    EXPECT_EQ(TheGame().GetPauseLevel(), level);
    EXPECT_TRUE(flow->CanUpdate());
}

TEST_F(GameAIComponentTest, WinAndFailSetTheStageState)
{
    GameAIComponent flow;
    flow.Win();
    EXPECT_EQ(flow.GetStageState(), GameAIComponent::STAGE_WON);
    flow.Failed();
    EXPECT_EQ(flow.GetStageState(), GameAIComponent::STAGE_FAILED);
    EXPECT_FALSE(flow.CanUpdate());
    flow.ChangeStage(1);
    EXPECT_EQ(flow.GetStageState(), GameAIComponent::STAGE_RUNNING);
}

TEST_F(GameAIComponentTest, SecondQuitToItemSelectionOnlySendsThePageEvent)
{
    for (int round = 0; round < 2; ++round) {
        GameAIComponent* flow = StartQuickGame();
        ASSERT_NE(flow, nullptr) << round;
        PageWatcher* watcher = WatchPageEvents();
        ASSERT_NE(watcher, nullptr) << round;
        Send(*flow, Lumora::EVENT_QUIT_TO_ITEM_SELECT);
        EXPECT_TRUE(Alive(LumoraLoader::PAIRLINK_QUICK).empty()) << round;
        // The first exit opens the page's screen; the second finds the page's
        // entity kept and only tells the GUI components to show it again.
        EXPECT_EQ(ItemSelectEvents(*watcher), round) << round;
        for (int i = 0; i < 3; ++i)
            Loader().Update(0.03f);
        EXPECT_EQ(Alive(LumoraLoader::ITEM_SELECT).size(), 1u) << round;
    }
    EXPECT_TRUE(Lumora::GameData::self->IsItemSelect());
}

// The game's music plays past its entity when the player leaves for the
// item selection; the selection then plays the menu's music, whether it
// opens its screen or is shown again.
TEST_F(GameAIComponentTest, EachQuitToItemSelectionPlaysTheMenuMusic)
{
    Lumora::SoundManager& sound = *Lumora::SoundManager::self;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        GameAIComponent* flow = StartQuickGame();
        ASSERT_NE(flow, nullptr);
        flow->SetPlayBGM();
        ASSERT_EQ(sound.GetCurrentBGM(), 1);
        ASSERT_EQ(PlayingMusic(), "Sound/play.ogg");
        Send(*flow, Lumora::EVENT_QUIT_TO_ITEM_SELECT);
        for (int i = 0; i < 3; ++i)
            Loader().Update(0.03f);
        Entities().RemoveDeadEntities();
        ASSERT_EQ(Alive(LumoraLoader::ITEM_SELECT).size(), 1u);
        EXPECT_EQ(sound.GetCurrentBGM(), 0);
        EXPECT_EQ(PlayingMusic(), "Sound/main.ogg");
    }
}

// In a game run without a tutorial manager (a tool, a store's test) the
// restart still leads to the item selection: nothing is asked of the
// missing manager, whether the page is opened or shown again.
// Back from the background before its time is over, a quick game plays no
// hurry sound (the sound of a game whose time is over).
TEST_F(GameAIComponentTest, QuickGameBackFromTheBackgroundBeforeTimeOverPlaysNoHurrySound)
{
    GameAIComponent* flow = StartQuickGame();
    ASSERT_NE(flow, nullptr);
    Lumora::SoundManager& sound = *Lumora::SoundManager::self;
    sound.Pause(true);
    ASSERT_TRUE(sound.IsResumeSFXStop());
    Vezaz::EventLedger::Reset();
    Send(*flow, Lumora::EVENT_RESUME);
    sound.Resume();
    // No looping effect starts (the hurry sound loops).
    for (int type : {Lumora::EVENT_AUDIO_PLAY_SFX_LOOP, Lumora::EVENT_AUDIO_PLAY_SFX_LOOP_MODE2})
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, type).posted, 0u) << type;
    Vezaz::EventLedger::Reset();
}

TEST_F(GameAIComponentTest, QuitToItemSelectionWithoutATutorialManager)
{
    Lumora::TutorialManager::Destroy();
    for (int round = 0; round < 2; ++round) {
        GameAIComponent* flow = StartQuickGame();
        ASSERT_NE(flow, nullptr) << round;
        Send(*flow, Lumora::EVENT_QUIT_TO_ITEM_SELECT);
        EXPECT_TRUE(Alive(LumoraLoader::PAIRLINK_QUICK).empty()) << round;
        for (int i = 0; i < 3; ++i)
            Loader().Update(0.03f);
        EXPECT_EQ(Alive(LumoraLoader::ITEM_SELECT).size(), 1u) << round;
    }
}

TEST_F(GameAIComponentTest, PlayerBelowUnlockLevelQuitsToTheSplash)
{
    GameAIComponent* flow = StartQuickGame();
    ASSERT_NE(flow, nullptr);
    Lumora::PlayerData::self->SetLevel(1);
    CSProto::ItemConfigInfo config{};
    config.wCount = 1;
    config.astItem[0].wUnlockLevel = 3;
    Lumora::ItemData::self->DealItemConfig(config);
    Send(*flow, Lumora::EVENT_QUIT_TO_ITEM_SELECT);
    Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::SPLASH).size(), 1u);
    EXPECT_TRUE(Alive(LumoraLoader::ITEM_SELECT).empty());
}

TEST_F(GameAIComponentTest, ExitsResumeOnceEach)
{
    struct Case
    {
        int command;
    };
    for (const Case c : {Case{Lumora::EVENT_EXIT_TO_SPLASH}, Case{Lumora::EVENT_EXIT_TO_SPLASH_2},
                         Case{Lumora::EVENT_RESULT_CONFIRMED}}) {
        GameAIComponent* flow = StartQuickGame();
        ASSERT_NE(flow, nullptr);
        Send(*flow, Lumora::EVENT_PAUSE);
        Send(*flow, c.command);
        EXPECT_EQ(TheGame().GetPauseLevel(), 0) << c.command;
        EXPECT_EQ(Loader().GetPendingScreen(), LumoraLoader::LT_Splash) << c.command;
    }
}

} // namespace
