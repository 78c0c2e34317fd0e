/*
 * Runs the real game inside the test process and checks how its parts act together: start-up
 * order, pauses, textures, touches, sounds and the answers it gives to its lower libraries. The
 * fixture tests drive it through the application object's Update(), Display() and ProcessInput(),
 * and then look at the managers, the engine or the recorded events for the effect. The plain tests
 * ask the same adapters for answers while no game exists, where they must fall back to quiet
 * defaults. Nearly all state lives in singletons, so each test has to leave them destroyed: the
 * plain ones assert null pointers before they begin.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App.h"
#include "Box2dManager.h"
#include "EncryptFile.h"
#include "Entity.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameFixture.h"
#include "GamePanelData.h"
#include "GameSave.h"
#include "GameShellNavigation.h"
#include "GameShellQueries.h"
#include "GameStoreQueries.h"
#include "FrameworkFixture.h"
#include "IAManager.h"
#include "ItemData.h"
#include "LinuxPaths.h"
#include "LumoraAudioComponent.h"
#include "LumoraVisualComponent.h"
#include "NP2DSTextureCache.h"
#include "NPGUIDesktop.h"
#include "NPGUIPanel.h"
#include "NPGUIUnit.h"
#include "NPGUIWindow.h"
#include "NPOwned.h"
#include "NPSocketManager.h"
#include "NPVector2.h"
#include "PairlinkConfig.h"
#include "ParticleManager.h"
#include "PairlinkSound.h"
#include "PairlinkSpriteArt.h"
#include "GameBoardSounds.h"
#include "GameDeviceQueries.h"
#include "GameSocketService.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PanelData.h"
#include "RateManager.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "StoreQueries.h"
#include "TextureManager.h"
#include "TutorialManager.h"
#include "TimerManager.h"
#include "UserImageMgr.h"
#include "v3oFile.h"
#include "v3oTimer.h"

namespace {

using GameTest::GameFixture;

class GameListenerTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The configuration object is one of the game's managers, so it can be set only after the
        // base class has created the game. Offline mode keeps the frames of these tests from
        // pumping the sockets.
        Lumora::PairlinkConfig::self->SetOffline(true);
    }
    void TearDown() override
    {
        // For the tests that start the desktop themselves; it goes before the game does.
        NPGUIDesktop::ShutDown();
        GameFixture::TearDown();
    }

    // An active entity that can play sounds.
    static Vezaz::Entity* MakeSoundEntity()
    {
        // The component is added before Finalize(), and the entity manager takes ownership at the
        // end. The pointer returned is a borrowed one, good while the manager keeps the entity.
        auto entity = std::make_unique<Vezaz::Entity>(Entities().GenerateEntityID(), "player", "");
        entity->AddComponent(std::make_unique<Lumora::LumoraAudioComponent>());
        entity->Finalize();
        return Entities().AddEntity(std::move(entity));
    }
    // Asks the engine's music manager and not the game's SoundManager, so it tells what plays
    // rather than what was requested.
    static bool MusicPlays() { return !NPAudioManager::sInstance->GetBGMManager()->GetPlayingBGMId().empty(); }
};

// A sprite visual that counts the visual manager's updates of it.
class CountingVisual : public Lumora::LumoraVisualComponent
{
public:
    static inline const Vezaz::RTTI sRTTI{"CountingVisual", &Lumora::LumoraVisualComponent::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    // The copy starts with a count of 0 instead of taking over this one's. A test must therefore
    // read the component of the entity it created, not the prototype it registered.
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<CountingVisual>(); }
    void OnUpdate(float dt) override
    {
        // The base update still runs, so the visual behaves like a normal one while it is counted.
        ++updates;
        LumoraVisualComponent::OnUpdate(dt);
    }
    int updates = 0;
};

// Compares the whole list, so adding, removing or moving a manager has to be repeated here. The
// rest of the test looks at what initialisation has left behind: the first preloaded sounds, the
// login entity, the version and the stores behind the shared panels.
TEST_F(GameListenerTest, ManagersAreCreatedInTheirFixedOrder)
{
    const std::vector<std::string> expected = {
        "ServerListDB",       "World",           "LumoraVisualManager", "ConfigCenter",
        "PlayerData",         "PanelCenter",     "Box2dManager",        "ComboEffectManager",
        "PairlinkConfig",     "LoadVersion",     "PairlinkMap",         "GameResSet",
        "GameData",           "ItemData",        "FriendListData",      "FocusListData",
        "LBSFriendListData",  "IAPProductData",  "ActivityListData",    "TextureManager",
        "InformationManager", "LoginNM",         "ParticleManager",     "MessageBoxUI",
        "TimerManager",       "UserImageMgr",    "LogReporter",         "GameSave",
        "SoundManager",       "TutorialManager", "AchieveManager",      "NoticeManager",
        "RateManager"};
    // Only the names are taken from the steps; nothing is created by walking the list.
    std::vector<std::string> order;
    for (const Lumora::Game::ManagerStep& step : Lumora::Game::ManagerOrder())
        order.push_back(step.name);
    EXPECT_EQ(order, expected);

    EXPECT_NE(Lumora::RateManager::self, nullptr);
    EXPECT_NE(Vezaz::Box2dManager::self, nullptr);
    ASSERT_NE(UserImageMgr::self, nullptr);
    EXPECT_EQ(UserImageMgr::self->GetCacheDir(), LinuxPaths::UserDir() + "/Library/Caches/UserImage/")
        << "initialised by the game";
    const std::set<std::string> logo = {Lumora::LumoraAudioComponent::SoundFilePath(Lumora::SoundManager::LOGO_SOUND)};
    EXPECT_EQ(RegisteredEffects(), logo) << "the logo sounds are preloaded";
    // Afterwards the next index stands one past the last game sound, so a single call went through
    // the whole range.
    Lumora::SoundManager::self->LoadGameSoundFiles();
    EXPECT_EQ(Lumora::SoundManager::self->GetNextPreloadIndex(), Lumora::SoundManager::LAST_GAME_SOUND + 1)
        << "effects play in mode 0, which loads the game's sounds in one go";
    EXPECT_EQ(Alive(Lumora::LumoraLoader::LOGIN_ENTITY).size(), 1u) << "initialisation enters the login";
    EXPECT_FALSE(TheGame().GetVersion().empty()) << "the bundle's version file is read";

    // The shared panels read the game's own stores.
    Lumora::PanelData& services = Lumora::PanelData::Get();
    // The addresses are compared: the panels must see the manager's own list, not a copy that
    // would go stale.
    EXPECT_EQ(&services.GetRollingNoticeList(), &Lumora::NoticeManager::self->GetRollingNoticeList());
    EXPECT_EQ(services.GetDisplayTotalHeartNumber(), Lumora::PlayerData::self->GetDisplayTotalHeartNumber());
    EXPECT_EQ(services.GetDisplayItemCoinNumber(), Lumora::PlayerData::self->GetDisplayItemCoinNumber());
    EXPECT_EQ(services.FindPanel(Lumora::PT_SPLASH), Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    // One amount a day, counted from 0: index 2 gives 30. LOGIN_REWARD_DAYS itself is one past the
    // last day and is refused.
    const int16_t rewards[Lumora::GameData::LOGIN_REWARD_DAYS] = {10, 20, 30, 40, 50, 60, 70};
    Lumora::GameData::self->SetLoginReward(rewards);
    uint16_t amount = 0;
    EXPECT_TRUE(services.GetLoginRewardByIndex(2, amount));
    EXPECT_EQ(amount, 30);
    EXPECT_FALSE(services.GetLoginRewardByIndex(Lumora::GameData::LOGIN_REWARD_DAYS, amount));
    EXPECT_EQ(Lumora::StoreQueries::Get().SavedInt("NoSuchKey"), -1) << "a key the save lacks";
}

TEST_F(GameListenerTest, ShortVersionKeepsThreeParts)
{
    struct Case
    {
        const char* line;
        const char* shortVersion;
    };
    const Case cases[] = {
        {"1.2.3.45", "1.2.3"}, {"1.0.0.1\r", "1.0.0"}, {"2.3.4.5,", "2.3.4"}, {"4.5.6", "4.5.6"}, {"7.8", "7.8"}};
    const std::string upgrade = TestUserDir() + "/Library/Caches/Upgrade/";
    std::filesystem::create_directories(upgrade + "Config");
    std::ofstream(upgrade + "Upgrade.list") << "Config/version.ocry\n";
    for (const Case& c : cases) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the game reads it.
        std::ofstream(upgrade + "Config/version.ocry", std::ios::binary)
            << Lumora::EncodeEncryptedFile(std::string(c.line) + "\nignored\n");
        // The list of upgraded files is held in memory; it is read again after each change on disk
        // and before the version is loaded.
        v3oFileReloadUpdateList();
        TheGame().LoadVersion();
        EXPECT_EQ(TheGame().GetShortVersion(), c.shortVersion) << c.line;
    }
    // These bytes are not in the encrypted form. The version expected afterwards is that of the
    // last case above, so the order of the cases matters here.
    std::ofstream(upgrade + "Config/version.ocry", std::ios::binary) << "damaged";
    v3oFileReloadUpdateList();
    TheGame().LoadVersion();
    EXPECT_EQ(TheGame().GetShortVersion(), "7.8") << "a damaged file changes nothing";
    // The base fixture clears just Documents. If this folder stayed, later games would take their
    // version from it, and the reload makes the lookup forget it too.
    std::filesystem::remove_all(TestUserDir() + "/Library");
    v3oFileReloadUpdateList();
}

// The first Resume() has no pause to end and must leave the level at 0; at -1 the next pause would
// only bring it back to 0 and the game would run on. The level then goes 1, 2, 1, so one resume
// does not end two pauses.
TEST_F(GameListenerTest, PausesNestAndNeverGoBelowZero)
{
    TheGame().Resume();
    EXPECT_EQ(TheGame().GetPauseLevel(), 0);
    TheGame().Pause(true);
    TheGame().Pause();
    TheGame().Resume();
    EXPECT_EQ(TheGame().GetPauseLevel(), 1);
    EXPECT_TRUE(TheGame().IsPaused());
    EXPECT_EQ(Lumora::SoundManager::self->GetPauseDepth(), 1u) << "the sound manager's pauses nest with the game's";
    // Set by Pause(true), and still set after the inner pause has come and gone.
    EXPECT_TRUE(Lumora::SoundManager::self->IsResumeSFXStop()) << "the outer pause stopped the effects";
}

TEST_F(GameListenerTest, ResumeUnderThePauseMenuLeavesTheMusicToTheMenu)
{
    Lumora::SoundManager::self->PlayBGM(MakeSoundEntity(), 0);
    ASSERT_TRUE(MusicPlays());
    TheGame().Pause(true);
    EXPECT_FALSE(MusicPlays());
    // The flag is set while the game is paused, before the resume that has to respect it.
    TheGame().SetGamePauseMenu(true);
    TheGame().Resume();
    EXPECT_FALSE(MusicPlays()) << "the pause menu restarts the music when it closes";

    TheGame().SetGamePauseMenu(false);
    // No music is playing when this second pause begins, so what starts again at the resume is the
    // piece remembered from the first. A pause that finds silence must not wipe that memory.
    TheGame().Pause(true);
    TheGame().Resume();
    EXPECT_TRUE(MusicPlays()) << "without the menu the saved music plays again";
}

// Follows the delete queue. The first entry into the main menu queues 3 items and the second adds
// 1, so 2 of the 3 are one-time textures, guarded by the loaded flag in the game data.
TEST_F(GameListenerTest, TexturePhasesKeepTheGameDataFlagAndRunOneSlotAFrameWhilePaused)
{
    // Slots are registered and deleted without drawing: no GL is needed.
    struct TextureCache
    {
        // Tied to the scope, so the cache is shut down however the test ends, and before the
        // fixture takes the game down.
        TextureCache() { NP2DSTextureCache::Init(); }
        ~TextureCache() { NP2DSTextureCache::ShutDown(); }
    } cache;
    Lumora::TextureManager& textures = *Lumora::TextureManager::self;
    textures.EnterMainMenu();
    EXPECT_TRUE(Lumora::GameData::self->IsMainMenuTextureLoaded());
    EXPECT_EQ(textures.GetDeleteQueue().size(), 3u);
    textures.EnterMainMenu();
    EXPECT_EQ(textures.GetDeleteQueue().size(), 4u) << "the main menu's one-time textures are queued once";

    TheGame().Pause(true);
    // Four items are waiting, so the sizes after each frame are 3, 2, 1 and 0. The loop leaves
    // from inside once 0 has been checked, because counting an unsigned number below it would wrap
    // round.
    for (size_t left = 3;; --left) {
        Vezaz::App::self->Update(0.03f);
        EXPECT_EQ(textures.GetDeleteQueue().size(), left);
        if (left == 0)
            break;
    }

    // The reset clears the loaded flag. With the queue empty by now, the next entry gives 3 again
    // and not 1.
    Lumora::GameData::self->Reset();
    textures.EnterMainMenu();
    EXPECT_EQ(textures.GetDeleteQueue().size(), 3u) << "a reset game data queues them again";
}

// A receiver for timer callbacks: the timer gets its address and a member function, so the object
// must live until the timer has fired.
class Fired
{
public:
    void Fire() { ++count; }
    int count = 0;
};

// Sets up one witness for each part of a frame: a timer, a friend's cool-down, a counting sprite
// and a pending screen. Three paused frames must move the first two and leave the others alone;
// one frame after the resume must move those as well.
TEST_F(GameListenerTest, WhilePausedTimersAndStoresRunButNotTheWorld)
{
    // The prototype has to be known before a template naming its class is added and an entity is
    // made from it.
    Entities().AddComponentPrototype(std::make_unique<CountingVisual>());
    FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
        {{"Counted", {"<ClassName>CountingVisual</ClassName><Layer>0</Layer>"}}}, "Counted"));
    Vezaz::Entity* counted = Entities().CreateEntity("Counted", "Counted");
    ASSERT_NE(counted, nullptr);
    const auto* visual =
        dynamic_cast<const CountingVisual*>(counted->GetComponent(Lumora::LumoraVisualComponent::FAMILY));
    ASSERT_NE(visual, nullptr);
    Fired fired;
    // With no delay it is due in the first frame. A count of 1 after three frames shows that it
    // fires once and that the pause does not hold it back.
    Lumora::TimerManager::self->ScheduleNewTimer(0.0f, &fired, &Fired::Fire);
    TheGame().Pause(true);
    // This merely notes the screen that is wanted. The splash entity is made by a later update,
    // which the pause holds up.
    Loader().EnterSplash();
    // A friend whose heart switch is on counts his cool-down down.
    Lumora::FriendListData::FriendInfo* heartFriend = Lumora::FriendListData::self->AddFriendIntoList("F1");
    heartFriend->heartCoolDown = 1.0f;
    for (int i = 0; i < 3; ++i)
        Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(fired.count, 1);
    // Three frames of 0.03 s take 0.09 off the 1.0 it began with.
    EXPECT_NEAR(heartFriend->heartCoolDown, 0.91f, 1e-4f) << "the data stores run while paused";
    EXPECT_EQ(visual->updates, 0);
    EXPECT_EQ(Loader().GetPendingScreen(), Lumora::LumoraLoader::LT_Splash) << "the loader waits";

    TheGame().Resume();
    Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(visual->updates, 1);
    EXPECT_EQ(Alive(Lumora::LumoraLoader::SPLASH).size(), 1u);
}

// Counts pumps through the hook for the login service: one offline frame must leave it at 0, and
// one online frame, though paused, must bring it to 1.
TEST_F(GameListenerTest, OfflineGameNeverPumpsTheSockets)
{
    int pumps = 0;
    NPSocketManager::SetLoginServiceUpdate([&pumps](float) { ++pumps; });
    Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(pumps, 0);
    Lumora::PairlinkConfig::self->SetOffline(false);
    TheGame().Pause(true);
    Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(pumps, 1) << "online, the sockets are pumped also while paused";
    // The hook holds a reference to the local counter, so it has to be removed before the test
    // returns.
    NPSocketManager::SetLoginServiceUpdate(nullptr);
}

// Runs 31 frames of a thirtieth of a second, a little over one second in all.
TEST_F(GameListenerTest, FrameRateAndClockFollowTheFrames)
{
    for (int i = 0; i < 31; ++i) {
        Vezaz::App::self->Update(1.0f / 30.0f);
        Vezaz::App::self->Display();
    }
    EXPECT_NEAR(TheGame().GetFrameRate(), 29.0f, 1.0f);
    // The clock gains whole milliseconds, 33 for each frame of 33.3, and so reaches 1023 where the
    // exact sum would be 1033. The tolerance of 1 is narrow enough to tell these apart.
    EXPECT_NEAR(static_cast<double>(TheGame().GetClock()), 31 * 33.0, 1.0);
    EXPECT_EQ(TheGame().GetFrameCount(), 31);
}

// A control that has the focus keeps a touch from the entities, unless it carries the pass-through
// name. With no focus at all the touch goes through as well.
TEST_F(GameListenerTest, TouchReachesEntitiesOnlyThroughThePassThroughPanel)
{
    struct Case
    {
        const char* focusName; // null: no focus
        bool reachesEntities;
    };
    const Case cases[] = {{"StartButton", false}, {Lumora::Game::PASS_THROUGH_PANEL, true}, {nullptr, true}};
    NPGUIDesktop::Init();
    // Declared after the desktop is started, and destroyed at the end of the test, before
    // TearDown() shuts the desktop down.
    NPOwned<NPGUIPanel> panel = NPMakeOwned<NPGUIPanel>();
    unsigned int id = 1;
    for (const Case& c : cases) {
        if (c.focusName != nullptr)
            panel->m_strControl = c.focusName;
        NPGUIDesktop::sInstance->SetFocusCtrl(c.focusName != nullptr ? panel.get() : nullptr);
        const size_t before = Vezaz::IAManager::self->GetTouches().size();
        // Each press has a new id and none is released, so a touch that gets through adds to the
        // list instead of replacing an earlier one.
        Vezaz::App::self->ProcessInput(Vezaz::App::INPUT_DOWN, id++, 10, 20, 0, 0);
        EXPECT_EQ(Vezaz::IAManager::self->GetTouches().size() > before, c.reachesEntities)
            << (c.focusName != nullptr ? c.focusName : "no focus");
    }
    // The panel dies with this scope while the desktop lives on, so the desktop must not keep
    // pointing at it.
    NPGUIDesktop::sInstance->SetFocusCtrl(nullptr);
}

// The game under the GUI library, as the player meets it: touches reach the
// desktop's controls before the entities.
class GameGuiTest : public GameFixture
{
protected:
    // SetUp() asks this before it creates the game, so the GUI library is already running when the
    // game starts.
    bool WithGui() const override { return true; }
};

// A finger that moves drags the control it pressed along the move, each
// axis by its own distance.
TEST_F(GameGuiTest, TouchMoveDragsThePressedControlAlongTheMove)
{
    // The window spans 960 by 640 from the origin, so each point touched below lies on it.
    NPOwned<NPGUIWindow> made = NPMakeOwned<NPGUIWindow>();
    NPGUIWindow* window = made.get();
    window->m_bAcceptPTLS = true;
    window->m_bAcceptSZLS = true;
    window->m_RenderPT = NPGUIUnitVec2::ToUnit(true, NPVector2(0.0f, 0.0f));
    window->m_RenderSZ = NPGUIUnitVec2::ToUnit(true, NPVector2(960.0f, 640.0f));
    window->RecalcRecur();
    NPGUIDesktop& desktop = *NPGUIDesktop::sInstance;
    // Ownership passes to the desktop here and `made` is empty afterwards, which is why the plain
    // pointer was taken beforehand.
    desktop.AddChild(NPGUIControlOwned(made.release()), true);
    Vezaz::App& app = *Vezaz::App::self;
    app.ProcessInput(Vezaz::App::INPUT_DOWN, 1, 100, 200, 0, 0);
    // The drag means nothing unless this window caught the press, so the test stops here if
    // another control did.
    ASSERT_EQ(desktop.GetCatchCtrl(), window);
    app.ProcessInput(Vezaz::App::INPUT_MOVE, 1, 160, 205, 0, 0);
    const NPVector2 travel = window->GetDragTravel();
    // From (100, 200) to (160, 205) is 60 across and 5 down. The two distances differ so that
    // swapped axes, or one distance used for both, would show.
    EXPECT_EQ(travel.x, 60.0f);
    EXPECT_EQ(travel.y, 5.0f);
    app.ProcessInput(Vezaz::App::INPUT_UP, 1, 160, 205, 0, 0);
    // Lifting the finger must end the catch; a later touch would otherwise still belong to this
    // window.
    EXPECT_EQ(desktop.GetCatchCtrl(), nullptr);
}

// The option page's particle setting reaches the screen particles of a
// running game.
TEST_F(GameListenerTest, ParticleSettingSwitchesScreenParticles)
{
    // No template is loaded (this game has no GL context): a play that gets
    // past the switch fails for want of one, a switched-off play does not
    // even look.
    Lumora::ParticleManager& particles = *Lumora::ParticleManager::self;
    // The number comes back in the error text below, so the two have to be changed together.
    const Lumora::ParticleManager::ParticleType combo = 6;
    ASSERT_EQ(particles.GetTemplate(combo), nullptr);
    // The switched-off case goes first, while the last error is still empty; an error left by the
    // other case would hide whether the template was looked for.
    Lumora::GameData::self->SetParticleEffect(false);
    EXPECT_TRUE(particles.PlayScreenParticle(combo, 10, 20, true)) << "switched off is no failure";
    EXPECT_EQ(particles.GetLastError(), "");
    EXPECT_TRUE(particles.GetLayer(true).empty()) << "nothing plays while the setting is off";
    Lumora::GameData::self->SetParticleEffect(true);
    EXPECT_FALSE(particles.PlayScreenParticle(combo, 10, 20, true)) << "switched on, the type is looked for";
    EXPECT_EQ(particles.GetLastError(), "Particle [6] not loaded yet!");
}

// The game's answers to the shared panels look each store up when asked:
// before the stores exist, or after they are gone, they are the quiet ones.
TEST(GamePanelDataTest, WithoutTheStoresEachAnswerIsTheQuietOne)
{
    // These are preconditions, not results: with a store left over from an earlier test the
    // adapter would answer from it, and the comparison would prove nothing.
    ASSERT_EQ(Lumora::PlayerData::self, nullptr);
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    ASSERT_EQ(Lumora::NoticeManager::self, nullptr);
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    Lumora::GamePanelData game;
    Lumora::QuietPanelData quiet;
    struct Number
    {
        const char* name;
        // The pointer is to the base class's virtual method, so one entry calls each class's own
        // answer. Comparing with the quiet class instead of fixed numbers keeps the test right if
        // the defaults change.
        int (Lumora::PanelData::*answer)() const;
    };
    for (const Number& n : {Number{"hearts", &Lumora::PanelData::GetDisplayTotalHeartNumber},
                            Number{"next heart", &Lumora::PanelData::GetAutoHeartRecoverTime},
                            Number{"heart time", &Lumora::PanelData::GetHeartRecoverTotalTime},
                            Number{"coins", &Lumora::PanelData::GetDisplayItemCoinNumber}})
        EXPECT_EQ((game.*n.answer)(), (quiet.*n.answer)()) << n.name;
    struct Truth
    {
        const char* name;
        bool (Lumora::PanelData::*answer)() const;
    };
    for (const Truth& t : {Truth{"logged in", &Lumora::PanelData::IsLoggedIn}, Truth{"vip", &Lumora::PanelData::IsVIP},
                           Truth{"best improved", &Lumora::PanelData::IsBestImproved}})
        EXPECT_EQ((game.*t.answer)(), (quiet.*t.answer)()) << t.name;
    EXPECT_EQ(game.GetPlayerID(), quiet.GetPlayerID());
    EXPECT_EQ(game.GetPlayerIconUrl(), quiet.GetPlayerIconUrl());
    // Filled beforehand, so an answer that leaves the caller's old text standing fails the test.
    std::string title = "old", text = "old";
    game.GetCurrentShowScoreMessage(title, text, 1);
    EXPECT_EQ(title + text, "");
    // A refused question must not touch the amount: the 7 put in here has to come back.
    uint16_t amount = 7;
    EXPECT_FALSE(game.GetLoginRewardByIndex(0, amount));
    EXPECT_EQ(amount, 7);
    EXPECT_TRUE(game.GetRollingNoticeList().empty());
    EXPECT_EQ(game.FindPanel(Lumora::PT_SPLASH), nullptr);
    // These three return nothing to compare; the test is that they come back without a store to
    // act on.
    game.RequestNoticeList(0);
    game.SendNoticeStatus(CSProto::NoticeEntry{});
    game.SetClickShopItemType(1);
    // The panels' clock is the monotonic one, in milliseconds.
    const int64_t before = int64_t(v3oTimerGetMonotonic());
    const int64_t now = game.NowMs();
    EXPECT_GE(now, before);
    EXPECT_LE(now, int64_t(v3oTimerGetMonotonic()));
}

// The game's answers to its lower libraries: without the stores, the quiet
// ones (nothing saved, no server time, particles on).
TEST(GameStoreQueriesTest, WithoutTheStoresEachAnswerIsTheQuietOne)
{
    ASSERT_EQ(Lumora::GameSave::self, nullptr);
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    ASSERT_EQ(Lumora::ItemData::self, nullptr);
    Lumora::GameStoreQueries game;
    Lumora::QuietStoreQueries quiet;
    EXPECT_EQ(game.SavedInt("Sound"), quiet.SavedInt("Sound"));
    // Both calls are handed the same variable, so the 5 still in it shows that neither wrote a
    // time it does not have.
    long seconds = 5;
    EXPECT_EQ(game.ServerTime(seconds), quiet.ServerTime(seconds));
    EXPECT_EQ(seconds, 5);
    EXPECT_EQ(game.IsParticleEffectOn(), quiet.IsParticleEffectOn());
    EXPECT_EQ(game.IsMainMenuTextureLoaded(), quiet.IsMainMenuTextureLoaded());
    // Has no game data to mark, and must simply return.
    game.SetMainMenuTextureLoaded();
    int percent = 9;
    EXPECT_FALSE(game.ComboTimeItemPercent(percent));
    EXPECT_EQ(percent, 9);
    // Without the tutorial manager no tutorial is due: its game counts as
    // played and no tutorial board is on.
    ASSERT_EQ(Lumora::TutorialManager::self, nullptr);
    EXPECT_TRUE(game.IsTutorialGameDone());
    EXPECT_EQ(game.TutorialMap(), 0);
}

// With the stores, the customer mode the server sent goes to the save, and
// the lines noted for the debug output are taken from the game's data, once;
// without them both are quiet.
TEST(GameStoreQueriesTest, CustomerModeAndOutputLinesReachTheStores)
{
    Lumora::GameStoreQueries game;
    ASSERT_EQ(Lumora::GameSave::self, nullptr);
    ASSERT_EQ(Lumora::GameData::self, nullptr);
    // Nothing holds the mode at this point, and it is not kept for the save object created later.
    game.SaveNextTimeCustomerMode(0);
    EXPECT_TRUE(game.TakeOutputLines().empty());

    // Holds the stores for the rest of the test and destroys them in reverse order on leaving.
    // Later tests assert that both pointers are null, so they must go even if this test ends
    // early.
    struct Stores
    {
        Stores()
        {
            Lumora::GameSave::Create();
            Lumora::GameData::Create();
        }
        ~Stores()
        {
            Lumora::GameData::Destroy();
            Lumora::GameSave::Destroy();
        }
    } stores;
    // The mode starts as shown, so 0 is the value that proves the call arrived; 1 then proves that
    // it can be switched back.
    for (int mode : {0, 1}) {
        game.SaveNextTimeCustomerMode(mode);
        EXPECT_EQ(Lumora::GameSave::self->IsCustomerModeShow(), mode != 0) << mode;
    }
    // Name and value are joined by one space into a single line, and taking the lines empties the
    // list.
    Lumora::GameData::self->AddOutputFileInfo("m_bCustomerModeShow", "1");
    EXPECT_EQ(game.TakeOutputLines(), std::vector<std::string>{"m_bCustomerModeShow 1"});
    EXPECT_TRUE(game.TakeOutputLines().empty()) << "taken once";
}

// So are its moves through the game: before the game exists, or after it is
// gone, each does nothing.
TEST(GameShellNavigationTest, WithoutTheGameEachMoveDoesNothing)
{
    ASSERT_EQ(Lumora::Game::self, nullptr);
    Lumora::GameShellNavigation game;
    EXPECT_FALSE(game.IsGameRunning());
    EXPECT_EQ(game.GameVersion(), "");
    game.EnterScreen(Lumora::ShellNavigation::SCREEN_NEARBY);
    game.EnterShop(1, nullptr);
    game.EnterHelp(nullptr, false);
    game.EnterInformation("me");
    game.EnterAchievementDetail(4);
    game.EnterAchieveRank(nullptr);
    game.EnterOptions(nullptr);
    game.EnterItemSelect(nullptr);
    game.RestartNetwork();
    EXPECT_FALSE(Lumora::GameShellQueries().IsPauseMenuShown()) << "no game, no pause menu";
}

// The board's art and sounds reach the sprite library and the sound manager
// of a running game, and nothing is left pointing at them once it is gone.
TEST_F(GameListenerTest, BoardArtAndSoundsAreInstalledWhileTheGameRuns)
{
    // The test installs nothing itself, so the art found here was put there by the game's start.
    // The cast also checks that it is the board's own kind.
    EXPECT_NE(dynamic_cast<Lumora::PairlinkSpriteArt*>(Lumora::PairlinkArtRegistry::Installed()), nullptr);

    Vezaz::Entity* player = MakeSoundEntity();
    auto watcher = std::make_unique<GameTest::Watcher>();
    // The entity takes over the component on the next line; this reference stays good until the
    // entity is destroyed, so the events are compared before the game is taken down.
    GameTest::Watcher& heard = *watcher;
    player->AddComponent(std::move(watcher));
    Lumora::PairlinkSound::Get().Play(player, 14, false);
    Lumora::PairlinkSound::Get().Stop(player, 14);
    // The whole list is compared, so an extra event or a stop ahead of the play would fail as
    // well.
    EXPECT_EQ(heard.events,
              (std::vector<std::pair<int, int>>{{Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_PLAY_SFX},
                                                {Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_STOP_SFX}}));

    // Taken down inside the test, because the registry must be looked at afterwards. TearDown()
    // makes the same three calls again, so each of them has to bear being called with nothing left
    // to destroy.
    Vezaz::Singleton<Vezaz::App>::Destroy();
    Lumora::Game::Destroy();
    Lumora::Game::DestroyManagers();
    EXPECT_EQ(Lumora::PairlinkArtRegistry::Installed(), nullptr);
}

// Before the game socket service is made or after it is gone the device
// is on no Wi-Fi network.
TEST(GameDeviceQueriesWithoutTheSocketService, NoWifi)
{
    GameSocketService::DestroyInstance(); // one an earlier game left
    // GetExisting() looks without creating, so the check does not bring about the very service it
    // is asking for.
    ASSERT_EQ(GameSocketService::GetExisting(), nullptr);
    EXPECT_FALSE(Lumora::GameDeviceQueries().IsOnWifi());
    EXPECT_EQ(GameSocketService::GetExisting(), nullptr) << "none is made for the question";
}

// The board's sounds before the sound manager is made or after it is gone
// (start-up, shutdown) are not played, and nothing is asked of it.
TEST(GameBoardSoundsWithoutTheSoundManager, PlayAndStopAskNothing)
{
    ASSERT_EQ(Lumora::SoundManager::self, nullptr);
    // Lives on the stack and is not handed to an entity manager, since no game is running to
    // provide one.
    Vezaz::Entity player(1, "player", "");
    player.AddComponent(std::make_unique<Lumora::LumoraAudioComponent>());
    Lumora::GameBoardSounds sounds;
    // The ledger's counts are shared by the whole process, so sound events from earlier tests
    // would be counted here; the reset at the end does the same service for the tests that follow.
    Vezaz::EventLedger::Reset();
    // The same sound number is posted as a play and a stop event when a game is running, so the
    // silence here comes from the absent sound manager.
    sounds.Play(&player, 14, false);
    sounds.Stop(&player, 14);
    EXPECT_EQ(Lumora::SoundManager::self, nullptr);
    // No sound event reaches the player's audio either.
    for (const int type : {Lumora::EVENT_AUDIO_PLAY_SFX, Lumora::EVENT_AUDIO_STOP_SFX})
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, type).posted, 0u) << "audio event " << type;
    Vezaz::EventLedger::Reset();
}

} // namespace
