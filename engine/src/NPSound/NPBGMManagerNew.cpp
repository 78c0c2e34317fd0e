/*
 * Plays music on a channel pool that a background thread refills. AcquireAudioResource builds the
 * cache and then starts the thread; ReleaseAudioResource signals the thread, joins it and only
 * then drops the cache the thread reads. The constructor and destructor use the same pair, and
 * m_acquired turns a repeated call into a no-op. Pausing, resuming or stopping everything covers
 * the ordinary channels first, then the preserved ones.
 */
#include "NPBGMManagerNew.h"

#include <chrono>

#include "NPAudioChannel.h"
#include "v3oThread.h"

NP_IMPLEMENT_RTTI(NPBGMManagerNew, NPAudioSoundManager)

NPBGMManagerNew::NPBGMManagerNew()
{
    AcquireAudioResource();
}

NPBGMManagerNew::~NPBGMManagerNew()
{
    // Has to happen in this destructor: the thread uses this class's mutex and condition variable,
    // which are destroyed before the base class and its cache.
    ReleaseAudioResource();
}

void NPBGMManagerNew::AcquireAudioResource()
{
    if (m_acquired)
        return;
    // The thread reads m_cache as it starts, so the cache must exist before the thread is created.
    m_cache = std::make_unique<NPAudioChannelCache>(kChannels, kPreservedChannels);
    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        // Clears the request left by an earlier release; otherwise the new thread would leave its
        // loop at once.
        m_stopRequest = false;
    }
    // Without a thread the music plays its first three seconds only.
    m_threadRunning = m3ethread_create(&m_thread, nullptr, &NPBGMManagerNew::SoundThreadEntry, this) == 0;
    m_acquired = true;
}

void NPBGMManagerNew::ReleaseAudioResource()
{
    if (!m_acquired)
        return;
    {
        std::lock_guard<std::mutex> guard(m_stopLock);
        // Set under the lock so that the thread cannot test the flag, miss the notification and
        // then sleep out its full wait.
        m_stopRequest = true;
    }
    // Woken at once rather than at the end of its wait.
    m_stopSignal.notify_all();
    if (m_threadRunning)
        pthread_join(m_thread, nullptr);
    m_threadRunning = false;
    m_cache.reset();
    m_acquired = false;
}

void* NPBGMManagerNew::SoundThreadEntry(void* manager)
{
    static_cast<NPBGMManagerNew*>(manager)->SoundThread();
    return nullptr;
}

void NPBGMManagerNew::SoundThread()
{
    // The cache stays until this thread has been joined.
    NPAudioChannelCache* cache = m_cache.get();
    std::unique_lock<std::mutex> guard(m_stopLock);
    while (!m_stopRequest) {
        // The wait gives true only when a stop is requested; a timeout gives false and leads to a
        // refill.
        if (m_stopSignal.wait_for(guard, std::chrono::milliseconds(kRefillMilliseconds),
                                  [this] { return m_stopRequest; }))
            break;
        // Released during the refill so that a stop request need not wait for the lock. The loop
        // condition sees the request after the lock is taken again.
        guard.unlock();
        for (unsigned int i = 0; i < cache->GetCount(); ++i) {
            if (NPAudioChannel* channel = cache->GetChannel(i))
                channel->Update();
        }
        guard.lock();
    }
}

bool NPBGMManagerNew::Resume(int id)
{
    // The || stops at the first success, so a preserved channel that resumes keeps the ordinary
    // one from being tried.
    return ResumePreserved(id) || NPAudioSoundManager::Resume(id);
}

void NPBGMManagerNew::PauseAll()
{
    NPAudioSoundManager::PauseAll();
    PauseAllPreserved();
}

void NPBGMManagerNew::ResumeAll()
{
    NPAudioSoundManager::ResumeAll();
    ResumeAllPreserved();
}

void NPBGMManagerNew::StopAll()
{
    NPAudioSoundManager::StopAll();
    StopAllPreserved();
}

std::vector<int> NPBGMManagerNew::GetPlayingBGMId()
{
    std::vector<int> ids = PlayingIds(Channels());
    std::vector<int> preserved = GetPlayingBGMIdPreserved();
    ids.insert(ids.end(), preserved.begin(), preserved.end());
    return ids;
}

void NPBGMManagerNew::PlayPreserved(int id, bool loop)
{
    if (!GetSoundInfo(id) || !m_cache)
        return;
    if (NPAudioChannel* channel = m_cache->getPreservedChannel(static_cast<unsigned int>(id))) {
        channel->SetVolumn(m_volume);
        channel->Play(loop);
    }
}

bool NPBGMManagerNew::ResumePreserved(int id)
{
    if (!GetSoundInfo(id) || !m_cache)
        return false;
    NPAudioChannel* channel = m_cache->getPreservedChannel(static_cast<unsigned int>(id));
    if (!channel || channel->GetState() != V3O_SOUND_PAUSED)
        return false;
    channel->Resume();
    return true;
}

void NPBGMManagerNew::ResumeAllPreserved()
{
    ResumeChannels(PreservedChannels());
}

void NPBGMManagerNew::PauseAllPreserved()
{
    PauseChannels(PreservedChannels());
}

void NPBGMManagerNew::StopAllPreserved()
{
    StopChannels(PreservedChannels());
}

std::vector<int> NPBGMManagerNew::GetPlayingBGMIdPreserved()
{
    return PlayingIds(PreservedChannels());
}
