#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Component.h"
#include "GameEvents.h"

class NPAudioManager;

namespace Lumora {

// The entity's sound player: drives the engine's music manager (one music
// per component) and effect manager on the audio events the sound manager
// sends, and remembers which effect paths it played and which of them loop.
class LumoraAudioComponent : public Vezaz::Component
{
public:
    static const Vezaz::RTTI sRTTI;
    static constexpr const char* FAMILY = "Audio";
    static const char* const SOUND_PATH; // "Sound/"
    static const char* const* const SOUND_FILES;

    // "Sound/" + the table's name; "" for an id outside the table.
    static std::string SoundFilePath(int soundId);

    struct Effect
    {
        bool looping = false;
        int16_t id = -1; // the effect manager's id
    };

    void OnEvent(Vezaz::Event* event) override;
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override;
    void OnDestroy() override;
    const char* GetFamily() const override { return FAMILY; }

    void SetEnableStopBGMWhenDestroy(bool enable) { m_bStopBGMWhenDestroy = enable; }

    int16_t GetBGMId() const { return m_iBGMId; }
    const std::map<std::string, Effect>& GetEffects() const { return m_Effects; }

    // Whether the sound file opens; a found path is remembered for the rest
    // of the process, a missing one is tried again on the next request.
    static bool SoundFileExists(const std::string& path);
    // Forgets the remembered paths (tests that change the files).
    static void ForgetFoundFiles();

private:
    void PlayBGM(NPAudioManager& audio, const std::string& path);
    void PlaySFX(NPAudioManager& audio, const std::string& path, bool loop, bool secondMode);

    int16_t m_iBGMId = -1;
    bool m_bStopBGMWhenDestroy = true;
    std::map<std::string, Effect> m_Effects;
};

} // namespace Lumora
