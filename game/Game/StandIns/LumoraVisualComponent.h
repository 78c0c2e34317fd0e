#pragma once

#include <memory>
#include <string>

#include "Component.h"

namespace Lumora {

// Stand-in of the sprite visual component that is being built beside this
// shell: a "Visual"-family component that draws nothing. Delete this header
// when the real one lands.
class LumoraVisualComponent : public Vezaz::Component
{
public:
    static inline const Vezaz::RTTI sRTTI{"LumoraVisualComponent", &Vezaz::Component::sRTTI};
    static constexpr const char* FAMILY = "Visual";

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<LumoraVisualComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
    virtual void PlayAnim(const std::string&, int, int) {}
    virtual void PlayAnim(const std::string&, bool) {}
    virtual void StopAnim() {}
};

} // namespace Lumora
