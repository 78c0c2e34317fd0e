/*
 * Drives the game's loader through its screen changes and checks which entities are alive, how
 * many screen-loaded events were raised and which sound effects are registered. Splash and game
 * requests are only noted at first and carried out by later Update calls, so those tests step the
 * loader by hand; menu pages are built inside the Enter call itself and are checked straight after
 * it. The fixture starts a test online and logged in, and some tests change that state, the
 * console setting or the entity templates before asking for a screen. One test runs with the GUI,
 * because it needs a real panel to open; the others look at page wrappers that have no page behind
 * them.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "DeploySettings.h"
#include "FriendListData.h"
#include "GMUI.h"
#include "ItemSelectUI.h"
#include "GameData.h"
#include "GameFixture.h"
#include "InformationManager.h"
#include "InformationUI.h"
#include "LumoraAudioComponent.h"
#include "PairlinkConfig.h"
#include "PairlinkUIBase.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "ShellNavigation.h"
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
        // The base goes first: the two settings below are written through singleton pointers that
        // are used without a null check.
        GameFixture::SetUp();
        // Online and logged in, unless a test says otherwise.
        Lumora::PairlinkConfig::self->SetOffline(false);
        Lumora::PlayerData::self->SetLogin(true);
    }
};

// The game with its GUI, so that its post-game pages open.
class LumoraLoaderGuiTest : public LumoraLoaderTest
{
protected:
    bool WithGui() const override { return true; }
};

// The rank change after a game sounds its fanfare once, through the game
// entity that opened the page, not looped.
TEST_F(LumoraLoaderGuiTest, RankChangeAfterAGameSoundsItsFanfareOnce)
{
    // The preloading brings the pages' templates in.
    for (int i = 0; i < 400 && !Lumora::GameData::self->IsPreloadingEnd(); ++i)
        Vezaz::App::self->Update(0.03f);
    // The loop gives up after 400 steps, 12 seconds of game time at 0.03 each. This assertion
    // turns a preload that never ends into a clear failure here, not a missing panel further down.
    ASSERT_TRUE(Lumora::GameData::self->IsPreloadingEnd());
    Loader().EnterGameQuick();
    // A game needs three updates to load: nothing exists after the first, the entity exists after
    // the second, and the third announces the screen.
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    const std::vector<Vezaz::Entity*> games = Alive(LumoraLoader::PAIRLINK_QUICK);
    ASSERT_EQ(games.size(), 1u);
    Vezaz::Entity* game = games[0];
    Lumora::PairlinkUIBase* headUp = nullptr;
    // The head-up wrapper is found by its type rather than by a family key, so the test does not
    // depend on how the component is filed. A component of another type gives null from the cast
    // and is passed over.
    for (const auto& entry : game->components)
        if (auto* ui = dynamic_cast<Lumora::PairlinkUIBase*>(entry.second.get()))
            headUp = ui;
    ASSERT_NE(headUp, nullptr);
    // The game passed the friend "f1".
    ASSERT_NE(Lumora::FriendListData::self, nullptr);
    // The friend must be in the list before the score data names the id "f1", since the rank
    // change page is about that friend. The returned entry is filled in place.
    Lumora::FriendListData::FriendInfo* passed = Lumora::FriendListData::self->AddFriendIntoList("f1");
    ASSERT_NE(passed, nullptr);
    passed->base.name = "Bob";
    Lumora::GameData::self->SetGameScoreData(nullptr, 1, 0, true, true, false, "f1", 0, 0, 0, 0);
    headUp->ShowRankChange();
    ASSERT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, false), nullptr);
    // A null component stays null through the static_cast, so the assertion below also covers an
    // entity without audio.
    const auto* audio = static_cast<const Lumora::LumoraAudioComponent*>(
        game->GetComponent(Lumora::LumoraAudioComponent::FAMILY));
    ASSERT_NE(audio, nullptr);
    // Effects are keyed by sound file path, so the sound's number has to go through SoundFilePath
    // before the lookup, as in LevelUpSoundLoaded.
    const auto fanfare =
        audio->GetEffects().find(Lumora::LumoraAudioComponent::SoundFilePath(Lumora::SoundManager::RANKCHANGE_SOUND));
    ASSERT_NE(fanfare, audio->GetEffects().end());
    EXPECT_FALSE(fanfare->second.looping);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_RANK_CHANGE);
}

TEST_F(LumoraLoaderTest, SplashIsBuiltAndAnnouncedInOneUpdate)
{
    // The mode is set before the splash is requested, so the check below shows that entering the
    // main menu leaves it at 2.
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
    // The effect must be absent before the first game, or finding it after the load would prove
    // nothing.
    EXPECT_FALSE(LevelUpSoundLoaded(RegisteredEffects()));
    for (const Case& c : cases) {
        // The events of the previous case are dropped, so the counts of 0 and then 1 below belong
        // to this game. The second case starts while the first game is still loaded.
        m_pWatcher->events.clear();
        (Loader().*c.enter)();
        EXPECT_TRUE(Lumora::GameData::self->IsInGame());
        Loader().Update(0.03f);
        // The first update makes no game entity yet. The second one does, but the screen is
        // announced no earlier than the third, so a listener that waits for the event finds the
        // entity already there.
        EXPECT_TRUE(Alive(c.name).empty()) << c.name;
        Loader().Update(0.03f);
        EXPECT_EQ(Alive(c.name).size(), 1u) << c.name;
        EXPECT_EQ(ScreenLoadedEvents(), 0) << c.name;
        Loader().Update(0.03f);
        EXPECT_EQ(ScreenLoadedEvents(), 1) << c.name;
        EXPECT_TRUE(LevelUpSoundLoaded(RegisteredEffects())) << "the game entity built its stage";
        // The next index to preload stands one past the last game sound, which means that the
        // preloading has gone through the whole range up to it.
        EXPECT_EQ(Lumora::SoundManager::self->GetNextPreloadIndex(), Lumora::SoundManager::LAST_GAME_SOUND + 1)
            << "the game's effects are loaded with the game";
        // A fourth update must not announce the screen again.
        Loader().Update(0.03f);
        EXPECT_EQ(ScreenLoadedEvents(), 1) << c.name;
    }
}

TEST_F(LumoraLoaderTest, TwoGameRequestsBeforeAnUpdateLoadOneGame)
{
    Loader().EnterGameQuick();
    Loader().EnterGameQuick();
    // Four updates are one more than a load takes, so a second announcement following directly on
    // the first would be counted.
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
    // The event count runs on from the first load: it is 1 before the reload, still 1 after two
    // updates, and 2 after the third. A single live entity after two updates shows that the old
    // game was replaced and not joined by a second.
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
    // Zero means that no screen is waiting, so the request was dropped rather than kept until a
    // login.
    EXPECT_EQ(Loader().GetPendingScreen(), 0);
    // The player is still logged out here. Being offline is enough by itself to let the request
    // through.
    Lumora::PairlinkConfig::self->SetOffline(true);
    Loader().EnterGameQuick();
    EXPECT_EQ(Loader().GetPendingScreen(), LumoraLoader::LT_GameQuick) << "a game may start while offline";
}

// The menu screens open at once with their wrappers; without the GUI the
// registry makes no page, so they are bound to none.
TEST_F(LumoraLoaderTest, MenuScreensCarryTheirWrappers)
{
    struct Case
    {
        // The Enter methods take different arguments. Lambdas without captures convert to this one
        // pointer type, so every screen fits the same table.
        void (*enter)(LumoraLoader&);
        const std::string& name;
        const char* wrapper;
    };
    DeploySettings::Set("debug.gmConsole", 1);
    const Case cases[] = {
        {[](LumoraLoader& l) { l.EnterAbout(); }, LumoraLoader::ABOUT, "AboutUI"},
        {[](LumoraLoader& l) { l.EnterFlow(); }, LumoraLoader::FLOW, "FlowUI"},
        {[](LumoraLoader& l) { l.EnterGM(); }, LumoraLoader::GM, "GMUI"},
        {[](LumoraLoader& l) { l.EnterShop(2, nullptr); }, LumoraLoader::SHOP, "ShopUI"},
        {[](LumoraLoader& l) { l.EnterQA(nullptr, true); }, LumoraLoader::QA, "QAUI"},
        {[](LumoraLoader& l) { l.EnterOption(nullptr); }, LumoraLoader::OPTION, "OptionUI"},
        {[](LumoraLoader& l) { l.EnterMailHeart(); }, LumoraLoader::MAIL_HEART, "MailHeartUI"},
        {[](LumoraLoader& l) { l.EnterBoard(); }, LumoraLoader::Board, "BoardUI"},
        {[](LumoraLoader& l) { l.EnterInformation("me"); }, LumoraLoader::INFORMATION, "InformationUI"},
        {[](LumoraLoader& l) { l.EnterAchieveRank(nullptr); }, LumoraLoader::ACHIEVE_RANK, "AchieveRankUI"},
        {[](LumoraLoader& l) { l.EnterLBS(true); }, LumoraLoader::LBS, "LBSUI"},
    };
    for (const Case& c : cases) {
        c.enter(Loader());
        const std::vector<Vezaz::Entity*> alive = Alive(c.name);
        ASSERT_EQ(alive.size(), 1u) << c.name;
        // The wrappers share the GUI component family, so the lookup says only that there is one.
        // The runtime type name below tells which one it is.
        const Vezaz::Component* component = alive.front()->GetComponent(Vezaz::GUIComponent::FAMILY);
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_STREQ(component->GetRTTI()->GetName(), c.wrapper);
    }
    EXPECT_TRUE(Lumora::GameData::self->IsEnterLBS());
    DeploySettings::Set("debug.gmConsole", 0);
}

// The pages find the game running, move between screens, open the help,
// information (a player's or an achievement's), ranking, options and item
// selection pages and read the version through the services the game
// installs, each reaching its own screen.
TEST_F(LumoraLoaderTest, PagesReachTheScreensThroughTheGamesServices)
{
    using Lumora::ShellNavigation;
    struct Case
    {
        ShellNavigation::Screen screen;
        const std::string& name;
    };
    DeploySettings::Set("debug.gmConsole", 1);
    const Case cases[] = {
        {ShellNavigation::SCREEN_TUTORIAL, LumoraLoader::TUTORIAL},  {ShellNavigation::SCREEN_FLOW, LumoraLoader::FLOW},
        {ShellNavigation::SCREEN_DEBUG_CONSOLE, LumoraLoader::GM},   {ShellNavigation::SCREEN_ABOUT, LumoraLoader::ABOUT},
        {ShellNavigation::SCREEN_NOTICE_BOARD, LumoraLoader::Board}, {ShellNavigation::SCREEN_NEARBY, LumoraLoader::LBS},
        {ShellNavigation::SCREEN_FRIEND_INVITATION, LumoraLoader::FRIEND_INVITATION},
        {ShellNavigation::SCREEN_HEART_MAIL, LumoraLoader::MAIL_HEART}};
    ShellNavigation& services = ShellNavigation::Get();
    EXPECT_TRUE(services.IsGameRunning());
    for (const Case& c : cases) {
        services.EnterScreen(c.screen);
        EXPECT_EQ(Alive(c.name).size(), 1u) << c.name;
        // Screens opened earlier in the loop may still be alive, so one entity of another screen
        // is fine. Two would mean that this request opened that screen as well. The current case
        // is left out by address, having been checked just above.
        for (const Case& other : cases)
            if (&other != &c && Alive(other.name).size() > 1u)
                ADD_FAILURE() << c.name << " opened " << other.name << " again";
    }
    services.EnterHelp(nullptr, false);
    EXPECT_EQ(Alive(LumoraLoader::QA).size(), 1u);
    // An achievement's detail and a player's information use the same screen entity. The second
    // call adds to the first instead of replacing it, hence one and then two.
    services.EnterAchievementDetail(4);
    EXPECT_EQ(Alive(LumoraLoader::INFORMATION).size(), 1u);
    services.EnterInformation("me");
    EXPECT_EQ(Alive(LumoraLoader::INFORMATION).size(), 2u);
    services.EnterAchieveRank(nullptr);
    EXPECT_EQ(Alive(LumoraLoader::ACHIEVE_RANK).size(), 1u);
    services.EnterOptions(nullptr);
    EXPECT_EQ(Alive(LumoraLoader::OPTION).size(), 1u);
    NPGUIWindow caller;
    caller.SetVisible(true);
    services.EnterItemSelect(&caller);
    EXPECT_EQ(Alive(LumoraLoader::ITEM_SELECT).size(), 1u);
    // Without this check, two empty strings would pass the comparison below.
    EXPECT_FALSE(services.GameVersion().empty());
    EXPECT_EQ(services.GameVersion(), TheGame().GetVersion());
    // Unlike the pages above, the main menu is a deferred switch and needs an update before its
    // entity exists.
    services.EnterScreen(ShellNavigation::SCREEN_MAIN_MENU);
    Loader().Update(0.03f);
    EXPECT_EQ(Alive(LumoraLoader::SPLASH).size(), 1u);
    DeploySettings::Set("debug.gmConsole", 0);
}

// Leaving one's own information page while the heart thief is being looked
// for opens the thief's, once: the page finds the game running through the
// services.
TEST_F(LumoraLoaderTest, LeavingOwnInformationWhileLookingForTheThiefOpensTheThiefs)
{
    Lumora::PlayerData::self->SetPlayerID("me");
    Lumora::InformationManager& stack = *Lumora::InformationManager::self;
    stack.Clear();
    stack.Push("me");
    stack.SetThiefInfo(Lumora::THIEF_LOOKING, "thief");
    Loader().EnterInformation("me");
    const std::vector<Vezaz::Entity*> own = Alive(LumoraLoader::INFORMATION);
    ASSERT_EQ(own.size(), 1u);
    // The id is copied before Back, because the entity behind the pointer is expected to be gone
    // afterwards.
    const auto ownId = own.front()->id;
    auto* wrapper = dynamic_cast<Lumora::InformationUI*>(own.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    ASSERT_NE(wrapper, nullptr);
    wrapper->Back(false);
    // The status moves on and the thief's id is cleared, so leaving the next page finds no thief
    // left to open.
    EXPECT_EQ(stack.GetThiefStatus(), Lumora::THIEF_LOOKED);
    EXPECT_TRUE(stack.GetThiefID().empty());
    const std::vector<Vezaz::Entity*> thiefs = Alive(LumoraLoader::INFORMATION);
    ASSERT_EQ(thiefs.size(), 1u) << "the own page goes, the thief's comes";
    EXPECT_NE(thiefs.front()->id, ownId);
}

// The console's entity exists only where the deployment allows the console;
// it is the real wrapper, bound to no page here (no GUI runs).
TEST_F(LumoraLoaderTest, GMConsoleOpensOnlyWhereTheDeploymentAllowsIt)
{
    DeploySettings::Set("debug.gmConsole", 0);
    Loader().EnterGM();
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty());
    DeploySettings::Set("debug.gmConsole", 1);
    Loader().EnterGM();
    const std::vector<Vezaz::Entity*> consoles = Alive(LumoraLoader::GM);
    ASSERT_EQ(consoles.size(), 1u);
    auto* wrapper = dynamic_cast<Lumora::GMUI*>(consoles.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetPage(), nullptr);
    // No update runs between leaving and the check, so the entity must go within the call.
    wrapper->Exit();
    EXPECT_TRUE(Alive(LumoraLoader::GM).empty()) << "leaving removes the entity";
    DeploySettings::Set("debug.gmConsole", 0);
}

TEST_F(LumoraLoaderTest, ItemSelectionFromAPageOpensInTheCall)
{
    NPGUIWindow caller;
    // The window starts visible, so that the hiding and the showing again can both be observed.
    caller.SetVisible(true);
    Loader().EnterItemSelect(nullptr, nullptr, &caller);
    const std::vector<Vezaz::Entity*> pages = Alive(LumoraLoader::ITEM_SELECT);
    ASSERT_EQ(pages.size(), 1u);
    auto* wrapper = dynamic_cast<Lumora::ItemSelectUI*>(pages.front()->GetComponent(Vezaz::GUIComponent::FAMILY));
    ASSERT_NE(wrapper, nullptr);
    // The calling window is kept and hidden while the page is up.
    EXPECT_EQ(wrapper->GetParentWindow(), &caller);
    EXPECT_FALSE(caller.m_bVisible);
    // Zero here shows that the page was opened inside the call and not queued as a screen switch.
    EXPECT_EQ(Loader().GetPendingScreen(), 0);
    // Leaving shows the calling window again, without a screen switch.
    wrapper->Exit();
    EXPECT_TRUE(caller.m_bVisible);
    EXPECT_EQ(Loader().GetPendingScreen(), 0);
}

// A missing template: the loader stops after its report and uses nothing of
// the entity it could not make.
TEST_F(LumoraLoaderTest, FailedCreationStopsAfterTheReport)
{
    Entities().RemoveAllEntityTemplate();
    // The flag is cleared first, so a true value afterwards can only come from EnterLBS, which
    // sets it even though its entity cannot be made.
    Lumora::GameData::self->SetEnterLBS(false);
    Loader().EnterLBS(true);
    EXPECT_TRUE(Lumora::GameData::self->IsEnterLBS());
    Loader().EnterGameQuick();
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    // A second request after the failed one checks that the loader still gets through its updates.
    // The missing level-up effect below shows that neither game got as far as building a stage.
    Loader().EnterGameEndless();
    for (int i = 0; i < 3; ++i)
        Loader().Update(0.03f);
    EXPECT_TRUE(Alive(LumoraLoader::PAIRLINK_QUICK).empty());
    EXPECT_FALSE(LevelUpSoundLoaded(RegisteredEffects()));
}

} // namespace
