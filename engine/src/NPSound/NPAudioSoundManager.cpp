/*
 * Registers sounds in a table indexed by id and plays them on pooled channels. AddSound loads a
 * file and returns its id; Play turns that id back into the stored description and hands it to a
 * channel, so a sound has to be registered before it can play. The table does not depend on the
 * channel cache: ids stay valid while the resources are released, when the channel lists are empty
 * and Play does nothing.
 */
#include "NPAudioSoundManager.h"

#include "NPAudioChannel.h"
#include "NPAudioLoader.h"

NP_IMPLEMENT_RTTI(NPAudioSoundManager, NPObjectRef)

NPAudioSoundManager::NPAudioSoundManager() : m_ids(kTableSize)
{
    // Id 0 is never a sound.
    m_ids.AllocID();
}

NPAudioSoundManager::~NPAudioSoundManager() = default;

const _v3oSoundInfo* NPAudioSoundManager::GetSoundInfo(int id) const
{
    // Turns away kNoSound (-1), the reserved id 0 and anything from 256 up, so the index below is
    // in range. An id within range that was not handed out finds an empty slot and gives null too.
    if (id <= 0 || static_cast<unsigned int>(id) >= kTableSize)
        return nullptr;
    const std::unique_ptr<Sound>& sound = m_sounds[static_cast<size_t>(id)];
    return sound ? &sound->info : nullptr;
}

int NPAudioSoundManager::AddSound(const std::string& fileName, bool streamed)
{
    // A file that is already registered keeps its first id, and the streamed flag of the repeated
    // call has no effect.
    for (const std::unique_ptr<Sound>& sound : m_sounds) {
        if (sound && fileName == sound->fileName)
            return static_cast<int>(sound->info.soundId);
    }
    NPAudioLoader* loader = NPAudioLoader::sInstance;
    if (!loader || !loader->ReadAudioFileSupport(fileName))
        return kNoSound;
    NPAudioReadResult read;
    if (!loader->Read(fileName, read, !streamed))
        return kNoSound;
    auto sound = std::make_unique<Sound>();
    sound->data.reset(read.data); // the loader hands the PCM over

    // A full table hands out no id: the sound is not registered.
    unsigned int id = m_ids.AllocID();
    // Returning here destroys the local Sound, which frees the data it took from the loader.
    if (id == NPIDAllocator::kNoID || id >= kTableSize)
        return kNoSound;
    sound->fileName = fileName;
    _v3oSoundInfo* info = &sound->info;
    info->data = sound->data.get();
    info->dataSize = read.dataSize;
    info->frequency = read.frequency;
    info->format = read.format;
    info->bitsPerSample = read.bitsPerSample;
    info->dataOffset = read.dataOffset;
    info->channels = read.channels;
    info->byteRate = read.byteRate;
    info->decoder = read.decoder;
    info->streamed = streamed ? 1 : 0;
    // Points into the string inside the heap-allocated Sound. Moving the unique_ptr into the table
    // does not move the Sound, so this and the data pointer stay valid, but fileName must not
    // change afterwards.
    info->fileName = &sound->fileName[0];
    info->soundId = id;
    m_sounds[id] = std::move(sound);
    return static_cast<int>(id);
}

NPAudioChannel* NPAudioSoundManager::FindPaused(unsigned int soundId) const
{
    for (NPAudioChannel* channel : Channels()) {
        if (channel->Holds(soundId) && channel->GetState() == V3O_SOUND_PAUSED)
            return channel;
    }
    return nullptr;
}

void NPAudioSoundManager::Play(int id, bool loop)
{
    const _v3oSoundInfo* info = GetSoundInfo(id);
    if (!info || !m_cache)
        return;
    unsigned int soundId = static_cast<unsigned int>(id);

    if (PlayChecksPreserved()) {
        NPAudioChannel* preserved = m_cache->getPreservedChannel(soundId);
        if (preserved && preserved->GetState() == V3O_SOUND_PAUSED) {
            preserved->Resume();
            return;
        }
    }
    // A resumed sound is not given the loop flag or m_volume; those reach a channel only through
    // the start at the end of this method.
    if (NPAudioChannel* paused = FindPaused(soundId)) {
        paused->Resume();
        return;
    }

    NPAudioChannel* channel = m_cache->getReplayReadyChannel(soundId);
    if (!channel)
        channel = m_cache->getLRUIdleChannel(soundId);
    // Every channel is busy. With a pool of one playing id 3, Play(5) finds no replay-ready and no
    // idle channel, so the busy one is stopped here and then prepared with 5.
    if (!channel) {
        channel = m_cache->getLRUChannel(soundId);
        if (channel)
            channel->Stop();
    }
    if (!channel)
        return;

    // A sound in memory the channel already holds replays from its buffer.
    if (!channel->Holds(soundId) || info->streamed) {
        // Also reached for a streamed sound the channel already holds, so a stream is prepared
        // again at each start. If that fails, nothing is started.
        if (!channel->PrepareAudio(info))
            return;
    }
    channel->SetVolumn(m_volume);
    channel->Play(loop);
}

bool NPAudioSoundManager::Resume(int id)
{
    if (!GetSoundInfo(id))
        return false;
    NPAudioChannel* paused = FindPaused(static_cast<unsigned int>(id));
    if (!paused)
        return false;
    paused->Resume();
    return true;
}

std::vector<NPAudioChannel*> NPAudioSoundManager::Channels() const
{
    return m_cache ? m_cache->Channels() : std::vector<NPAudioChannel*>();
}

std::vector<NPAudioChannel*> NPAudioSoundManager::PreservedChannels() const
{
    return m_cache ? m_cache->PreservedChannels() : std::vector<NPAudioChannel*>();
}

void NPAudioSoundManager::PauseChannels(const std::vector<NPAudioChannel*>& channels)
{
    for (NPAudioChannel* channel : channels) {
        if (channel->GetState() == V3O_SOUND_PLAYING)
            channel->Pause();
    }
}

void NPAudioSoundManager::ResumeChannels(const std::vector<NPAudioChannel*>& channels)
{
    for (NPAudioChannel* channel : channels) {
        // Goes by state alone, so a channel paused before the last PauseAll resumes with the
        // others.
        if (channel->GetState() == V3O_SOUND_PAUSED)
            channel->Resume();
    }
}

void NPAudioSoundManager::StopChannels(const std::vector<NPAudioChannel*>& channels)
{
    for (NPAudioChannel* channel : channels)
        channel->Stop();
}

std::vector<int> NPAudioSoundManager::PlayingIds(const std::vector<NPAudioChannel*>& channels)
{
    std::vector<int> ids;
    for (NPAudioChannel* channel : channels) {
        // A channel can be without a sound, hence the null test. A sound playing on two channels
        // puts its id in the list twice.
        const _v3oSoundInfo* info = channel->GetCurrentSoundInfo();
        if (info && channel->GetState() == V3O_SOUND_PLAYING)
            ids.push_back(static_cast<int>(info->soundId));
    }
    return ids;
}

void NPAudioSoundManager::PauseAll()
{
    PauseChannels(Channels());
}

void NPAudioSoundManager::ResumeAll()
{
    ResumeChannels(Channels());
}

void NPAudioSoundManager::StopAll()
{
    StopChannels(Channels());
}
