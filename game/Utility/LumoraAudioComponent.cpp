/*
 * Turns audio events into calls on the music and effect managers. OnEvent filters by category and
 * type and hands play requests to PlayBGM or PlaySFX, which check that the file opens, load it for
 * an id and play it only if the matching switch is on. The ids are kept even while a switch is
 * off, and later stop, pause and resume events depend on them. OnDestroy uses the same ids to
 * decide what to stop.
 */
#include "LumoraAudioComponent.h"

#include <algorithm>
#include <set>

#include "Debug.h"
#include "Event.h"
#include "EventDefs.h"
#include "FileStream.h"
#include "NPAudioManager.h"
#include "SoundFileTable.h"
#include "SoundManager.h"

namespace Lumora {

const Vezaz::RTTI LumoraAudioComponent::sRTTI("LumoraAudioComponent", &Vezaz::Component::sRTTI);
const char* const LumoraAudioComponent::SOUND_PATH = "Sound/";
const char* const* const LumoraAudioComponent::SOUND_FILES = SOUND_FILE_TABLE;

namespace {

std::set<std::string>& FoundFiles()
{
    // One set shared by all components, created on first use.
    static std::set<std::string> found;
    return found;
}

} // namespace

std::string LumoraAudioComponent::SoundFilePath(int soundId)
{
    if (soundId < 0 || soundId >= SOUND_FILE_COUNT)
        return std::string();
    return std::string(SOUND_PATH) + SOUND_FILES[soundId];
}

bool LumoraAudioComponent::SoundFileExists(const std::string& path)
{
    if (FoundFiles().count(path) != 0)
        return true;
    Vezaz::FileStream file(path, "r");
    if (!file.IsOpen())
        return false;
    FoundFiles().insert(path);
    return true;
}

void LumoraAudioComponent::ForgetFoundFiles()
{
    FoundFiles().clear();
}

std::unique_ptr<Vezaz::Component> LumoraAudioComponent::Clone() const
{
    // The clone starts from the defaults: it takes over no music id, no effects and not the
    // stop-on-destroy setting.
    return std::make_unique<LumoraAudioComponent>();
}

void LumoraAudioComponent::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_ENTITY)
        return;
    // This range check needs the audio event values to stay contiguous, with play-music first and
    // forget-all last.
    if (event->type < EVENT_AUDIO_PLAY_BGM || event->type > EVENT_AUDIO_FORGET_ALL)
        return;
    // Every audio event is answered.
    event->Heard();
    NPAudioManager* audio = NPAudioManager::sInstance;
    // Play and stop-effect events must carry a std::string here; the cases that use it test for
    // null.
    const auto* path = static_cast<const std::string*>(event->data);
    switch (event->type) {
    case EVENT_AUDIO_PLAY_BGM:
        if (audio && path)
            PlayBGM(*audio, *path);
        break;
    case EVENT_AUDIO_STOP_BGM:
        if (audio && m_iBGMId != -1) {
            audio->GetBGMManager()->StopAll();
            m_iBGMId = -1;
        }
        break;
    case EVENT_AUDIO_PAUSE_BGM:
    case EVENT_AUDIO_RESUME_BGM:
        if (audio && m_iBGMId != -1 && audio->GetBGMSwitch()) {
            if (event->type == EVENT_AUDIO_PAUSE_BGM)
                audio->GetBGMManager()->PauseAll();
            else
                audio->GetBGMManager()->ResumeAll();
        }
        break;
    case EVENT_AUDIO_PLAY_SFX:
    case EVENT_AUDIO_PLAY_SFX_LOOP:
    case EVENT_AUDIO_PLAY_SFX_MODE2:
    case EVENT_AUDIO_PLAY_SFX_LOOP_MODE2:
        if (audio && path) {
            const bool loop =
                event->type == EVENT_AUDIO_PLAY_SFX_LOOP || event->type == EVENT_AUDIO_PLAY_SFX_LOOP_MODE2;
            // Relies on both second-mode events being numbered after the two plain effect events.
            const bool secondMode = event->type >= EVENT_AUDIO_PLAY_SFX_MODE2;
            PlaySFX(*audio, *path, loop, secondMode);
        }
        break;
    case EVENT_AUDIO_STOP_SFX:
        if (audio && path) {
            auto found = m_Effects.find(*path);
            if (found != m_Effects.end()) {
                audio->GetSFXManager()->Stop(found->second.id);
                // The entry stays, but with the flag cleared PlaySFX accepts this path again.
                found->second.looping = false;
            }
        }
        break;
    case EVENT_AUDIO_FORGET_ALL:
        // Only the bookkeeping goes; nothing is stopped, and a later stop event for a forgotten
        // path does nothing.
        m_iBGMId = -1;
        m_Effects.clear();
        break;
    default: break;
    }
}

void LumoraAudioComponent::PlayBGM(NPAudioManager& audio, const std::string& path)
{
    if (!SoundFileExists(path))
        return;
    NPBGMManagerNew* music = audio.GetBGMManager();
    const int id = music->AddBGM(path, true);
    if (id < 0) {
        // A damaged or unreadable file: nothing plays.
        Debug::Trace("LumoraAudioComponent: cannot load music %s\n", path.c_str());
        m_iBGMId = -1;
        return;
    }
    m_iBGMId = static_cast<int16_t>(id);
    const std::vector<int> playing = music->GetPlayingBGMId();
    // Music already playing is resumed instead of started again: with id 3 and a playing list of
    // {3} ResumeAll runs, with {5} or an empty list Play does.
    if (!playing.empty() && playing.front() == id) {
        if (audio.GetBGMSwitch())
            music->ResumeAll();
    } else if (audio.GetBGMSwitch()) {
        music->Play(id, true);
    }
}

void LumoraAudioComponent::PlaySFX(NPAudioManager& audio, const std::string& path, bool loop, bool secondMode)
{
    auto found = m_Effects.find(path);
    // A path marked as looping is not started a second time until a stop event clears the mark;
    // one-shot effects may repeat freely.
    if (found != m_Effects.end() && found->second.looping)
        return;
    if (!SoundFileExists(path))
        return;
    const int id = audio.GetSFXManager()->AddSFX(path, secondMode);
    if (id < 0) {
        Debug::Trace("LumoraAudioComponent: cannot load effect %s\n", path.c_str());
        return;
    }
    if (audio.GetSFXSwitch())
        audio.GetSFXManager()->Play(id, loop);
    m_Effects[path] = Effect{loop, static_cast<int16_t>(id)};
}

void LumoraAudioComponent::OnDestroy()
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    // Without music of its own the component leaves the music manager and the sound manager's
    // state alone.
    if (m_bStopBGMWhenDestroy && m_iBGMId != -1) {
        if (audio)
            audio->GetBGMManager()->StopAll();
        m_iBGMId = -1;
        if (SoundManager::self)
            SoundManager::self->SetNoBGM();
    }
    if (audio) {
        // Stops the last id of each remembered path, one-shots included, whatever the music
        // setting says.
        for (const auto& entry : m_Effects)
            audio->GetSFXManager()->Stop(entry.second.id);
    }
    m_Effects.clear();
    Vezaz::Component::OnDestroy();
}

} // namespace Lumora
