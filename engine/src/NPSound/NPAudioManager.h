#pragma once

#include "NPBGMManagerNew.h"
#include "NPObjectRef.h"
#include "NPSFXManagerNew.h"

// The audio library's front: the music and the effect manager with an
// on/off switch for each, and the release and reacquisition of the whole
// audio device around an application pause.
class NPAudioManager : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static NPAudioManager* sInstance;
    // Creates the instance once.
    static void Init();
    // Stops all music and effects, deletes the instance.
    static void ShutDown();

    NPAudioManager();
    ~NPAudioManager() override;

    NPBGMManagerNew* GetBGMManager() { return &m_bgm; }
    NPSFXManagerNew* GetSFXManager() { return &m_sfx; }
    bool GetBGMSwitch() const { return m_bgmSwitch; }
    bool GetSFXSwitch() const { return m_sfxSwitch; }

    // Off stops every music (or effect); on only stores the flag.
    void SetBGMSwitch(bool on);
    void SetSFXSwitch(bool on);
    // Act only while the effect switch is on.
    void PauseAllSFX();
    void ResumeAllSFX();
    void StopAllSFX();

    // Application resume: device, then effects, then music (thread restarts).
    void AcquireAudioResource();
    // Application pause: effects, then music (thread joined), then device.
    void ReleaseAudioResource();

private:
    // Constructed in this order, each acquiring its resources.
    NPBGMManagerNew m_bgm;
    NPSFXManagerNew m_sfx;
    bool m_bgmSwitch = true;
    bool m_sfxSwitch = true;
};
