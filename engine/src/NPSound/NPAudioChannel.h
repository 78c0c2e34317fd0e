#pragma once

#include <cstdint>
#include <memory>

#include "NPObjectRef.h"
#include "v3oSound.h"

// One engine channel: a platform channel record that plays one registered
// sound at a time.
class NPAudioChannel : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    NPAudioChannel();
    // Stops a playing or paused sound, unprepares, releases the record.
    ~NPAudioChannel() override;

    // Holds the sound from now on (a playing or paused one is stopped and
    // unprepared first); false when the sound cannot be prepared.
    bool PrepareAudio(const _v3oSoundInfo* info);
    // Stamps playTime and starts the sound.
    void Play(bool loop);
    void Pause();
    // Plays again with the loop flag of the last Play.
    void Resume();
    void Stop();
    // 0-100; the channel's volume offset is added.
    void SetVolumn(int volume);
    int GetState();
    const _v3oSoundInfo* GetCurrentSoundInfo();
    // True when the channel holds the sound with this id.
    bool Holds(unsigned int soundId);
    // One refill of a streamed sound.
    void Update();

    // The time of the last Play: seconds in the high half, microseconds in
    // the low half; 0 before the first Play.
    int64_t GetPlayTime() const { return m_playTime; }
    v3oSoundChannel* GetPlatformChannel() const { return m_pChannel.get(); }

private:
    struct Releaser
    {
        void operator()(v3oSoundChannel* channel) const { v3oSoundReleaseChannel(channel); }
    };

    std::unique_ptr<v3oSoundChannel, Releaser> m_pChannel;
    int64_t m_playTime = 0;
    int m_volumeOffset = 0;
};
