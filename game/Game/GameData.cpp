#include "GameData.h"

#include <utility>

#include "ArtFonts.h"
#include "ComboEffectManager.h"
#include "Debug.h"
#include "LoginUIComp.h"
#include "NP2DSRenderStep.h"
#include "NP2DSTextureCache.h"
#include "PanelCenter.h"
#include "ParticleManager.h"
#include "SoundManager.h"

namespace Lumora {

const int LOGIN_PRELOADING_TIME[LOGIN_PRELOADING_STEPS] = {0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {

constexpr int kLastBeforeLoginStep = 7;
constexpr int kLastAfterLoginStep = 8;
constexpr int kSoundStep = 3;
constexpr int kGameModeQuick = 1;
constexpr double kBytesPerMebibyte = 1048576.0;

// Pages warmed up by steps 4, 5 and 6: rendered once while hidden so that
// their textures are loaded before they are first shown.
int PreloadPageOfStep(int step)
{
    switch (step) {
    case 4: return PanelCenter::PANEL_INFORMATION;
    case 5: return PanelCenter::PANEL_ITEM_SELECT;
    case 6: return PanelCenter::PANEL_MAIN_MENU;
    default: return 0;
    }
}

} // namespace

GameData::GameData()
{
    Initialize();
}

GameData::~GameData() = default;

void GameData::Initialize()
{
    m_iStartGame = 0;
    m_iPreloadStep = 0;
    m_uPreloadState = PRELOAD_IDLE;
    m_bInGame = false;
    m_bLoginSucceeded = false;
    m_bEnterLBS = false;
    m_bItemSelect = false;
    m_bStarEffect = true;
    m_bLineEffect = true;
    m_bGameSave = true;
    m_bParticleEffect = true;
    m_bBackEnd = true;
    m_bMainMenuTexture = false;
    m_iGameMode = kGameModeQuick;
    m_iPreloadWaitFrames = 0;
    m_iPreloadPageToDelete = 0;
    m_pLoginPage = nullptr;
    m_iVideoTextureCount = 0;
    m_fVideoMemory = 0.0f;
    m_fStatisticsCountdown = STATISTICS_PERIOD;
    m_OutputInfos.clear();
}

void GameData::Update(float dt)
{
    UpdateLoginPreLoading();
    if (m_fStatisticsCountdown >= 0.0f) {
        m_fStatisticsCountdown -= dt;
        if (m_fStatisticsCountdown <= 0.0f) {
            m_fStatisticsCountdown = STATISTICS_PERIOD;
            if (NP2DSTextureCache* cache = NP2DSTextureCache::sInstance) {
                m_iVideoTextureCount = cache->GetAllVideoTexCnt();
                m_fVideoMemory = static_cast<float>(cache->GetAllVideoMemory() / kBytesPerMebibyte);
            }
        }
    }
}

void GameData::StartPreloading()
{
    if (m_uPreloadState != PRELOAD_IDLE)
        return;
    m_iPreloadWaitFrames = 0;
    m_uPreloadState = PRELOAD_BEFORE_LOGIN;
}

void GameData::StartPreloadingAfterLoginSuc(LoginUIComp* loginPage)
{
    if (m_uPreloadState == PRELOAD_ENDED || m_bLoginSucceeded)
        return;
    m_pLoginPage = loginPage;
    m_bLoginSucceeded = true;
}

void GameData::UpdateLoginPreLoading()
{
    if (m_uPreloadState == PRELOAD_AFTER_LOGIN) {
        UpdatePreloadingAfterLoginSuc();
    } else if (m_uPreloadState == PRELOAD_BEFORE_LOGIN) {
        if (m_bLoginSucceeded && m_iPreloadStep > kLastBeforeLoginStep) {
            ++m_iPreloadStep;
            m_uPreloadState = PRELOAD_AFTER_LOGIN;
            UpdatePreloadingAfterLoginSuc();
        } else {
            UpdatePreloadingBeforeLoginSuc();
        }
    }
}

bool GameData::PrepareStep()
{
    if (m_iPreloadWaitFrames > 0) {
        --m_iPreloadWaitFrames;
        return false;
    }
    if (m_iPreloadPageToDelete != 0) {
        if (PanelCenter::self != nullptr)
            PanelCenter::self->DelPanel(m_iPreloadPageToDelete);
        m_iPreloadPageToDelete = 0;
    }
    return true;
}

void GameData::RunPreloadStep(int step, bool& repeat)
{
    repeat = false;
    switch (step) {
    case 0: ArtFonts::InitArtFont(); break;
    case 1:
        if (ComboEffectManager::self != nullptr)
            ComboEffectManager::self->Init();
        break;
    case 2:
        if (ParticleManager::self != nullptr)
            ParticleManager::self->LoadParticles();
        break;
    case kSoundStep:
        if (SoundManager::self != nullptr) {
            SoundManager::self->StartPreloading();
            repeat = !SoundManager::self->IsPreloadingEnd();
        }
        break;
    case 4:
    case 5:
    case 6: {
        const int type = PreloadPageOfStep(step);
        PanelStandIn* page = PanelCenter::self != nullptr ? PanelCenter::self->GetPanel(type, true) : nullptr;
        if (page != nullptr) {
            page->SetVisible(false);
            page->Render();
            if (NP2DSRenderStep::sInstance != nullptr)
                NP2DSRenderStep::sInstance->Clear();
            m_iPreloadPageToDelete = type;
        }
        break;
    }
    default: break;
    }
}

void GameData::UpdatePreloadingBeforeLoginSuc()
{
    if (m_iPreloadStep > kLastBeforeLoginStep || !PrepareStep())
        return;
    bool repeat = false;
    RunPreloadStep(m_iPreloadStep, repeat);
    if (repeat)
        return;
    m_iPreloadWaitFrames = LOGIN_PRELOADING_TIME[m_iPreloadStep];
    ++m_iPreloadStep;
}

void GameData::UpdatePreloadingAfterLoginSuc()
{
    if (m_iPreloadStep <= kLastAfterLoginStep) {
        if (!PrepareStep())
            return;
        m_iPreloadWaitFrames = LOGIN_PRELOADING_TIME[m_iPreloadStep];
        ++m_iPreloadStep;
        if (m_iPreloadStep <= kLastAfterLoginStep)
            return;
    }
    m_uPreloadState = PRELOAD_ENDED;
    if (LoginUIComp* page = std::exchange(m_pLoginPage, nullptr))
        page->GotoSplash(0);
}

void GameData::AddOutputFileInfo(const std::string& name, const std::string& value)
{
    m_OutputInfos.push_back(name + " " + value);
}

std::vector<std::string> GameData::TakeOutputFileInfo()
{
    return std::exchange(m_OutputInfos, {});
}

} // namespace Lumora
