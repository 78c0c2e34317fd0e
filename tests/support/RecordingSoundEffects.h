#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Component.h"
#include "Event.h"
#include "GameEvents.h"
#include "RTTI.h"

// A component that records the sound effects its entity is asked to play:
// the file path of each play request (plain, looped or of the second play
// mode), in order. Added beside the entity's audio component, which still
// plays them; the sound manager sends them only to an entity that has one.
class RecordingSoundEffects : public Vezaz::Component
{
public:
    static inline const Vezaz::RTTI sRTTI{"RecordingSoundEffects", &Vezaz::Component::sRTTI};
    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<RecordingSoundEffects>(); }
    const char* GetFamily() const override { return "SoundEffectRecorder"; }
    void OnEvent(Vezaz::Event* event) override
    {
        if (event == nullptr || event->data == nullptr)
            return;
        switch (event->type) {
        case Lumora::EVENT_AUDIO_PLAY_SFX:
        case Lumora::EVENT_AUDIO_PLAY_SFX_LOOP:
        case Lumora::EVENT_AUDIO_PLAY_SFX_MODE2:
        case Lumora::EVENT_AUDIO_PLAY_SFX_LOOP_MODE2: played.push_back(*static_cast<const std::string*>(event->data)); break;
        default: break;
        }
    }

    std::vector<std::string> played;
};
