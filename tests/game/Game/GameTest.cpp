#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Box2dManager.h"
#include "EncryptFile.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameFixture.h"
#include "FrameworkFixture.h"
#include "IAManager.h"
#include "LinuxPaths.h"
#include "LumoraAudioComponent.h"
#include "LumoraVisualComponent.h"
#include "NP2DSTextureCache.h"
#include "NPGUIDesktop.h"
#include "NPGUIPanel.h"
#include "NPOwned.h"
#include "NPSocketManager.h"
#include "PairlinkConfig.h"
#include "ParticleManager.h"
#include "PairlinkSound.h"
#include "PairlinkSpriteArt.h"
#include "NoticeManager.h"
#include "PanelCenter.h"
#include "PanelData.h"
#include "RateManager.h"
#include "PlayerData.h"
#include "SoundManager.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "UserImageMgr.h"
#include "v3oFile.h"

namespace {

using GameTest::GameFixture;

class GameListenerTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        Lumora::PairlinkConfig::self->SetOffline(true);
    }
    void TearDown() override
    {
        NPGUIDesktop::ShutDown();
        GameFixture::TearDown();
    }

    // An active entity that can play sounds.
    static Vezaz::Entity* MakeSoundEntity()
    {
        auto entity = std::make_unique<Vezaz::Entity>(Entities().GenerateEntityID(), "player", "");
        entity->AddComponent(std::make_unique<Lumora::LumoraAudioComponent>());
        entity->Finalize();
        return Entities().AddEntity(std::move(entity));
    }
    static bool MusicPlays() { return !NPAudioManager::sInstance->GetBGMManager()->GetPlayingBGMId().empty(); }
};

// A sprite visual that counts the visual manager's updates of it.
class CountingVisual : public Lumora::LumoraVisualComponent
{
public:
    static inline const Vezaz::RTTI sRTTI{"CountingVisual", &Lumora::LumoraVisualComponent::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<CountingVisual>(); }
    void OnUpdate(float dt) override
    {
        ++updates;
        LumoraVisualComponent::OnUpdate(dt);
    }
    int updates = 0;
};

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
    Lumora::SoundManager::self->LoadGameSoundFiles();
    EXPECT_EQ(Lumora::SoundManager::self->GetNextPreloadIndex(), Lumora::SoundManager::LAST_GAME_SOUND + 1)
        << "effects play in mode 0, which loads the game's sounds in one go";
    EXPECT_EQ(Alive(Lumora::LumoraLoader::LOGIN_ENTITY).size(), 1u) << "initialisation enters the login";
    EXPECT_FALSE(TheGame().GetVersion().empty()) << "the bundle's version file is read";

    // The shared panels read the game's own stores.
    Lumora::PanelData& services = Lumora::PanelData::Get();
    EXPECT_EQ(&services.GetRollingNoticeList(), &Lumora::NoticeManager::self->GetRollingNoticeList());
    EXPECT_EQ(services.GetDisplayTotalHeartNumber(), Lumora::PlayerData::self->GetDisplayTotalHeartNumber());
    EXPECT_EQ(services.GetDisplayItemCoinNumber(), Lumora::PlayerData::self->GetDisplayItemCoinNumber());
    EXPECT_EQ(services.FindPanel(Lumora::PT_SPLASH), Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false));
    const int16_t rewards[Lumora::GameData::LOGIN_REWARD_DAYS] = {10, 20, 30, 40, 50, 60, 70};
    Lumora::GameData::self->SetLoginReward(rewards);
    uint16_t amount = 0;
    EXPECT_TRUE(services.GetLoginRewardByIndex(2, amount));
    EXPECT_EQ(amount, 30);
    EXPECT_FALSE(services.GetLoginRewardByIndex(Lumora::GameData::LOGIN_REWARD_DAYS, amount));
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
        std::ofstream(upgrade + "Config/version.ocry", std::ios::binary)
            << Lumora::EncodeEncryptedFile(std::string(c.line) + "\nignored\n");
        v3oFileReloadUpdateList();
        TheGame().LoadVersion();
        EXPECT_EQ(TheGame().GetShortVersion(), c.shortVersion) << c.line;
    }
    std::ofstream(upgrade + "Config/version.ocry", std::ios::binary) << "damaged";
    v3oFileReloadUpdateList();
    TheGame().LoadVersion();
    EXPECT_EQ(TheGame().GetShortVersion(), "7.8") << "a damaged file changes nothing";
    std::filesystem::remove_all(TestUserDir() + "/Library");
    v3oFileReloadUpdateList();
}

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
    EXPECT_TRUE(Lumora::SoundManager::self->IsResumeSFXStop()) << "the outer pause stopped the effects";
}

TEST_F(GameListenerTest, ResumeUnderThePauseMenuLeavesTheMusicToTheMenu)
{
    Lumora::SoundManager::self->PlayBGM(MakeSoundEntity(), 0);
    ASSERT_TRUE(MusicPlays());
    TheGame().Pause(true);
    EXPECT_FALSE(MusicPlays());
    TheGame().SetGamePauseMenu(true);
    TheGame().Resume();
    EXPECT_FALSE(MusicPlays()) << "the pause menu restarts the music when it closes";

    TheGame().SetGamePauseMenu(false);
    TheGame().Pause(true);
    TheGame().Resume();
    EXPECT_TRUE(MusicPlays()) << "without the menu the saved music plays again";
}

TEST_F(GameListenerTest, TexturePhasesKeepTheGameDataFlagAndRunOneSlotAFrameWhilePaused)
{
    // Slots are registered and deleted without drawing: no GL is needed.
    struct TextureCache
    {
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
    for (size_t left = 3;; --left) {
        Vezaz::App::self->Update(0.03f);
        EXPECT_EQ(textures.GetDeleteQueue().size(), left);
        if (left == 0)
            break;
    }

    Lumora::GameData::self->Reset();
    textures.EnterMainMenu();
    EXPECT_EQ(textures.GetDeleteQueue().size(), 3u) << "a reset game data queues them again";
}

class Fired
{
public:
    void Fire() { ++count; }
    int count = 0;
};

TEST_F(GameListenerTest, WhilePausedTimersAndStoresRunButNotTheWorld)
{
    Entities().AddComponentPrototype(std::make_unique<CountingVisual>());
    FrameworkTest::AddTemplates(FrameworkTest::TemplateXml(
        {{"Counted", {"<ClassName>CountingVisual</ClassName><Layer>0</Layer>"}}}, "Counted"));
    Vezaz::Entity* counted = Entities().CreateEntity("Counted", "Counted");
    ASSERT_NE(counted, nullptr);
    const auto* visual =
        dynamic_cast<const CountingVisual*>(counted->GetComponent(Lumora::LumoraVisualComponent::FAMILY));
    ASSERT_NE(visual, nullptr);
    Fired fired;
    Lumora::TimerManager::self->ScheduleNewTimer(0.0f, &fired, &Fired::Fire);
    TheGame().Pause(true);
    Loader().EnterSplash();
    // A friend whose heart switch is on counts his cool-down down.
    Lumora::FriendListData::FriendInfo* heartFriend = Lumora::FriendListData::self->AddFriendIntoList("F1");
    heartFriend->heartCoolDown = 1.0f;
    for (int i = 0; i < 3; ++i)
        Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(fired.count, 1);
    EXPECT_NEAR(heartFriend->heartCoolDown, 0.91f, 1e-4f) << "the data stores run while paused";
    EXPECT_EQ(visual->updates, 0);
    EXPECT_EQ(Loader().GetPendingScreen(), Lumora::LumoraLoader::LT_Splash) << "the loader waits";

    TheGame().Resume();
    Vezaz::App::self->Update(0.03f);
    EXPECT_EQ(visual->updates, 1);
    EXPECT_EQ(Alive(Lumora::LumoraLoader::SPLASH).size(), 1u);
}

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
    NPSocketManager::SetLoginServiceUpdate(nullptr);
}

TEST_F(GameListenerTest, FrameRateAndClockFollowTheFrames)
{
    for (int i = 0; i < 31; ++i) {
        Vezaz::App::self->Update(1.0f / 30.0f);
        Vezaz::App::self->Display();
    }
    EXPECT_NEAR(TheGame().GetFrameRate(), 29.0f, 1.0f);
    EXPECT_NEAR(static_cast<double>(TheGame().GetClock()), 31 * 33.0, 1.0);
    EXPECT_EQ(TheGame().GetFrameCount(), 31);
}

TEST_F(GameListenerTest, TouchReachesEntitiesOnlyThroughThePassThroughPanel)
{
    struct Case
    {
        const char* focusName; // null: no focus
        bool reachesEntities;
    };
    const Case cases[] = {{"StartButton", false}, {Lumora::Game::PASS_THROUGH_PANEL, true}, {nullptr, true}};
    NPGUIDesktop::Init();
    NPOwned<NPGUIPanel> panel = NPMakeOwned<NPGUIPanel>();
    unsigned int id = 1;
    for (const Case& c : cases) {
        if (c.focusName != nullptr)
            panel->m_strControl = c.focusName;
        NPGUIDesktop::sInstance->SetFocusCtrl(c.focusName != nullptr ? panel.get() : nullptr);
        const size_t before = Vezaz::IAManager::self->GetTouches().size();
        Vezaz::App::self->ProcessInput(Vezaz::App::INPUT_DOWN, id++, 10, 20, 0, 0);
        EXPECT_EQ(Vezaz::IAManager::self->GetTouches().size() > before, c.reachesEntities)
            << (c.focusName != nullptr ? c.focusName : "no focus");
    }
    NPGUIDesktop::sInstance->SetFocusCtrl(nullptr);
}

// The option page's particle setting reaches the screen particles of a
// running game.
TEST_F(GameListenerTest, ParticleSettingSwitchesScreenParticles)
{
    // No template is loaded (this game has no GL context): a play that gets
    // past the switch fails for want of one, a switched-off play does not
    // even look.
    Lumora::ParticleManager& particles = *Lumora::ParticleManager::self;
    const Lumora::ParticleManager::ParticleType combo = 6;
    ASSERT_EQ(particles.GetTemplate(combo), nullptr);
    Lumora::GameData::self->SetParticleEffect(false);
    EXPECT_TRUE(particles.PlayScreenParticle(combo, 10, 20, true)) << "switched off is no failure";
    EXPECT_EQ(particles.GetLastError(), "");
    EXPECT_TRUE(particles.GetLayer(true).empty()) << "nothing plays while the setting is off";
    Lumora::GameData::self->SetParticleEffect(true);
    EXPECT_FALSE(particles.PlayScreenParticle(combo, 10, 20, true)) << "switched on, the type is looked for";
    EXPECT_EQ(particles.GetLastError(), "Particle [6] not loaded yet!");
}

// The board's art and sounds reach the sprite library and the sound manager
// of a running game, and nothing is left pointing at them once it is gone.
TEST_F(GameListenerTest, BoardArtAndSoundsAreInstalledWhileTheGameRuns)
{
    EXPECT_NE(dynamic_cast<Lumora::PairlinkSpriteArt*>(Lumora::PairlinkArtRegistry::Installed()), nullptr);

    Vezaz::Entity* player = MakeSoundEntity();
    auto watcher = std::make_unique<GameTest::Watcher>();
    GameTest::Watcher& heard = *watcher;
    player->AddComponent(std::move(watcher));
    Lumora::PairlinkSound::Get().Play(player, 14, false);
    Lumora::PairlinkSound::Get().Stop(player, 14);
    EXPECT_EQ(heard.events,
              (std::vector<std::pair<int, int>>{{Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_PLAY_SFX},
                                                {Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_AUDIO_STOP_SFX}}));

    Vezaz::Singleton<Vezaz::App>::Destroy();
    Lumora::Game::Destroy();
    Lumora::Game::DestroyManagers();
    EXPECT_EQ(Lumora::PairlinkArtRegistry::Installed(), nullptr);
}

} // namespace
