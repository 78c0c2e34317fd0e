#pragma once

#include "NPAudioSoundManager.h"

// Effects: ten channels, refilled once per frame on the main thread.
class NPSFXManagerNew : public NPAudioSoundManager
{
    NP_DECLARE_RTTI

public:
    static constexpr unsigned int kChannels = 10;
    static constexpr unsigned int kPreservedChannels = 2;

    // Acquires its resources.
    NPSFXManagerNew();
    ~NPSFXManagerNew() override;

    int AddSFX(const std::string& fileName, bool streamed) { return AddSound(fileName, streamed); }
    // Stops every channel that holds the id and plays or is paused.
    void Stop(int id);

    void AcquireAudioResource() override;
    void ReleaseAudioResource() override;
    // One refill of every effect channel.
    void Update(float frameTime) override;
};
