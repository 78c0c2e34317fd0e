#pragma once

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "NPAudioSoundManager.h"

// Music: one channel, refilled from its file by the sound thread every
// 300 ms while the audio resources are acquired. A new music id replaces
// the music that plays. The preserved channels are reserved places that
// nothing fills, so the preserved operations find none.
class NPBGMManagerNew : public NPAudioSoundManager
{
    NP_DECLARE_RTTI

public:
    static constexpr unsigned int kChannels = 1;
    static constexpr unsigned int kPreservedChannels = 5;
    static constexpr int kRefillMilliseconds = 300;

    // Acquires its resources: the sound thread starts.
    NPBGMManagerNew();
    ~NPBGMManagerNew() override;

    int AddBGM(const std::string& fileName, bool streamed) { return AddSound(fileName, streamed); }

    bool Resume(int id) override;
    void PauseAll() override;
    void ResumeAll() override;
    void StopAll() override;
    // The ids of the playing channels in index order, then of the playing
    // preserved channels.
    std::vector<int> GetPlayingBGMId();

    void PlayPreserved(int id, bool loop);
    bool ResumePreserved(int id);
    void ResumeAllPreserved();
    void PauseAllPreserved();
    void StopAllPreserved();
    std::vector<int> GetPlayingBGMIdPreserved();

    void AcquireAudioResource() override;
    // Stops the sound thread and waits for it before the channels go.
    void ReleaseAudioResource() override;
    // Music is refilled by the sound thread, not per frame.
    void Update(float) override {}

    bool IsAcquired() const { return m_acquired; }

protected:
    bool PlayChecksPreserved() const override { return true; }

private:
    static void* SoundThreadEntry(void* manager);
    void SoundThread();

    bool m_acquired = false;
    std::mutex m_stopLock;
    std::condition_variable m_stopSignal;
    bool m_stopRequest = false;
    pthread_t m_thread{};
    bool m_threadRunning = false;
};
