/*
 * Owns the one audio instance and passes switch, pause, stop and resource calls on to its music
 * and effect managers. sInstance is null until Init runs and again after ShutDown, so callers that
 * reach audio through it depend on that order.
 */
#include "NPAudioManager.h"

#include "v3oSound.h"

NP_IMPLEMENT_RTTI(NPAudioManager, NPObjectRef)

NPAudioManager* NPAudioManager::sInstance = nullptr;

void NPAudioManager::Init()
{
    if (!sInstance)
        sInstance = new NPAudioManager();
}

void NPAudioManager::ShutDown()
{
    if (!sInstance)
        return;
    sInstance->m_bgm.StopAll();
    sInstance->m_sfx.StopAll();
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NPAudioManager::NPAudioManager() = default;

NPAudioManager::~NPAudioManager() = default;

void NPAudioManager::SetBGMSwitch(bool on)
{
    m_bgmSwitch = on;
    if (!on)
        m_bgm.StopAll();
}

void NPAudioManager::SetSFXSwitch(bool on)
{
    m_sfxSwitch = on;
    if (!on)
        m_sfx.StopAll();
}

void NPAudioManager::PauseAllSFX()
{
    if (m_sfxSwitch)
        m_sfx.PauseAll();
}

void NPAudioManager::ResumeAllSFX()
{
    if (m_sfxSwitch)
        m_sfx.ResumeAll();
}

void NPAudioManager::StopAllSFX()
{
    m_sfx.StopAll();
}

void NPAudioManager::AcquireAudioResource()
{
    v3oSoundInitialize();
    m_sfx.AcquireAudioResource();
    m_bgm.AcquireAudioResource();
}

void NPAudioManager::ReleaseAudioResource()
{
    // Both channel pools are gone and the music thread is joined before the device closes.
    // AcquireAudioResource needs the reverse, with the device open first.
    m_sfx.ReleaseAudioResource();
    m_bgm.ReleaseAudioResource();
    v3oSoundTerminate();
}
