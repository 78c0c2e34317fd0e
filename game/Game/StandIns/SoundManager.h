#pragma once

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
    virtual ~SoundManager() = default;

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
    void SetEnableStopBGMWhenDestroyEntity(Vezaz::Entity* entity, bool enable)
    {
        keptEntity = enable ? nullptr : entity;
    }

    int updates = 0;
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
};

} // namespace Lumora
