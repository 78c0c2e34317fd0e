#pragma once

#include <memory>

#include "Component.h"

namespace Lumora {

// Stand-in of the audio component that is being built beside this shell:
// an "Audio"-family component that plays nothing. Delete this header when
// the real one lands.
class LumoraAudioComponent : public Vezaz::Component
{
public:
    static inline const Vezaz::RTTI sRTTI{"LumoraAudioComponent", &Vezaz::Component::sRTTI};
    static constexpr const char* FAMILY = "Audio";

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<LumoraAudioComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
};

} // namespace Lumora
