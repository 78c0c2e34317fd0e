#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "NPAudioChannelCache.h"
#include "NPIDAllocator.h"
#include "NPObjectRef.h"
#include "v3oSound.h"

// What the music and the effect manager share: sounds registered once by
// file name and played by id (1-255; -1 for none) on a fixed pool of
// channels that exists while the audio resources are acquired.
class NPAudioSoundManager : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static constexpr int kNoSound = -1;
    static constexpr unsigned int kTableSize = 256;

    // Frees the registered sounds; subclasses release their resources.
    ~NPAudioSoundManager() override;

    // Plays the sound: a paused channel of it resumes; otherwise a channel
    // is chosen (replay-ready, else idle, else the busy one, stopped), given
    // the sound unless it already holds it in memory, and started at the
    // manager's volume. Unknown ids do nothing.
    void Play(int id, bool loop);
    // True when a paused channel of the id was resumed.
    virtual bool Resume(int id);
    virtual void PauseAll();
    virtual void ResumeAll();
    virtual void StopAll();

    virtual void AcquireAudioResource() = 0;
    virtual void ReleaseAudioResource() = 0;
    virtual void Update(float frameTime) = 0;

    int GetVolume() const { return m_volume; }
    void SetVolume(int volume) { m_volume = volume; }
    // The registered sound with this id, or null.
    const _v3oSoundInfo* GetSoundInfo(int id) const;
    // The channel pool; null while the resources are released.
    NPAudioChannelCache* GetCache() const { return m_cache.get(); }

protected:
    NPAudioSoundManager();

    // The id of the sound registered from this file (registering it first).
    int AddSound(const std::string& fileName, bool streamed);
    // A channel of the cache that holds the sound and is paused.
    NPAudioChannel* FindPaused(unsigned int soundId) const;
    // The cache's channels (or preserved channels); none while released.
    std::vector<NPAudioChannel*> Channels() const;
    std::vector<NPAudioChannel*> PreservedChannels() const;
    // The shared operations on a list of channels.
    static void PauseChannels(const std::vector<NPAudioChannel*>& channels);
    static void ResumeChannels(const std::vector<NPAudioChannel*>& channels);
    static void StopChannels(const std::vector<NPAudioChannel*>& channels);
    static std::vector<int> PlayingIds(const std::vector<NPAudioChannel*>& channels);

    // Whether Play looks at the preserved channels first.
    virtual bool PlayChecksPreserved() const { return false; }

    int m_volume = 100;
    NPIDAllocator m_ids;
    // A registered sound: the description the channels are given, and the
    // storage its data and file name point into.
    struct Sound
    {
        _v3oSoundInfo info{};
        std::unique_ptr<unsigned char[]> data;
        std::string fileName;
    };
    std::array<std::unique_ptr<Sound>, kTableSize> m_sounds;
    std::unique_ptr<NPAudioChannelCache> m_cache;
};
