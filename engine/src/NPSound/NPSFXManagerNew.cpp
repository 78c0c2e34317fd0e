/*
 * Plays effects on a channel pool that Update refills on the caller's thread. The cache pointer is
 * itself the acquired state, so repeated acquire or release calls change nothing.
 */
#include "NPSFXManagerNew.h"

#include "NPAudioChannel.h"

NP_IMPLEMENT_RTTI(NPSFXManagerNew, NPAudioSoundManager)

NPSFXManagerNew::NPSFXManagerNew()
{
    AcquireAudioResource();
}

NPSFXManagerNew::~NPSFXManagerNew()
{
    ReleaseAudioResource();
}

void NPSFXManagerNew::AcquireAudioResource()
{
    if (!m_cache)
        m_cache = std::make_unique<NPAudioChannelCache>(kChannels, kPreservedChannels);
}

void NPSFXManagerNew::ReleaseAudioResource()
{
    m_cache.reset();
}

void NPSFXManagerNew::Stop(int id)
{
    if (!GetSoundInfo(id))
        return;
    for (NPAudioChannel* channel : Channels()) {
        // The search goes on after a match, because the same effect can be held by several
        // channels at once.
        if (!channel->Holds(static_cast<unsigned int>(id)))
            continue;
        int state = channel->GetState();
        if (state == V3O_SOUND_PLAYING || state == V3O_SOUND_PAUSED)
            channel->Stop();
    }
}

void NPSFXManagerNew::Update(float)
{
    for (NPAudioChannel* channel : Channels())
        channel->Update();
}
