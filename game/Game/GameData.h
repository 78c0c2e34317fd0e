#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Singleton.h"

namespace Lumora {

class LoginUIComp;

// Wait frames after each preloading step; all 0, so the steps run on
// consecutive frames.
constexpr int LOGIN_PRELOADING_STEPS = 9;
extern const int LOGIN_PRELOADING_TIME[LOGIN_PRELOADING_STEPS];

// The client's store of server-fed data that is not the player profile.
// This start holds the preloading steps that warm resources up while the
// login runs, the flags the screen loader and the game flow use, the debug
// console's switches and the debug output lines; the server-fed lists come
// with the data stores.
class GameData : public Vezaz::Singleton<GameData>
{
public:
    enum PreloadState : uint8_t
    {
        PRELOAD_IDLE = 0,
        PRELOAD_BEFORE_LOGIN = 1,
        PRELOAD_AFTER_LOGIN = 2,
        PRELOAD_ENDED = 3,
    };
    // Seconds between two samples of the texture cache's video memory.
    static constexpr float STATISTICS_PERIOD = 5.0f;

    GameData();
    virtual ~GameData();

    // Every field back to its initial value.
    void Initialize();
    void Reset() { Initialize(); }
    void Update(float dt);
    void CreateNotification() {}

    // Preloading.
    void StartPreloading();
    void StartPreloadingAfterLoginSuc(LoginUIComp* loginPage);
    bool IsPreloadingEnd() const { return m_uPreloadState == PRELOAD_ENDED; }
    void UpdateLoginPreLoading();
    void UpdatePreloadingBeforeLoginSuc();
    void UpdatePreloadingAfterLoginSuc();
    int GetPreloadStep() const { return m_iPreloadStep; }
    int GetPreloadState() const { return m_uPreloadState; }

    // Flags of the screen loader and the game flow.
    int8_t GetStartGameByte() const { return m_iStartGame; }
    void SetStartGameByte(int8_t value) { m_iStartGame = value; }
    bool IsInGame() const { return m_bInGame; }
    void SetInGame(bool inGame) { m_bInGame = inGame; }
    bool IsEnterLBS() const { return m_bEnterLBS; }
    void SetEnterLBS(bool enter) { m_bEnterLBS = enter; }
    bool IsItemSelect() const { return m_bItemSelect; }
    void SetItemSelect(bool shown) { m_bItemSelect = shown; }
    int GetGameMode() const { return m_iGameMode; }
    void SetGameMode(int mode) { m_iGameMode = mode; }
    // Set once the main menu's textures have been queued (texture phases).
    bool IsMainMenuTextureLoaded() const { return m_bMainMenuTexture; }
    void SetMainMenuTextureLoaded(bool loaded) { m_bMainMenuTexture = loaded; }

    // Switches of the debug console.
    bool IsStarEffectOn() const { return m_bStarEffect; }
    void SetStarEffect(bool on) { m_bStarEffect = on; }
    bool IsLineEffectOn() const { return m_bLineEffect; }
    void SetLineEffect(bool on) { m_bLineEffect = on; }
    bool IsGameSaveOn() const { return m_bGameSave; }
    void SetGameSave(bool on) { m_bGameSave = on; }
    bool IsParticleEffectOn() const { return m_bParticleEffect; }
    void SetParticleEffect(bool on) { m_bParticleEffect = on; }
    bool IsBackEndOn() const { return m_bBackEnd; }
    void SetBackEnd(bool on) { m_bBackEnd = on; }

    // Debug output lines: "name value".
    void AddOutputFileInfo(const std::string& name, const std::string& value);
    const std::vector<std::string>& GetOutputFileInfo() const { return m_OutputInfos; }
    std::vector<std::string> TakeOutputFileInfo();

    int GetVideoTextureCount() const { return m_iVideoTextureCount; }
    float GetVideoMemory() const { return m_fVideoMemory; }

private:
    void RunPreloadStep(int step, bool& repeat);
    // Handles the wait and the page left by the previous step; false while
    // waiting.
    bool PrepareStep();

    int8_t m_iStartGame;
    int8_t m_iPreloadStep;
    uint8_t m_uPreloadState;
    bool m_bInGame;
    bool m_bLoginSucceeded;
    bool m_bEnterLBS;
    bool m_bItemSelect;
    bool m_bStarEffect;
    bool m_bLineEffect;
    bool m_bGameSave;
    bool m_bParticleEffect;
    bool m_bBackEnd;
    bool m_bMainMenuTexture;
    int m_iGameMode;
    int m_iPreloadWaitFrames;
    int m_iPreloadPageToDelete;
    LoginUIComp* m_pLoginPage; // not owned: a component of the login entity
    int m_iVideoTextureCount;
    float m_fVideoMemory;
    float m_fStatisticsCountdown;
    std::vector<std::string> m_OutputInfos;
};

} // namespace Lumora
