#include <set>
#include <string>

#include <gtest/gtest.h>

#include "GameData.h"
#include "GameFixture.h"
#include "LumoraAudioComponent.h"
#include "PageWrapperStandIn.h"
#include "PairlinkConfig.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "SoundManager.h"

namespace {

using GameTest::GameFixture;
using Lumora::LumoraLoader;

// The game entity builds its stage by preloading the level-up effect.
bool LevelUpSoundLoaded(const std::set<std::string>& effects)
{
    return effects.count(Lumora::LumoraAudioComponent::SoundFilePath(Lumora::SoundManager::LEVELUP_SOUND)) != 0;
}

class LumoraLoaderTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // Online and logged in, unless a test says otherwise.
        Lumora::PairlinkConfig::self->SetOffline(false);
        Lumora::PlayerData::self->SetLogin(true);
    }
};

TEST_F(LumoraLoaderTest, SplashIsBuiltAndAnnouncedInOneUpdate)
{
    Lumora::GameData::self->SetGameMode(2);
    Loader().EnterSplash();
    Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::SPLASH).size(), 1u);
    EXPECT_EQ(ScreenLoadedEvents(), 1);
    EXPECT_EQ(Lumora::GameData::self->GetGameMode(), 2) << "the main menu opens on the endless mode";
    EXPECT_TRUE(Alive(LumoraLoader::LOGIN_ENTITY).empty()) << "the world is reset between screens";
}

TEST_F(LumoraLoaderTest, GameScreenLoadsOverThreeUpdates)
{
    struct Case
    {
        void (LumoraLoader::*enter)();
        const std::string& name;
        int mode;
    };
    const Case cases[] = {{&LumoraLoader::EnterGameQuick, LumoraLoader::PAIRLINK_QUICK, 1},
                          {&LumoraLoader::EnterGameEndless, LumoraLoader::PAIRLINK_ENDLESS, 2}};
    EXPECT_FALSE(LevelUpSoundLoaded(RegisteredEffects()));
    for (const Case& c : cases) {
        m_pWatcher->events.clear();
        (Loader().*c.enter)();
        EXPECT_TRUE(Lumora::GameData::self->IsInGame());
        Loader().Update(0.03f);
        EXPECT_TRUE(Alive(c.name).empty()) << c.name;
        Loader().Update(0.03f);
        EXPECT_EQ(Alive(c.name).size(), 1u) << c.name;
        EXPECT_EQ(ScreenLoadedEvents(), 0) << c.name;
        Loader().Update(0.03f);
        EXPECT_EQ(ScreenLoadedEvents(), 1) << c.name;
        EXPECT_TRUE(LevelUpSoundLoaded(RegisteredEffects())) << "the game entity built its stage";
        EXPECT_EQ(Lumora::SoundManager::self->GetNextPreloadIndex(), Lumora::SoundManager::LAST_GAME_SOUND + 1)
            << "the game's effects are loaded with the game";
        Loader().Update(0.03f);
        EXPECT_EQ(ScreenLoadedEvents(), 1) << c.name;
    }
}

TEST_F(LumoraLoaderTest, TwoGameRequestsBeforeAnUpdateLoadOneGame)
{
    Loader().EnterGameQuick();
    Loader().EnterGameQuick();
    for (int i = 0; i < 4; ++i)
        Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::PAIRLINK_QUICK).size(), 1u);
    EXPECT_EQ(ScreenLoadedEvents(), 1);
}

TEST_F(LumoraLoaderTest, ReloadRebuildsTheGameInThreeUpdates)
{
    Loader().EnterGameQuick();
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    Loader().Reload();
    Loader().Update(0.03f);
    Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::PAIRLINK_QUICK).size(), 1u);
    EXPECT_EQ(ScreenLoadedEvents(), 1);
    Loader().Update(0.03f);
    EXPECT_EQ(ScreenLoadedEvents(), 2);
}

TEST_F(LumoraLoaderTest, GameRequestIgnoredWhenNeitherGuestNorLoggedIn)
{
    Lumora::PlayerData::self->SetLogin(false);
    Loader().EnterGameQuick();
    EXPECT_EQ(Loader().GetPendingScreen(), 0);
    Lumora::PairlinkConfig::self->SetOffline(true);
    Loader().EnterGameQuick();
    EXPECT_EQ(Loader().GetPendingScreen(), LumoraLoader::LT_GameQuick) << "a game may start while offline";
}

TEST_F(LumoraLoaderTest, ImmediateScreensCallTheirInitialisers)
{
    struct Case
    {
        void (*enter)(LumoraLoader&);
        const char* call;
    };
    const Case cases[] = {
        {[](LumoraLoader& l) { l.EnterGM(); }, "GMUI::InitGMUI"},
        {[](LumoraLoader& l) { l.EnterShop(2, nullptr); }, "ShopUI::InitShopUI 2"},
        {[](LumoraLoader& l) { l.EnterQA(nullptr, true); }, "QAUI::InitQAUI 1"},
        {[](LumoraLoader& l) { l.EnterInformation("me"); }, "InformationUI::InitInformationUI me"},
        {[](LumoraLoader& l) { l.EnterInformation(3); }, "InformationUI::InitInformationUI #3"},
        {[](LumoraLoader& l) { l.EnterLBS(true); }, "LBSUI::InitLBSUI"},
        {[](LumoraLoader& l) { l.EnterAbout(); }, "AboutUI::InitAboutUI"},
    };
    for (const Case& c : cases) {
        c.enter(Loader());
        ASSERT_FALSE(Lumora::PageWrapperCalls().empty());
        EXPECT_EQ(Lumora::PageWrapperCalls().back(), c.call);
    }
    EXPECT_TRUE(Lumora::GameData::self->IsEnterLBS());
}

TEST_F(LumoraLoaderTest, ItemSelectionFromAPageOpensInTheCall)
{
    Loader().EnterItemSelect(nullptr, nullptr, reinterpret_cast<NPGUIWindow*>(&Loader()));
    EXPECT_EQ(Alive(LumoraLoader::ITEM_SELECT).size(), 1u);
    EXPECT_EQ(Lumora::PageWrapperCalls().back(), "ItemSelectUI::InitItemSelectUI null null parent 0");
    EXPECT_EQ(Loader().GetPendingScreen(), 0);
}

// A missing template: the loader stops after its report and uses nothing of
// the entity it could not make.
TEST_F(LumoraLoaderTest, FailedCreationStopsAfterTheReport)
{
    Entities().RemoveAllEntityTemplate();
    Lumora::GameData::self->SetEnterLBS(false);
    Loader().EnterLBS(true);
    EXPECT_TRUE(Lumora::GameData::self->IsEnterLBS());
    Loader().EnterGameQuick();
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    Loader().EnterGameEndless();
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    EXPECT_TRUE(Alive(LumoraLoader::PAIRLINK_QUICK).empty());
    EXPECT_FALSE(LevelUpSoundLoaded(RegisteredEffects()));
}

} // namespace
