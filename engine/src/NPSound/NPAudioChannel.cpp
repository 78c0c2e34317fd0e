/*
 * Wraps one platform channel record and forwards playback calls to it. PrepareAudio attaches a
 * sound, Play starts it and stamps the time, and Update has to be called repeatedly to refill a
 * streamed sound. The stamp lets channels be compared by when they were last started.
 */
#include "NPAudioChannel.h"

#include <chrono>

NP_IMPLEMENT_RTTI(NPAudioChannel, NPObjectRef)

namespace {

int64_t PlayStamp()
{
    auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    int64_t seconds = now / 1000000;
    int64_t micros = now % 1000000;
    // The microseconds stay below 1000000 and so never reach the high half, which makes a later
    // stamp compare greater: 5.25 s becomes (5 << 32) | 250000.
    return (seconds << 32) | micros;
}

} // namespace

NPAudioChannel::NPAudioChannel() : m_pChannel(v3oSoundCreateChannel()) {}

NPAudioChannel::~NPAudioChannel()
{
    int state = GetState();
    if (state == V3O_SOUND_PLAYING || state == V3O_SOUND_PAUSED)
        Stop();
    // The record still exists here; its Releaser runs only after this body, when m_pChannel is
    // destroyed.
    v3oSoundUnPrepareChannel(m_pChannel.get());
}

bool NPAudioChannel::PrepareAudio(const _v3oSoundInfo* info)
{
    int state = GetState();
    if (state == V3O_SOUND_PLAYING || state == V3O_SOUND_PAUSED) {
        Stop();
        v3oSoundUnPrepareChannel(m_pChannel.get());
    }
    return v3oSoundPrepareChannel(m_pChannel.get(), info) == 0;
}

void NPAudioChannel::Play(bool loop)
{
    m_playTime = PlayStamp();
    v3oSoundChannelPlay(m_pChannel.get(), loop);
}

void NPAudioChannel::Pause()
{
    v3oSoundChannelPause(m_pChannel.get());
}

void NPAudioChannel::Resume()
{
    // Leaves m_playTime alone, so a resumed sound keeps the age of its last Play.
    v3oSoundChannelPlay(m_pChannel.get(), v3oSoundGetLoop(m_pChannel.get()));
}

void NPAudioChannel::Stop()
{
    v3oSoundChannelStop(m_pChannel.get());
}

void NPAudioChannel::SetVolumn(int volume)
{
    v3oSetSoundChannelVolume(m_pChannel.get(), volume + m_volumeOffset);
}

int NPAudioChannel::GetState()
{
    return v3oSoundGetState(m_pChannel.get());
}

const _v3oSoundInfo* NPAudioChannel::GetCurrentSoundInfo()
{
    return v3oSoundGetCurrentInfo(m_pChannel.get());
}

bool NPAudioChannel::Holds(unsigned int soundId)
{
    const _v3oSoundInfo* info = GetCurrentSoundInfo();
    return info && info->soundId == soundId;
}

void NPAudioChannel::Update()
{
    v3oSoundUpdateBuffer(m_pChannel.get());
}
