/*
 * Plays music and effects by sound id. Play and stop requests go as events to an entity that has a
 * LumoraAudioComponent, while switches, preloading and pausing talk to NPAudioManager directly.
 * m_iCurBGM holds the requested track, or -1 for none, and decides whether a music request is new
 * and what a pause has to bring back. Each Pause pushes one entry that one Resume pops, so the
 * calls must be paired. Update has to run every frame: it loads sounds in small portions and
 * clears the list that limits each effect to one play per frame.
 */
#include "SoundManager.h"

#include <algorithm>

#include "Debug.h"
#include "Entity.h"
#include "EntityManager.h"
#include "Event.h"
#include "EventDefs.h"
#include "LumoraAudioComponent.h"
#include "NPAudioManager.h"
#include "ShellQueries.h"
#include "SoundFileTable.h"
#include "StoreQueries.h"
#include "System.h"

namespace Lumora {

namespace {

LumoraAudioComponent* AudioOf(Vezaz::Entity* entity)
{
    if (entity == nullptr)
        return nullptr;
    // The cast yields null when the entity has no component of this family or one of another
    // class, so callers need only one check.
    return dynamic_cast<LumoraAudioComponent*>(entity->GetComponent(LumoraAudioComponent::FAMILY));
}

bool ValidSoundId(int soundId, const char* message)
{
    const bool valid = soundId >= 0 && soundId < SOUND_FILE_COUNT;
    Debug::Assert(valid, message);
    return valid;
}

void SendAudioEvent(Vezaz::Entity* entity, int type, const std::string* path)
{
    // The event and the path live only for this call, so a receiver that needs the path later must
    // copy it. entity must not be null; callers check it through AudioOf first.
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type, const_cast<std::string*>(path));
    entity->OnEvent(&event);
}

} // namespace

// The audio manager should exist by now: the setters skip a null instance, and the saved switches
// would not reach it.
SoundManager::SoundManager()
{
    const StoreQueries& saved = StoreQueries::Get();
    const int music = saved.SavedInt(SAVE_KEY_MUSIC);
    const int effects = saved.SavedInt(SAVE_KEY_EFFECTS);
    SetSoundBGMOnOff(music != 0);
    SetSoundEffectOnOff(effects != 0);
}

void SoundManager::SetSoundBGMOnOff(bool on)
{
    if (NPAudioManager::sInstance)
        NPAudioManager::sInstance->SetBGMSwitch(on);
    if (!on) {
        // Forgets the track, as PlayBGM would otherwise ignore a request for the same id after the
        // music is switched on again.
        m_iCurBGM = -1;
        m_bBGMPaused = false;
    }
}

void SoundManager::SetSoundEffectOnOff(bool on)
{
    if (NPAudioManager::sInstance)
        NPAudioManager::sInstance->SetSFXSwitch(on);
}

bool SoundManager::IsSoundBGMOn() const
{
    return NPAudioManager::sInstance && NPAudioManager::sInstance->GetBGMSwitch();
}

bool SoundManager::IsSoundEffectOn() const
{
    return NPAudioManager::sInstance && NPAudioManager::sInstance->GetSFXSwitch();
}

void SoundManager::PlayBGM(Vezaz::Entity* entity, int soundId)
{
    // Asking again for the current track does not restart it, so callers may repeat the request
    // freely.
    if (soundId == m_iCurBGM) {
        Debug::Trace("SoundManager::PlayBGM pass %d", soundId);
        return;
    }
    if (AudioOf(entity) == nullptr || !ValidSoundId(soundId, "SoundManager::PlayBGM index invalid"))
        return;
    const std::string path = LumoraAudioComponent::SoundFilePath(soundId);
    SendAudioEvent(entity, EVENT_AUDIO_PLAY_BGM, &path);
    m_iCurBGM = soundId;
    m_bBGMPaused = false;
}

void SoundManager::StopBGM(Vezaz::Entity* entity)
{
    if (AudioOf(entity) == nullptr)
        return;
    SendAudioEvent(entity, EVENT_AUDIO_STOP_BGM, nullptr);
    m_iCurBGM = -1;
}

void SoundManager::PlaySoundEffect(Vezaz::Entity* entity, int soundId, bool loop)
{
    if (AudioOf(entity) == nullptr)
        return;
    if (std::find(m_PlayedThisFrame.begin(), m_PlayedThisFrame.end(), soundId) != m_PlayedThisFrame.end())
        return;
    // Noted before the id is checked, so a bad id asserts once per frame at most. The list ignores
    // entity and loop: a second request for the same id in a frame is dropped whoever makes it.
    m_PlayedThisFrame.push_back(soundId);
    if (!ValidSoundId(soundId, "SoundManager::PlaySoundEffect index invalid"))
        return;
    int type = loop ? EVENT_AUDIO_PLAY_SFX_LOOP : EVENT_AUDIO_PLAY_SFX;
    if (m_iSFXPlayMode != 0)
        type = loop ? EVENT_AUDIO_PLAY_SFX_LOOP_MODE2 : EVENT_AUDIO_PLAY_SFX_MODE2;
    const std::string path = LumoraAudioComponent::SoundFilePath(soundId);
    SendAudioEvent(entity, type, &path);
}

void SoundManager::StopSoundEffect(Vezaz::Entity* entity, int soundId)
{
    if (AudioOf(entity) == nullptr || !ValidSoundId(soundId, "SoundManager::StopSoundEffect index invalid"))
        return;
    const std::string path = LumoraAudioComponent::SoundFilePath(soundId);
    SendAudioEvent(entity, EVENT_AUDIO_STOP_SFX, &path);
}

void SoundManager::StopAllSoundEffect()
{
    if (NPAudioManager::sInstance)
        NPAudioManager::sInstance->StopAllSFX();
}

void SoundManager::SetEnableStopBGMWhenDestroyEntity(Vezaz::Entity* entity, bool enable)
{
    if (LumoraAudioComponent* audio = AudioOf(entity))
        audio->SetEnableStopBGMWhenDestroy(enable);
}

int SoundManager::RegisterEffect(int soundId)
{
    if (NPAudioManager::sInstance == nullptr)
        return -1;
    const std::string path = LumoraAudioComponent::SoundFilePath(soundId);
    const int id = NPAudioManager::sInstance->GetSFXManager()->AddSFX(path, false);
    if (id < 0)
        Debug::Trace("SoundManager: cannot load sound %s\n", path.c_str());
    return id;
}

void SoundManager::PreloadLogoAudio()
{
    if (m_bLogoLoaded)
        return;
    // Set before loading, so a sound that fails to load is not tried again by this method.
    m_bLogoLoaded = true;
    RegisterEffect(LOGO_SOUND);
}

void SoundManager::PreloadLevelupAndRankUp()
{
    if (m_bLevelupLoaded)
        return;
    m_bLevelupLoaded = true;
    for (int id : {LEVELUP_SOUND, RANKCHANGE_SOUND, LOGO_SOUND})
        RegisterEffect(id);
}

void SoundManager::StartPreloading()
{
    if (m_bPreloadRunning || m_bPreloadDone)
        return;
    // Only raises the flag; Update does the loading over the following frames.
    m_bPreloadRunning = true;
}

void SoundManager::LoadGameSoundFiles()
{
    if (m_iSFXPlayMode != 0 || m_iNextPreload > LAST_GAME_SOUND)
        return;
    Debug::Trace("LoadGameSoundFiles %d\n", m_iNextPreload);
    // Loads the rest of the game's sounds in one blocking go. The cursor is shared with Update, so
    // ids already handled there are not loaded again, and Update continues after LAST_GAME_SOUND.
    for (int id = m_iNextPreload; id <= LAST_GAME_SOUND; ++id)
        RegisterEffect(id);
    m_iNextPreload = LAST_GAME_SOUND + 1;
}

// By the sound table, 22 to 26 are combo6 to combo10, 32 to 35 are combo_voice6 to combo_voice9,
// and 36 to 39 are A_combo1 to A_combo4.
bool SoundManager::IsSkippedOnLowMemory(int soundId)
{
    // The longer combo and voice effects stay out of memory on small devices.
    return (soundId >= 22 && soundId <= 26) || (soundId >= 32 && soundId <= 39);
}

void SoundManager::Update()
{
    if (m_bPreloadRunning) {
        if (m_iSFXPlayMode != 0 || m_iNextPreload >= SOUND_FILE_COUNT) {
            m_bPreloadDone = true;
            m_bPreloadRunning = false;
        } else {
            const bool lowMemory = System::self() != nullptr && System::self()->GetMemoryLevel() == 0;
            const int end = std::min(m_iNextPreload + PRELOAD_PER_FRAME, SOUND_FILE_COUNT);
            for (int id = m_iNextPreload; id < end; ++id) {
                if (lowMemory && IsSkippedOnLowMemory(id))
                    continue;
                const int engineId = RegisterEffect(id);
                Debug::Trace("sound %s load end, id: %d\n", SOUND_FILE_TABLE[id], engineId);
            }
            // The cursor also moves past skipped and failed ids, so preloading always comes to an
            // end.
            m_iNextPreload = end;
            if (m_iNextPreload >= SOUND_FILE_COUNT) {
                m_bPreloadDone = true;
                m_bPreloadRunning = false;
            }
        }
    }
    // Stays outside the preload block: without it an effect played once would be dropped in every
    // later frame.
    m_PlayedThisFrame.clear();
}

// Starts the music on the manager itself, because a full stop leaves m_iCurBGM set and PlayBGM
// would take the same id for already playing. With the music switch off the track is added but not
// played.
void SoundManager::RestartSavedBGM()
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    if (m_iSavedBGM == -1 || audio == nullptr)
        return;
    const std::string path = LumoraAudioComponent::SoundFilePath(m_iSavedBGM);
    const int id = audio->GetBGMManager()->AddBGM(path, true);
    if (id < 0) {
        Debug::Trace("SoundManager: cannot load music %s\n", path.c_str());
        return;
    }
    if (audio->GetBGMSwitch())
        audio->GetBGMManager()->Play(id, true);
}

void SoundManager::Pause(bool fullStop)
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    if (!m_bPausing) {
        m_bPausing = true;
        m_bEffectsStopped = false;
    }
    // Everything is already stopped, so a nested pause only pushes a marker that keeps its Resume
    // from ending the outer full stop.
    if (m_bFullStop) {
        Debug::Trace("SoundManager::Pause break");
        m_PauseStack.push_back(PAUSE_NESTED_IN_FULL_STOP);
        return;
    }
    if (fullStop) {
        m_bFullStop = true;
        m_iSavedBGM = m_iCurBGM;
        if (audio) {
            audio->GetBGMManager()->StopAll();
            audio->StopAllSFX();
        }
        if (Vezaz::EntityManager::self) {
            Vezaz::Event forget(Vezaz::EVENT_CATEGORY_ENTITY, EVENT_AUDIO_FORGET_ALL);
            Vezaz::EntityManager::self->OnEvent(&forget);
        }
        m_bEffectsStopped = true;
        m_PauseStack.push_back(PAUSE_FULL_STOP);
        return;
    }
    // Only the pause that really halts the music is recorded as PAUSE_WITH_BGM. Two plain pauses
    // during music push WITH and then WITHOUT; the first Resume pops WITHOUT and leaves the music
    // alone, the second pops WITH and brings it back.
    uint8_t kind = PAUSE_WITHOUT_BGM;
    if (m_iCurBGM != -1 && !m_bBGMPaused) {
        m_bBGMPaused = true;
        if (audio && audio->GetBGMSwitch())
            audio->GetBGMManager()->PauseAll();
        kind = PAUSE_WITH_BGM;
    }
    if (audio)
        audio->PauseAllSFX();
    m_PauseStack.push_back(kind);
    Debug::Trace("SoundManager::Pause %d", kind);
}

void SoundManager::Resume()
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    m_bPausing = false;
    // A Resume without a matching Pause is treated as PAUSE_WITH_BGM, so it still wakes music and
    // effects.
    uint8_t kind = PAUSE_WITH_BGM;
    if (m_PauseStack.empty()) {
        Debug::Trace("SoundManager::Resume out of vec");
    } else {
        kind = m_PauseStack.back();
        m_PauseStack.pop_back();
    }
    if (ShellQueries::Get().IsPauseMenuShown()) {
        // The pause menu resumes the music itself when it closes.
        if (kind == PAUSE_FULL_STOP) {
            // The full stop ends here, but the music waits. m_bRestartBGM makes a later
            // PAUSE_WITH_BGM resume start the saved track anew, since the stopped music can no
            // longer be resumed.
            m_bFullStop = false;
            if (m_iSavedBGM != -1)
                m_bRestartBGM = true;
        }
        Debug::Trace("SoundManager::Resume %d pausemenu", kind);
        return;
    }
    Debug::Trace("SoundManager::Resume %d", kind);
    switch (kind) {
    case PAUSE_FULL_STOP:
        m_bFullStop = false;
        m_bRestartBGM = false;
        RestartSavedBGM();
        break;
    case PAUSE_WITH_BGM:
        m_bBGMPaused = false;
        if (m_bRestartBGM) {
            m_bRestartBGM = false;
            RestartSavedBGM();
        } else if (audio && audio->GetBGMSwitch()) {
            audio->GetBGMManager()->ResumeAll();
        }
        if (audio)
            audio->ResumeAllSFX();
        break;
    case PAUSE_WITHOUT_BGM:
        if (audio)
            audio->ResumeAllSFX();
        break;
    // PAUSE_NESTED_IN_FULL_STOP ends up here and changes nothing, as the outer full stop still
    // holds.
    default: break;
    }
}

} // namespace Lumora
