#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "NPOwned.h"

class NPAudioChannel;

// A manager's fixed pool of channels. Slots start empty and get a channel on
// first use; the channels live until the cache goes. The preserved slots are
// reserved places that nothing fills.
//
// Slots are atomic because the sound thread walks the music channels while
// the main thread may fill an empty slot; the owners beside them are touched
// by the main thread only, and a channel is deleted only after that thread
// has been joined.
class NPAudioChannelCache
{
public:
    NPAudioChannelCache(unsigned int count, unsigned int preservedCount);
    ~NPAudioChannelCache();
    NPAudioChannelCache(const NPAudioChannelCache&) = delete;
    NPAudioChannelCache& operator=(const NPAudioChannelCache&) = delete;

    unsigned int GetCount() const { return m_count; }
    unsigned int GetPreservedCount() const { return m_preservedCount; }
    NPAudioChannel* GetChannel(unsigned int index) const;
    NPAudioChannel* GetPreserved(unsigned int index) const;
    // The channels that exist, in index order.
    std::vector<NPAudioChannel*> Channels() const;
    std::vector<NPAudioChannel*> PreservedChannels() const;

    // The first channel that holds the sound and is prepared or stopped.
    NPAudioChannel* getReplayReadyChannel(unsigned int soundId);
    // The first empty slot (given a new channel); else, among the channels
    // not playing, the one started most recently.
    NPAudioChannel* getLRUIdleChannel(unsigned int soundId);
    // The first empty slot (given a new channel); else the channel started
    // most recently, playing or not.
    NPAudioChannel* getLRUChannel(unsigned int soundId);
    // A preserved channel that holds the sound.
    NPAudioChannel* getPreservedChannel(unsigned int soundId);

private:
    NPAudioChannel* FillFirstEmpty();
    NPAudioChannel* Latest(bool idleOnly) const;

    unsigned int m_count;
    unsigned int m_preservedCount;
    std::vector<NPOwned<NPAudioChannel>> m_owned; // m_count entries
    std::unique_ptr<std::atomic<NPAudioChannel*>[]> m_channels;
    std::unique_ptr<std::atomic<NPAudioChannel*>[]> m_preserved;
};
