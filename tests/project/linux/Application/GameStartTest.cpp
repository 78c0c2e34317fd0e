/*
 * Starts the real game through the frame driver's init, update, render, pause, resume and done
 * calls and checks what its singletons hold after each. The fixture sets the hooks before a test
 * calls v3oFrameWorkInit; the driver then reads its time from a counter that RunFrames and the
 * driver's own sleeps push forward. The singletons are to be gone after v3oFrameWorkDone, while
 * the Documents folder of the test user carries state from one start to the next. SetUp empties
 * that folder, so only a restart within one test finds earlier saves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "App.h"
#include "Entity.h"
#include "EntityManager.h"
#include "FrameworkHooks.h"
#include "Game.h"
#include "GameData.h"
#include "GameSave.h"
#include "HeadlessGL.h"
#include "LinuxPaths.h"
#include "NPAudio.h"
#include "PlayerData.h"
#include "RandomGenerator.h"
#include "RecordManager.h"
#include "ScreenShotUtil.h"
#include "ScopedPlayOffline.h"
#include "SdkRunLoop.h"
#include "SoundManager.h"
#include "StoreProductsRequest.h"
#include "TempDir.h"
#include "v3oFrameWork.h"
#include "v3oFrameWorkHooks.h"

namespace {

// The frame driver running the real game listener over the build's bundle
// with the framework's hooks and the audio library (null output), but no
// window or renderer, on a fake clock. The login screen takes the road
// without a server.
struct GameStartTest : testing::Test
{
    void SetUp() override
    {
        // A save left by an earlier test would change this start: the last test here leaves p1 as
        // the last login and the music off.
        std::filesystem::remove_all(TestUserDir() + "/Documents");
        v3oFrameWorkResetHooks();
        v3oFrameWorkGetHooks().audioInit = [] { NPAudio::Init(); };
        v3oFrameWorkGetHooks().audioShutDown = [] { NPAudio::ShutDown(); };
        FrameworkHooks::Install();
        // Clock and sleep are set after Install, so these two have the last word. Both hold the
        // fixture's address and must be reset before it is destroyed.
        v3oFrameWorkGetHooks().clock = [this] { return now; };
        // A sleep returns at once and only moves the time: 20 ms asked for at 1000 leaves 1020.
        v3oFrameWorkGetHooks().sleepMs = [this](int ms) { now += static_cast<uint64_t>(ms); };
    }
    void TearDown() override
    {
        // The game shuts down while its hooks are still in place. The store test has already
        // called this itself, so a second call must do no harm.
        v3oFrameWorkDone();
        FrameworkHooks::Uninstall();
        v3oFrameWorkResetHooks();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The time moves before the update, so each update sees at least 33 ms gone; three
            // frames from 1000 reach 1099 or later.
            now += 33;
            v3oFrameWorkUpdate();
            v3oFrameWorkRender();
        }
    }
    static bool HasLiveEntity(const std::string& name)
    {
        // A dead entity can still be listed, so a name counts only while its entity lives.
        for (const auto& entry : Vezaz::EntityManager::self->GetEntities())
            if (!entry.second->IsDead() && entry.second->name == name)
                return true;
        return false;
    }
    ScopedPlayOffline offline;
    uint64_t now = 1000;
};

TEST_F(GameStartTest, DriverRunsTheGameAsTheListener)
{
    v3oFrameWorkInit(960, 640);
    ASSERT_NE(Lumora::Game::self, nullptr);
    ASSERT_NE(Lumora::GameSave::self, nullptr);
    EXPECT_EQ(Vezaz::App::self->GetListener(), Lumora::Game::self);
    EXPECT_EQ(Lumora::Game::self->GetShortVersion(), "1.0.0");
}

// The game's recorder is the one the driver and the random source talk to:
// it keeps the screen, the frame number and the seeds, and never records.
TEST_F(GameStartTest, TheGameRecorderKeepsWhatTheDriverHandsItAndStaysOff)
{
    Lumora::RecordManager& recorder = Lumora::RecordManager::Instance();
    // Asked before v3oFrameWorkInit: the random source must know the recorder once SetUp is done.
    EXPECT_EQ(Lumora::RandomGenerator::GetSeedRecorder(), &recorder);
    v3oFrameWorkInit(960, 640);
    EXPECT_EQ(recorder.GetScreenWidth(), 960);
    EXPECT_EQ(recorder.GetScreenHeight(), 640);
    RunFrames(3);
    EXPECT_EQ(recorder.GetFrame(), 3u);
    EXPECT_EQ(recorder.GetMode(), Lumora::RecordManager::MODE_OFF);
    EXPECT_EQ(recorder.PopFrameTime(), 0u) << "no frame time is recorded";
    // A game's reseed goes to the recorder.
    Lumora::RandomGenerator::Init();
    // Reading takes the seed out, so the order of these two checks matters: the first gets the
    // seed, the second 0.
    EXPECT_NE(recorder.GetRandSeed(), 0u);
    EXPECT_EQ(recorder.GetRandSeed(), 0u);
}

TEST_F(GameStartTest, PreloadingLeadsFromTheLoginToTheSplash)
{
    // The screenshot reads the frame back, so a context is current.
    HeadlessGL gl(64, 64);
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    v3oFrameWorkInit(960, 640);
    EXPECT_TRUE(HasLiveEntity("Login"));
    Lumora::ScreenShotUtil* shot = Lumora::ScreenShotUtil::GetIns();
    int frames = 0;
    // The limit of 60 frames, about two seconds of the fake clock, ends the loop if the splash
    // never comes; the checks below then fail.
    while (frames < 60 && !HasLiveEntity("Splash")) {
        shot->RegisterShot(NPRect(0, 0, 16, 8), 8, 4);
        RunFrames(1);
        ++frames;
        EXPECT_FALSE(shot->IsPending()) << "every drawn frame is offered to the screenshot, frame " << frames;
    }
    EXPECT_TRUE(HasLiveEntity("Splash"));
    EXPECT_FALSE(HasLiveEntity("Login"));
    EXPECT_TRUE(Lumora::GameData::self->IsPreloadingEnd());
    EXPECT_TRUE(Lumora::SoundManager::self->IsPreloadingEnd()) << "the effects were registered on the way";
    EXPECT_GT(shot->GetLastScrnData().GetLength(), 0) << "the last frame's shot is kept as a JPEG";
}

// The store the started game asks sells every diamond product the bundle's
// local game server lists, each with a price the shop can show; the
// catalogue goes with the game.
TEST_F(GameStartTest, TheStartedGamesStorePricesEveryProductTheLocalServerSells)
{
    std::ifstream serverFile(LinuxPaths::Join(LinuxPaths::BundleDir(), "Settings/local-server.json"));
    // With exceptions off, a missing or malformed file gives a discarded value, which the next
    // check catches before value() could throw on it.
    const nlohmann::json serverSettings = nlohmann::json::parse(serverFile, nullptr, false);
    ASSERT_TRUE(serverSettings.is_object());
    std::set<std::string> sold;
    for (const nlohmann::json& product : serverSettings.value("storeProducts", nlohmann::json::array()))
        sold.insert(product.value("id", ""));
    ASSERT_FALSE(sold.empty());

    // Declared before the request, which holds its address, so it outlives the request.
    struct Answer : StoreProductsRequestDelegate
    {
        void ProductsRequestDidReceiveResponse(StoreProductsRequest&, const StoreProductsResponse& got) override
        {
            response = got;
            ++count;
        }
        StoreProductsResponse response;
        int count = 0;
    } answer;
    v3oFrameWorkInit(960, 640);
    StoreProductsRequest request(sold, &answer);
    request.Start();
    // One pass of the run loop must bring the answer, and exactly once.
    SdkRunLoop::Main().RunDue();
    ASSERT_EQ(answer.count, 1);
    // The message is built only on failure, when the list has a first element to index.
    EXPECT_TRUE(answer.response.invalidIdentifiers.empty()) << answer.response.invalidIdentifiers[0];
    ASSERT_EQ(answer.response.products.size(), sold.size());
    for (const StoreProduct& product : answer.response.products) {
        SCOPED_TRACE(product.identifier);
        EXPECT_GT(product.price, 0.0);
        EXPECT_FALSE(product.priceLocale.empty());
    }

    v3oFrameWorkDone();
    EXPECT_EQ(StoreCatalogue::Default().Find(*sold.begin()), nullptr);
}

TEST_F(GameStartTest, PauseSavesAndNestsResumeBalances)
{
    v3oFrameWorkInit(960, 640);
    // The ID comes before LoadFile because the save's path is made from it: p1 gives p1.dat.
    Lumora::PlayerData::self->SetPlayerID("p1");
    Lumora::GameSave::self->LoadFile(false);
    Lumora::GameSave::self->SetInt("A", 1);
    v3oFrameWorkPause();
    // file_size throws when the file is missing, so a pause that saved nothing fails here too.
    EXPECT_EQ(std::filesystem::file_size(Lumora::GameSave::self->GetPlayerPath()),
              static_cast<uintmax_t>(Lumora::GameSave::RECORD_SIZE));
    EXPECT_EQ(Lumora::Game::self->GetPauseLevel(), 1);
    EXPECT_EQ(Lumora::SoundManager::self->GetPauseDepth(), 1u);
    EXPECT_TRUE(Lumora::SoundManager::self->IsResumeSFXStop()) << "leaving the foreground stops the effects";
    v3oFrameWorkResume();
    EXPECT_EQ(Lumora::Game::self->GetPauseLevel(), 0);
    EXPECT_EQ(Lumora::SoundManager::self->GetPauseDepth(), 0u);
}

TEST_F(GameStartTest, SecondStartOverOneUserFolderStartsWithMusicOff)
{
    v3oFrameWorkInit(960, 640);
    EXPECT_TRUE(Lumora::SoundManager::self->IsSoundBGMOn());
    Lumora::PlayerData::self->SetPlayerID("p1");
    Lumora::GameSave::self->LoadFile(false);
    EXPECT_EQ(Lumora::GameSave::self->GetPlayerPath(), TestUserDir() + "/Documents/Log/p1.dat");
    Lumora::GameSave::self->SaveNextTimeCustomerMode(0);
    // Nothing here saves by name; the frames and the shutdown below must get the value to disk.
    Lumora::GameSave::self->SetInt("Sound", 0);
    RunFrames(3);
    v3oFrameWorkDone();
    EXPECT_EQ(Lumora::Game::self, nullptr);
    EXPECT_EQ(Lumora::GameSave::self, nullptr);
    EXPECT_EQ(std::filesystem::file_size(TestUserDir() + "/Documents/LastLoginInfo.dat"), 36u);

    // No player is set and no file loaded this time, so p1 and its settings can come only from the
    // folder.
    v3oFrameWorkInit(960, 640);
    EXPECT_EQ(Lumora::GameSave::self->GetLastLoginID(), "p1");
    EXPECT_FALSE(Lumora::GameSave::self->IsCustomerModeShow());
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Lumora::GameSave::self->GetInt("Sound", -1), 0);
    EXPECT_FALSE(Lumora::SoundManager::self->IsSoundBGMOn());
}

} // namespace
