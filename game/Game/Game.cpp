/*
 * Builds the game's managers, drives them through each frame and tears them down again.
 * ManagerOrder is the one table for both directions: OnCreateManagers walks it forwards and
 * DestroyManagers backwards. OnInitialize loads data into the managers and enters the login, so it
 * belongs after their creation. In a frame the hooks share out the work of input, network, timers,
 * physics, display and interface, and part of it stands still while the game is paused. Touches go
 * to the interface first and reach the touch manager only when the interface does not keep them.
 */
#include "Game.h"

#include <string>
#include <vector>

#include "NoticeManager.h"
#include "LogReporter.h"
#include "LBSFriendListData.h"
#include "FriendListData.h"
#include "FocusListData.h"
#include "ConfigCenter.h"
#include "CmdLineManager.h"
#include "AchieveManager.h"
#include "App.h"
#include "BGVisual.h"
#include "Box2dManager.h"
#include "ComboEffectManager.h"
#include "Debug.h"
#include "System.h"
#include "EncryptFileStream.h"
#include "EntityManager.h"
#include "FsmManager.h"
#include "GameAIComponent.h"
#include "GameData.h"
#include "GamePorts.h"
#include "GameResSet.h"
#include "GameRoadComponent.h"
#include "GameSave.h"
#include "GameSocketService.h"
#include "InformationManager.h"
#include "LoginRoad.h"
#include "LoginUIComp.h"
#include "LumoraAudioComponent.h"
#include "LumoraLoader.h"
#include "LumoraVisualComponent.h"
#include "LoginNM.h"
#include "LumoraVisualManager.h"
#include "NPAudioManager.h"
#include "NPBGMManagerNew.h"
#include "NPGUIDesktop.h"
#include "NPGUITouchProc.h"
#include "NPSFXManagerNew.h"
#include "NPSocketManager.h"
#include "NPTouchManager.h"
#include "ItemSelectUI.h"
#include "ItemShow.h"
#include "PairlinkAI.h"
#include "PairlinkQuick.h"
#include "PairlinkEUI.h"
#include "PairlinkForegroundVisual.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkStarVisual.h"
#include "PairlinkUI.h"
#include "PairlinkVisual.h"
#include "AboutUI.h"
#include "AchieveRankUI.h"
#include "InformationUI.h"
#include "LBSUI.h"
#include "BoardUI.h"
#include "FriendInvitationUI.h"
#include "FlowUI.h"
#include "GMUI.h"
#include "MailHeartUI.h"
#include "OptionUI.h"
#include "QAUI.h"
#include "ShopUI.h"
#include "TutorialUI.h"
#include "MessageBoxUI.h"
#include "GamePages.h"
#include "SplashUI.h"
#include "PanelCenter.h"
#include "PairlinkConfig.h"
#include "PairlinkEndLessMode.h"
#include "PairlinkMap.h"
#include "ParticleManager.h"
#include "ActivityListData.h"
#include "PlayerData.h"
#include "ItemData.h"
#include "TutorialManager.h"
#include "RateManager.h"
#include "RUSocketService.h"
#include "ResourceUpdateService.h"
#include "CIapControl.h"
#include "IAPProductData.h"
#include "MyStoreObserver.h"
#include "ServerListDB.h"
#include "SoundManager.h"
#include "StringHelper.h"
#include "TextureManager.h"
#include "TimerManager.h"
#include "UserImageMgr.h"
#include "World.h"

namespace Lumora {

namespace {

constexpr const char* kResourceSet = "Res_1";
constexpr const char* kUserImageFolder = "UserImages";
constexpr int kSFXPlayMode = 0;
constexpr int kShortVersionParts = 3;
constexpr float kFrameRatePeriod = 1.0f; // seconds

// Turns each manager's Destroy into a plain function whose address the table can hold.
template <class T>
void DestroySingleton()
{
    T::Destroy();
}

} // namespace

// The order is part of the contract: a step may use what the steps above it made, so a new manager
// goes below everything it needs. The table is built on the first call and shared by creation and
// destruction. A step that makes no object, such as LoadVersion, has null in place of a destroy
// function.
const std::vector<Game::ManagerStep>& Game::ManagerOrder()
{
    static const std::vector<ManagerStep> order = {
        {"ServerListDB", [](Game&) { ServerListDB::Create(); }, &DestroySingleton<ServerListDB>},
        {"World", [](Game&) { World::Create(); }, &DestroySingleton<World>},
        {"LumoraVisualManager", [](Game&) { LumoraVisualManager::Create(); }, &DestroySingleton<LumoraVisualManager>},
        {"ConfigCenter", [](Game&) { ConfigCenter::Create(); }, &DestroySingleton<ConfigCenter>},
        {"PlayerData", [](Game&) { PlayerData::Create(); }, &DestroySingleton<PlayerData>},
        {"PanelCenter",
         [](Game&) {
             PanelCenter::Create();
             // Takes the panel center by reference, so it can only run once Create has set the
             // instance.
             InstallGamePages(*PanelCenter::self);
         },
         &DestroySingleton<PanelCenter>},
        {"Box2dManager", [](Game&) { Vezaz::Box2dManager::Create(); }, &DestroySingleton<Vezaz::Box2dManager>},
        {"ComboEffectManager", [](Game&) { ComboEffectManager::Create(); }, &DestroySingleton<ComboEffectManager>},
        // The configuration names the board's actor and frame files, which
        // it registers through the sprite library's answer of the ports.
        {"PairlinkConfig",
         [](Game&) {
             PairlinkConfig::Create();
             PairlinkConfig::self->CreateGameConfig(PairlinkConfig::GAME_CONFIG_PATH);
         },
         &DestroySingleton<PairlinkConfig>},
        {"LoadVersion", [](Game& game) { game.LoadVersion(); }, nullptr},
        {"PairlinkMap", [](Game&) { PairlinkMap::Create(); }, &DestroySingleton<PairlinkMap>},
        {"GameResSet",
         [](Game&) {
             GameResSet::Create();
             GameResSet::self->SetResDirName(kResourceSet);
         },
         &DestroySingleton<GameResSet>},
        {"GameData", [](Game&) { GameData::Create(); }, &DestroySingleton<GameData>},
        {"ItemData", [](Game&) { ItemData::Create(); }, &DestroySingleton<ItemData>},
        {"FriendListData", [](Game&) { FriendListData::Create(); }, &DestroySingleton<FriendListData>},
        {"FocusListData", [](Game&) { FocusListData::Create(); }, &DestroySingleton<FocusListData>},
        {"LBSFriendListData", [](Game&) { LBSFriendListData::Create(); }, &DestroySingleton<LBSFriendListData>},
        {"IAPProductData", [](Game&) { IAPProductData::Create(); }, &DestroySingleton<IAPProductData>},
        {"ActivityListData", [](Game&) { ActivityListData::Create(); }, &DestroySingleton<ActivityListData>},
        {"TextureManager", [](Game&) { TextureManager::Create(); }, &DestroySingleton<TextureManager>},
        {"InformationManager", [](Game&) { InformationManager::Create(); }, &DestroySingleton<InformationManager>},
        {"LoginNM", [](Game&) { LoginNM::Create(); }, &DestroySingleton<LoginNM>},
        {"ParticleManager", [](Game&) { ParticleManager::Create(); }, &DestroySingleton<ParticleManager>},
        {"MessageBoxUI", [](Game&) { MessageBoxUI::InitMessageBox(); }, [] { MessageBoxUI::ReleaseMessageBox(); }},
        {"TimerManager", [](Game&) { TimerManager::Create(); }, &DestroySingleton<TimerManager>},
        {"UserImageMgr",
         [](Game&) {
             UserImageMgr::Create();
             // The folder is given straight after creation, so the steps below find the manager
             // already set up.
             UserImageMgr::self->Init(kUserImageFolder);
         },
         &DestroySingleton<UserImageMgr>},
        {"LogReporter", [](Game&) { LogReporter::Create(); }, &DestroySingleton<LogReporter>},
        // The save object itself was made by the frame driver.
        {"GameSave",
         [](Game&) {
             GameSave::Create();
             GameSave::self->Init();
         },
         &DestroySingleton<GameSave>},
        // The manager takes the player's switches from the save file, made
        // before it, when it is made.
        {"SoundManager",
         [](Game&) {
             SoundManager::Create();
             SoundManager::self->SetSFXPlayMode(kSFXPlayMode);
             SoundManager::self->PreloadLogoAudio();
         },
         &DestroySingleton<SoundManager>},
        {"TutorialManager", [](Game&) { TutorialManager::Create(); }, &DestroySingleton<TutorialManager>},
        {"AchieveManager", [](Game&) { AchieveManager::Create(); }, &DestroySingleton<AchieveManager>},
        {"NoticeManager", [](Game&) { NoticeManager::Create(); }, &DestroySingleton<NoticeManager>},
        {"RateManager", [](Game&) { RateManager::Create(); }, &DestroySingleton<RateManager>},
    };
    return order;
}

// Takes things down from the users to the used: first the road and the services, then the table in
// reverse, last the purchase objects. Moving a line here can leave an object calling into one that
// is already gone.
void Game::DestroyManagers()
{
    // The road links the managers below to the socket service and the
    // bridge, so it goes before them.
    LoginRoad::Destroy();
    // The update service answers the login page; a download still running
    // is stopped here.
    ResourceUpdateService::DestroyInstance();
    RUSocketService::DestroyInstance();
    const std::vector<ManagerStep>& order = ManagerOrder();
    // Backwards, so that a manager goes before the ones it was built on: RateManager is the first
    // to go and ServerListDB the last.
    for (auto step = order.rbegin(); step != order.rend(); ++step)
        if (step->destroy != nullptr)
            step->destroy();
    // The purchase control and the store it observes; the store keeps its
    // unfinished transactions on disk for the next start.
    CIapControl::destroyInstance();
    MyStoreObserver::sDestroyInstance();
    StorePaymentQueue::ResetDefault();
}

// The stores and the pages reach what is above them through the game's
// answers from the moment the game exists until it goes.
Game::Game() : m_pLoader(std::make_unique<LumoraLoader>())
{
    GamePorts::InstallAll();
}

Game::~Game()
{
    GamePorts::RemoveAll();
}

void Game::OnCreateManagers()
{
    // Each step gets the game itself because LoadVersion stores its result in this object and not
    // in a manager.
    for (const ManagerStep& step : ManagerOrder())
        step.create(*this);
    Debug::Trace("[Game] OnCreateManagers over ");
}

// The managers are still alive after this hook; DestroyManagers is what removes them.
void Game::OnReleaseManagers()
{
    Debug::Trace("[Game] OnReleaseManagers over ");
}

void Game::LoadVersion()
{
    EncryptFileStream stream;
    std::string line;
    if (!stream.Open(VERSION_FILE, "r") || !stream.ReadLine(line, true)) {
        Debug::Trace("[Game] %s is missing or damaged", VERSION_FILE);
        return;
    }
    // Needed for a line without a comma, where nothing else would cut the line ending off the
    // version.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // Like every table of the bundle the file is CSV: the version is the
    // line's first cell.
    const size_t comma = line.find(',');
    if (comma != std::string::npos)
        line.erase(comma);
    m_strVersion = line;
    Debug::Trace("version=%s\n", m_strVersion.c_str());

    // A line of fewer than three parts keeps the parts it has.
    std::vector<std::string> parts;
    SplitString(m_strVersion, '.', parts);
    m_strShortVersion.clear();
    for (size_t i = 0; i < parts.size() && i < kShortVersionParts; ++i) {
        // The dot goes before every part but the first, so a short line such as "1.4" ends without
        // a trailing dot.
        if (i > 0)
            m_strShortVersion += '.';
        m_strShortVersion += parts[i];
    }
}

// Hands the entity manager one prototype of each component class used by the game, and the manager
// takes ownership of it. A new component class needs a line here. Without an entity manager
// nothing is registered and no trace is written.
void Game::RegistComponentPrototype()
{
    Vezaz::EntityManager* manager = Vezaz::EntityManager::self;
    if (manager == nullptr)
        return;
    manager->AddComponentPrototype(std::make_unique<LumoraVisualComponent>());
    manager->AddComponentPrototype(std::make_unique<GameRoadComponent>());
    manager->AddComponentPrototype(std::make_unique<LumoraAudioComponent>());
    manager->AddComponentPrototype(std::make_unique<PairlinkAI>());
    manager->AddComponentPrototype(std::make_unique<PairlinkAIQuickMode>());
    manager->AddComponentPrototype(std::make_unique<PairlinkAIEndlessMode>());
    manager->AddComponentPrototype(std::make_unique<PairlinkUI>());
    manager->AddComponentPrototype(std::make_unique<PairlinkEUI>());
    manager->AddComponentPrototype(std::make_unique<PairlinkVisual>());
    manager->AddComponentPrototype(std::make_unique<PairlinkItemVisual>());
    manager->AddComponentPrototype(std::make_unique<ItemShow>());
    manager->AddComponentPrototype(std::make_unique<PairlinkStarVisual>());
    manager->AddComponentPrototype(std::make_unique<PairlinkForegroundVisual>());
    manager->AddComponentPrototype(std::make_unique<PairlinkLinkVisual>());
    manager->AddComponentPrototype(std::make_unique<SplashUI>());
    manager->AddComponentPrototype(std::make_unique<FriendInvitationUI>());
    manager->AddComponentPrototype(std::make_unique<OptionUI>());
    manager->AddComponentPrototype(std::make_unique<ItemSelectUI>());
    manager->AddComponentPrototype(std::make_unique<ShopUI>());
    manager->AddComponentPrototype(std::make_unique<LoginUIComp>());
    manager->AddComponentPrototype(std::make_unique<BGVisual>());
    manager->AddComponentPrototype(std::make_unique<GMUI>());
    manager->AddComponentPrototype(std::make_unique<TutorialUI>());
    manager->AddComponentPrototype(std::make_unique<MailHeartUI>());
    manager->AddComponentPrototype(std::make_unique<InformationUI>());
    manager->AddComponentPrototype(std::make_unique<QAUI>());
    manager->AddComponentPrototype(std::make_unique<FlowUI>());
    manager->AddComponentPrototype(std::make_unique<BoardUI>());
    manager->AddComponentPrototype(std::make_unique<LBSUI>());
    manager->AddComponentPrototype(std::make_unique<AchieveRankUI>());
    manager->AddComponentPrototype(std::make_unique<AboutUI>());
    Debug::Trace("[Game] RegistComponentPrototype");
}

void Game::OnRegisterComponentPrototype()
{
    RegistComponentPrototype();
}

// Prepares the stores before the login starts, with the login as the last step because it may use
// all of them. Each manager is checked for null, so a missing one is skipped and the rest still
// start.
void Game::OnInitialize()
{
    if (ServerListDB::self != nullptr)
        ServerListDB::self->LoadServerList();
    if (ConfigCenter::self != nullptr)
        ConfigCenter::self->Init();
    if (PlayerData::self != nullptr)
        PlayerData::self->CreateNotification();
    if (GameData::self != nullptr)
        GameData::self->CreateNotification();
    // The constructor has run Init once already. This run rebuilds the records, names included, so
    // item data set between the two calls does not survive.
    if (ItemData::self != nullptr)
        ItemData::self->Init();
    // The socket service, the bridge and the login manager reach the
    // stores and the login page through the road from here on.
    LoginRoad::Create();
    m_pLoader->EnterLogin();
    Debug::Trace("[Game] OnInitialize ");
}

// Has no pause check, so the frame count, the sound manager and the touches go on during a pause.
void Game::BeforeUpdateInput(float dt)
{
    ++m_iFrameCount;
    if (SoundManager::self != nullptr)
        SoundManager::self->Update();
    if (NPTouchManager::sInstance != nullptr)
        NPTouchManager::sInstance->Update(dt);
}

// Moves the network first, so that timers, state machines and panels updated below already see
// what arrived in this frame. Of these only the state machines stop during a pause; a paused game
// still receives replies and runs its timers.
void Game::AfterUpdateAI(float dt)
{
    // Sockets rest only when a configuration exists and says offline; with no configuration they
    // are updated.
    if (PairlinkConfig::self == nullptr || !PairlinkConfig::self->IsOffline())
        NPSocketManager::Update(dt);
    if (UserImageMgr::self != nullptr)
        UserImageMgr::self->Update();
    if (TimerManager::self != nullptr) {
        TimerManager::self->Update(dt);
        // Removal is a step of its own after the update, so a timer that runs out in this frame is
        // cleared in the same frame.
        TimerManager::self->CleanExpiredTimers();
    }
    if (!IsPaused() && Vezaz::FsmManager::self != nullptr)
        Vezaz::FsmManager::self->Update(dt);
    if (PanelCenter::self != nullptr)
        PanelCenter::self->Update();
}

// Passes the frame time on as it is and makes no pause check of its own.
void Game::BeforeUpdatePhys(float dt)
{
    if (Vezaz::Box2dManager::self != nullptr)
        Vezaz::Box2dManager::self->Update(dt);
}

// Visuals and world stop together in a pause, so they take up again from the same moment.
void Game::AfterUpdateDisplay(float dt)
{
    if (IsPaused())
        return;
    if (LumoraVisualManager::self != nullptr)
        LumoraVisualManager::self->Update(dt);
    if (World::self != nullptr)
        World::self->Update(dt);
}

// Falls into two halves. The interface and the data stores are updated in every call, so that
// menus and server data stay alive in a pause; particles, the loader and the audio managers wait
// until the pause is over.
void Game::AfterUpdateHUD(float dt)
{
    // The second half of the touch manager's frame, whose first half is the Update in
    // BeforeUpdateInput.
    if (NPTouchManager::sInstance != nullptr)
        NPTouchManager::sInstance->PostUpdate(dt);
    if (NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->Update(dt);
    if (PlayerData::self != nullptr)
        PlayerData::self->Update(dt);
    if (GameData::self != nullptr)
        GameData::self->Update(dt);
    if (ActivityListData::self != nullptr)
        ActivityListData::self->Update(dt);
    if (FriendListData::self != nullptr)
        FriendListData::self->Update(dt);
    if (LBSFriendListData::self != nullptr)
        LBSFriendListData::self->Update(dt);
    if (LoginNM::self != nullptr)
        LoginNM::self->Update(dt);
    if (TextureManager::self != nullptr)
        TextureManager::self->Update(dt);

    if (!IsPaused()) {
        if (ParticleManager::self != nullptr)
            ParticleManager::self->Update(dt);
        m_pLoader->Update(dt);
        NPAudioManager* audio = NPAudioManager::sInstance;
        // One switch turned on is enough to update both music and effects; the block is skipped
        // only when both are off or a manager is missing.
        if (SoundManager::self != nullptr && audio != nullptr && (audio->GetBGMSwitch() || audio->GetSFXSwitch())) {
            Debug::TraceTimeBegin(0, true);
            audio->GetBGMManager()->Update(dt);
            audio->GetSFXManager()->Update(dt);
            Debug::TraceTimeEnd("NPAudioManager Update");
        }
    }

    m_fRateAccumulator += dt;
    // Divides by the time that really passed and not by the period, since the last frame
    // overshoots it: 31 frames in 1.03 seconds give about 30.1. The rate then holds until the next
    // period is full. The frames are counted in AfterDisplay.
    if (m_fRateAccumulator > kFrameRatePeriod) {
        m_fFrameRate = static_cast<float>(m_iDisplayedFrames) / m_fRateAccumulator;
        m_iDisplayedFrames = 0;
        m_fRateAccumulator = 0.0f;
    }
    // Counts milliseconds, paused or not. The cast drops the fraction of each frame, so a frame of
    // 0.0167 seconds adds 16.
    m_uClock += static_cast<uint64_t>(dt * 1000.0f);
}

// Draws the visuals and then the particles that belong beneath the interface; the interface itself
// follows in AfterHUD, so the order of the two hooks decides what covers what.
void Game::AfterDisplay()
{
    // The first of the two begins measures the whole method and is closed by the last end; the
    // second measures the visual manager alone. Each begin needs its own end, or the times are
    // booked under the wrong name.
    Debug::TraceTimeBegin(0, true);
    Debug::TraceTimeBegin(0, true);
    if (LumoraVisualManager::self != nullptr)
        LumoraVisualManager::self->Display();
    Debug::TraceTimeEnd("LumoraVisualManager Display");
    Debug::TraceTimeBegin(0, true);
    if (ParticleManager::self != nullptr)
        ParticleManager::self->RenderUnderUI();
    Debug::TraceTimeEnd("ParticleManager RenderUnderUI");
    // Feeds the frame rate worked out in AfterUpdateHUD, which sets it back to 0 after each
    // period.
    ++m_iDisplayedFrames;
    Debug::TraceTimeEnd("Game AfterDisplay");
}

// Draws the interface over the scene and then the particles that must lie on top of it. The timing
// is nested as in AfterDisplay, with the first begin closed by the last end.
void Game::AfterHUD()
{
    Debug::TraceTimeBegin(0, true);
    Debug::TraceTimeBegin(0, true);
    if (NPGUIDesktop::sInstance != nullptr)
        NPGUIDesktop::sInstance->Render();
    Debug::TraceTimeEnd("NPGUIDesktop Render");
    Debug::TraceTimeBegin(0, true);
    if (ParticleManager::self != nullptr)
        ParticleManager::self->RenderOverUI();
    Debug::TraceTimeEnd("ParticleManager RenderOverUI");
    Debug::TraceTimeEnd("Game AfterHUD");
}

// Passes the touch to the interface and then tells whether the game must do without it. The
// interface gets the event in either case, so a false answer means both sides see the touch. A
// type other than up, move or down is not passed on, but the question is still answered.
bool Game::GUIKeepsTouch(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    if (NPGUITouchProc* touches = NPGUITouchProc::sInstance) {
        const auto touch = static_cast<int32_t>(id);
        switch (type) {
        case Vezaz::App::INPUT_UP: touches->OnTouchRise(touch, x, y, x2, y2); break;
        case Vezaz::App::INPUT_MOVE: touches->OnTouchMove(touch, x, y, x2, y2); break;
        case Vezaz::App::INPUT_DOWN: touches->OnTouchDown(touch, x, y, x2, y2); break;
        default: break;
        }
    }
    // Asked only after the touch was handed on, so that a change of focus made by this very touch
    // already counts.
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop == nullptr)
        return false;
    const NPGUIControl* focus = desktop->GetFocusCtrl();
    // The desktop itself and the pass-through panel lie behind the real controls, so focus on
    // either of them leaves the touch to the game.
    if (focus != nullptr && focus != desktop && focus->m_strControl != PASS_THROUGH_PANEL)
        return true;
    // An open modal window keeps the touch even when no control has the focus, so nothing behind
    // it reacts.
    return desktop->GetModalTop() != nullptr;
}

// Returns true when the interface kept the event, and the touch manager then does not hear of it.
// Otherwise the touch manager gets it and the answer is false.
bool Game::BeforeProcessInput(unsigned short type, unsigned int id, short x, short y, short x2, short y2)
{
    if (GUIKeepsTouch(type, id, x, y, x2, y2))
        return true;
    if (NPTouchManager::sInstance != nullptr)
        NPTouchManager::sInstance->OnEvent(static_cast<int16_t>(type), static_cast<int32_t>(id), x, y);
    return false;
}

// Pauses are counted, so they can nest: two calls need two of Resume before the level is back at
// 0. The flag goes to the sound manager only and does not affect the count.
void Game::Pause(bool flag)
{
    ++pauseLevel;
    if (SoundManager::self != nullptr)
        SoundManager::self->Pause(flag);
}

void Game::Resume()
{
    // Keeps a surplus Resume from pushing the level below 0, which would leave the next Pause
    // without effect.
    if (pauseLevel > 0)
        --pauseLevel;
    if (SoundManager::self != nullptr)
        SoundManager::self->Resume();
}

// Seconds to reach the game server.
static constexpr int GAME_CONNECT_TIMEOUT = 5;

// Points the game socket at the server selected in the server list, as a list of one host; it does
// not connect by itself. Call it after the list is loaded and a server is chosen. With no
// selection the socket keeps the hosts it had, and only a trace tells of it.
void Game::InitNetwork()
{
    const ServerConfigData* server =
        ServerListDB::self != nullptr ? ServerListDB::self->GetSelectServerData() : nullptr;
    if (server == nullptr)
        Debug::Trace("[Game] InitNetwork: no server selected");
    else
        GameSocketService::GetInstance()->SetHostInfoVec(
            {NPHostInfo(server->gameHost.c_str(), server->gamePort, GAME_CONNECT_TIMEOUT)});
    Debug::Trace("[Game] InitNetwork over ");
}

} // namespace Lumora
