#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the frame driver calls in the subsystems above it and beside it. Each
// hook is filled by the subsystem that owns the call; an empty hook is
// skipped (a query answers false or 0), so the driver runs with any subset
// of the program present. The comment on each hook names the call it stands
// for.
struct v3oFrameWorkHooks
{
    // --- init, in the order the driver calls them -----------------------
    std::function<void()> createCmdLineManager;                // Singleton<CmdLineManager>::Create
    std::function<void()> createGameSave;                      // Singleton<GameSave>::Create
    std::function<bool()> recordIsLoaded;                      // RecordManager: a recording is loaded
    std::function<void(uint16_t, uint16_t)> recordStoreScreen; // RecordManager screen size
    std::function<void()> randomInit;                          // RandomGenerator::Init
    std::function<void(const char*)> loadConfig;               // NPConfig::LoadConfig
    std::function<void(uint16_t)> setGlobalCoef;               // NPConfig::mGlobalCoef = value
    std::function<void(float, float)> setGUIDesktop;           // NPConfig::mGUIDesktop = (w, h)
    // Engine libraries, started in this order and shut down in the order
    // GUI, text, sprites, renderer, audio, input.
    std::function<void()> renderInit, renderShutDown;  // NPRender::Init / ShutDown
    std::function<void()> spriteInit, spriteShutDown;  // NP2DSLib::Init / ShutDown
    std::function<void()> fontInit, fontShutDown;      // NPFTDraw::Init / ShutDown
    std::function<void()> audioInit, audioShutDown;    // NPAudio::Init / ShutDown
    std::function<void()> guiInit, guiShutDown;        // NPGUILib::Init / ShutDown
    std::function<void()> inputInit, inputShutDown;    // NPInput::Init / ShutDown
    std::function<void(int, int)> renderSetResolution; // NPRender::SetResolutionW/H
    // Creates the Game and App singletons and runs App::Initialize with the
    // game as listener and a physics step of 0.
    std::function<void()> createGameAndApp;
    std::function<void(int, int)> initScreen; // Lumora::InitScreen
    std::function<void()> initPlatform;       // KestrelPlatformUtil::GetIns()->InitPlatform

    // --- start ------------------------------------------------------------
    std::function<void()> resumeSoundManager; // SoundManager::Resume when it exists
    // TimeWraper::GetYearTimeString; without it the driver formats the local
    // date and time itself.
    std::function<std::string(const char*)> timeText;

    // --- update -------------------------------------------------------------
    std::function<bool()> recordIsRecording;             // RecordManager mode 2
    std::function<bool()> recordIsReplaying;             // RecordManager mode 1
    std::function<void(uint32_t)> recordAppendFrameTime; // recorded frame times, ms
    std::function<uint32_t()> recordPopFrameTime;        // front of the list, 0 when empty
    std::function<void(uint32_t, bool)> recordUpdate;    // RecordManager::Update
    std::function<void(float)> appUpdate;                // App::Update, seconds

    // --- render -------------------------------------------------------------
    std::function<void()> renderClear;   // NPRender::Clear, colour to black
    std::function<void()> appDisplay;    // App::Display
    std::function<void()> renderBatch;   // NP2DSRenderStep::RenderImmediate
    std::function<void()> tryScreenShot; // ScreenShotUtil::TryShotScreen2Jpg
    // The active post-processing pass (gPostProcessIndex 0 or 1): its first
    // hook before App::Display; after the batcher's flush its second hook,
    // its mesh's Update(0) and its third hook. Both do nothing while no pass
    // is active.
    std::function<void()> postProcessBegin;
    std::function<void()> postProcessEnd;

    // --- touch --------------------------------------------------------------
    // App::ProcessInput (phase, id, x, y, 0, 0).
    std::function<void(uint16_t, uint32_t, int16_t, int16_t)> appProcessInput;

    // --- pause, resume, done -------------------------------------------------
    std::function<void()> saveGame; // GameSave::SaveFile(false)
    // EntityManager::OnEvent with an application event: category 10, this
    // type, both flags set and this data (47 resumed and 48 paused with no
    // data; 49 location found and 50 location failed with a pointer to an
    // int that stays valid).
    std::function<void(int, void*)> sendAppEvent;
    std::function<void()> gamePause;        // Game::Pause(true)
    std::function<void()> gameResume;       // Game::Resume
    std::function<void()> audioRelease;     // NPAudioManager::ReleaseAudioResource
    std::function<void()> audioAcquire;     // NPAudioManager::AcquireAudioResource
    std::function<bool()> isLoggedIn;       // PlayerData logged-in flag
    std::function<void()> requestHeartBeat; // LoginNM::RequestHeartBeat
    std::function<void()> killWaitProcess;  // KestrelPlatformUtil::KillWaitProcess
    // The usage reports' side of the application's life cycle (the platform
    // bridge): what the report SDKs hold in memory reaches their stores when
    // the game pauses or ends, and they take up again when it resumes.
    std::function<void()> reportsPause;  // LumoraPlatform::LumoraAppEnterBackground
    std::function<void()> reportsResume; // LumoraPlatform::LumoraAppEnterForeground
    std::function<void()> reportsEnd;    // LumoraPlatform::LumoraAppWillTerminate
    std::function<void()> destroyApp;       // delete the App singleton
    std::function<void()> destroyGame;      // delete the Game singleton
    // NPRenderPostProcessing::DeleteAll, after the engine libraries stopped.
    std::function<void()> postProcessDeleteAll;

    // --- system services ----------------------------------------------------
    // LogReporter::SaveCrashLog, called at init when the previous run died
    // of a fatal signal (the argument is that run's "[SIGNAL = ...]" text).
    std::function<void(const std::string&)> saveCrashLog;
    // Memory and performance level copied into the record manager (bytes).
    std::function<void(uint8_t, uint8_t)> recordStoreLevels;

    // --- clock --------------------------------------------------------------
    // Monotonic milliseconds and a wait; tests put a fake clock here.
    std::function<uint64_t()> clock;
    std::function<void(int)> sleepMs;
};

// The driver's hooks. Fill them before v3oFrameWorkInit; ResetHooks empties
// every hook (tests, and a process that tears its game down).
v3oFrameWorkHooks& v3oFrameWorkGetHooks();
void v3oFrameWorkResetHooks();
