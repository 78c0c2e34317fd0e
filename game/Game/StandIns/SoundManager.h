#pragma once

#include <vector>

#include "GameSave.h"
#include "NPAudioManager.h"
#include "Singleton.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

// Stand-in of the sound manager that is being built beside this shell; the
// calls the listener, the loader, the game flow and the preloading make.
// Delete this header when the real one lands.
class SoundManager : public Vezaz::Singleton<SoundManager>
{
public:
    // The switches persist in the save file: "Sound" (music) and
    // "SoundEffect"; 0 is off, anything else (a missing key too) on.
    SoundManager()
    {
        const GameSave* save = GameSave::self;
        m_bBGMOn = save == nullptr || save->GetInt("Sound", -1) != 0;
        m_bSFXOn = save == nullptr || save->GetInt("SoundEffect", -1) != 0;
        if (NPAudioManager* audio = NPAudioManager::sInstance) {
            audio->SetBGMSwitch(m_bBGMOn);
            audio->SetSFXSwitch(m_bSFXOn);
        }
    }
    virtual ~SoundManager() = default;

    bool IsSoundBGMOn() const { return m_bBGMOn; }
    bool IsSoundEffectOn() const { return m_bSFXOn; }

    void Update() { ++updates; }
    void Pause(bool flag)
    {
        ++pauses;
        lastPauseFlag = flag;
    }
    void Resume() { ++resumes; }
    void SetSFXPlayMode(int mode) { sfxPlayMode = mode; }
    void PreloadLogoAudio() { logoPreloaded = true; }
    void StartPreloading() { preloadStarted = true; }
    bool IsPreloadingEnd() const { return preloadStarted && preloadFinishes; }
    void LoadGameSoundFiles() { ++gameSoundLoads; }
    void PreloadLevelupAndRankUp() { ++levelUpPreloads; }
    void PlaySoundEffect(Vezaz::Entity*, int soundId, bool) { playedEffects.push_back(soundId); }
    void PlayBGM(Vezaz::Entity*, int soundId) { playedBGM.push_back(soundId); }
    void SetEnableStopBGMWhenDestroyEntity(Vezaz::Entity* entity, bool enable)
    {
        keptEntity = enable ? nullptr : entity;
    }

    int updates = 0;
    std::vector<int> playedEffects;
    std::vector<int> playedBGM;
    int pauses = 0;
    int resumes = 0;
    bool lastPauseFlag = false;
    int sfxPlayMode = -1;
    bool logoPreloaded = false;
    bool preloadStarted = false;
    bool preloadFinishes = true;
    int gameSoundLoads = 0;
    int levelUpPreloads = 0;
    Vezaz::Entity* keptEntity = nullptr;

private:
    bool m_bBGMOn = true;
    bool m_bSFXOn = true;
};

} // namespace Lumora
