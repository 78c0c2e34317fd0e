#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Singleton.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

// Plays the game's sounds by id (indexes of SOUND_FILE_TABLE) on entities
// through their audio component, keeps the current music, registers the
// effects with the engine three a frame in the background, and stacks
// pauses so that nested pauses are undone in reverse order. Holds the two
// player switches that the save file keeps ("Sound", "SoundEffect"). Main
// thread only.
class SoundManager : public Vezaz::Singleton<SoundManager>
{
public:
    static constexpr int FIRST_PRELOAD_SOUND = 6;
    static constexpr int LAST_GAME_SOUND = 56;
    static constexpr int PRELOAD_PER_FRAME = 3;
    static constexpr int LOGO_SOUND = 5;
    static constexpr int LEVELUP_SOUND = 3;
    static constexpr int RANKCHANGE_SOUND = 4;
    static constexpr const char* SAVE_KEY_MUSIC = "Sound";
    static constexpr const char* SAVE_KEY_EFFECTS = "SoundEffect";

    // Applies the save file's switches (StoreQueries): 0 is off, anything
    // else (a missing key too) on.
    SoundManager();
    virtual ~SoundManager() = default;

    void SetSoundBGMOnOff(bool on);
    void SetSoundEffectOnOff(bool on);
    bool IsSoundBGMOn() const;
    bool IsSoundEffectOn() const;

    void PlayBGM(Vezaz::Entity* entity, int soundId);
    void StopBGM(Vezaz::Entity* entity);
    void SetNoBGM() { m_iCurBGM = -1; }
    // Each id sounds at most once per frame.
    void PlaySoundEffect(Vezaz::Entity* entity, int soundId, bool loop);
    void StopSoundEffect(Vezaz::Entity* entity, int soundId);
    void StopAllSoundEffect();
    void SetEnableStopBGMWhenDestroyEntity(Vezaz::Entity* entity, bool enable);
    void SetSFXPlayMode(int mode) { m_iSFXPlayMode = mode; }

    void PreloadLogoAudio();
    void PreloadLevelupAndRankUp();
    void StartPreloading();
    bool IsPreloadingEnd() const { return m_bPreloadDone; }
    void LoadGameSoundFiles();

    // Once per frame, before the input phase.
    void Update();

    // fullStop: the application leaves the foreground (music and effects
    // stop); otherwise the game's own pause (they pause).
    void Pause(bool fullStop);
    void Resume();
    bool IsResumeSFXStop() const { return m_bEffectsStopped; }

    int GetCurrentBGM() const { return m_iCurBGM; }
    int GetSavedBGM() const { return m_iSavedBGM; }
    int GetNextPreloadIndex() const { return m_iNextPreload; }
    bool IsPreloadRunning() const { return m_bPreloadRunning; }
    size_t GetPauseDepth() const { return m_PauseStack.size(); }

private:
    enum PauseKind : uint8_t
    {
        PAUSE_NESTED_IN_FULL_STOP = 0,
        PAUSE_FULL_STOP = 1,
        PAUSE_WITH_BGM = 2,
        PAUSE_WITHOUT_BGM = 3,
    };

    // Registers the effect with the engine's effect manager; its id or -1.
    int RegisterEffect(int soundId);
    // Registers and plays the saved music (when there is one).
    void RestartSavedBGM();
    static bool IsSkippedOnLowMemory(int soundId);

    bool m_bPreloadRunning = false;
    bool m_bPreloadDone = false;
    bool m_bLevelupLoaded = false;
    bool m_bBGMPaused = false;
    bool m_bFullStop = false;
    bool m_bRestartBGM = false;
    bool m_bLogoLoaded = false;
    bool m_bEffectsStopped = false;
    bool m_bPausing = false;
    int m_iCurBGM = -1;
    int m_iSFXPlayMode = 0;
    int m_iNextPreload = FIRST_PRELOAD_SOUND;
    int m_iSavedBGM = -1;
    std::vector<int> m_PlayedThisFrame;
    std::vector<uint8_t> m_PauseStack;
};

} // namespace Lumora
