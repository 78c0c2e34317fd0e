/*
 * Keeps a fixed number of channel slots, creates their channels on first need and picks one for a
 * sound. m_owned holds the channels, while m_channels publishes the same pointers as atomics for
 * lookups. A sound can reuse a channel that already holds it, or take a new or recently started
 * one. The preserved slots are a separate table, searched only by sound id.
 */
#include "NPAudioChannelCache.h"

#include "NPAudioChannel.h"

NPAudioChannelCache::NPAudioChannelCache(unsigned int count, unsigned int preservedCount)
    : m_count(count), m_preservedCount(preservedCount), m_owned(count),
      m_channels(new std::atomic<NPAudioChannel*>[count]), m_preserved(new std::atomic<NPAudioChannel*>[preservedCount])
{
    // Before C++20, new std::atomic[] leaves the pointers uninitialised, and the lookups rely on
    // null for an empty slot.
    for (unsigned int i = 0; i < m_count; ++i)
        m_channels[i] = nullptr;
    for (unsigned int i = 0; i < m_preservedCount; ++i)
        m_preserved[i] = nullptr;
}

NPAudioChannelCache::~NPAudioChannelCache()
{
    // In index order, each slot emptied before its channel goes.
    for (unsigned int i = 0; i < m_count; ++i) {
        m_channels[i] = nullptr;
        m_owned[i].reset();
    }
}

NPAudioChannel* NPAudioChannelCache::GetChannel(unsigned int index) const
{
    return index < m_count ? m_channels[index].load() : nullptr;
}

NPAudioChannel* NPAudioChannelCache::GetPreserved(unsigned int index) const
{
    return index < m_preservedCount ? m_preserved[index].load() : nullptr;
}

namespace {

// A snapshot without the empty slots, so a position in the result need not match the slot index:
// slots {A, null, B} give {A, B}.
std::vector<NPAudioChannel*> Existing(const std::atomic<NPAudioChannel*>* slots, unsigned int count)
{
    std::vector<NPAudioChannel*> out;
    for (unsigned int i = 0; i < count; ++i) {
        if (NPAudioChannel* channel = slots[i])
            out.push_back(channel);
    }
    return out;
}

} // namespace

std::vector<NPAudioChannel*> NPAudioChannelCache::Channels() const
{
    return Existing(m_channels.get(), m_count);
}

std::vector<NPAudioChannel*> NPAudioChannelCache::PreservedChannels() const
{
    return Existing(m_preserved.get(), m_preservedCount);
}

NPAudioChannel* NPAudioChannelCache::getReplayReadyChannel(unsigned int soundId)
{
    for (unsigned int i = 0; i < m_count; ++i) {
        NPAudioChannel* channel = m_channels[i];
        if (!channel || !channel->Holds(soundId))
            continue;
        int state = channel->GetState();
        // A playing or paused channel with this sound is passed over, so replaying does not cut it
        // off. The sound is still attached, so it need not be prepared again.
        if (state == V3O_SOUND_PREPARED || state == V3O_SOUND_STOPPED)
            return channel;
    }
    return nullptr;
}

// Creates channels until all slots are filled, and only then reuses one. Null means that each
// channel is playing.
NPAudioChannel* NPAudioChannelCache::getLRUIdleChannel(unsigned int)
{
    if (NPAudioChannel* fresh = FillFirstEmpty())
        return fresh;
    return Latest(true);
}

// Unlike getLRUIdleChannel, this may return a channel that is still playing, whose sound is lost
// when another is prepared on it.
NPAudioChannel* NPAudioChannelCache::getLRUChannel(unsigned int)
{
    if (NPAudioChannel* fresh = FillFirstEmpty())
        return fresh;
    return Latest(false);
}

NPAudioChannel* NPAudioChannelCache::getPreservedChannel(unsigned int soundId)
{
    for (unsigned int i = 0; i < m_preservedCount; ++i) {
        NPAudioChannel* channel = m_preserved[i];
        // The state is not checked, so the channel returned may be playing.
        if (channel && channel->Holds(soundId))
            return channel;
    }
    return nullptr;
}

NPAudioChannel* NPAudioChannelCache::FillFirstEmpty()
{
    for (unsigned int i = 0; i < m_count; ++i) {
        if (!m_owned[i]) {
            m_owned[i] = NPMakeOwned<NPAudioChannel>();
            // Published only after the channel is fully constructed, so a reader of m_channels
            // sees null or a usable channel.
            m_channels[i] = m_owned[i].get();
            return m_owned[i].get();
        }
    }
    return nullptr;
}

NPAudioChannel* NPAudioChannelCache::Latest(bool idleOnly) const
{
    // The most recently started one; on equal times the earlier index.
    NPAudioChannel* best = nullptr;
    for (unsigned int i = 0; i < m_count; ++i) {
        NPAudioChannel* channel = m_channels[i];
        // Only playing counts as busy; a paused channel can be chosen as idle.
        if (!channel || (idleOnly && channel->GetState() == V3O_SOUND_PLAYING))
            continue;
        // Stamps 3, 7, 7 pick index 1. A channel never played has stamp 0 and wins only when no
        // other candidate has been started.
        if (!best || channel->GetPlayTime() > best->GetPlayTime())
            best = channel;
    }
    return best;
}
