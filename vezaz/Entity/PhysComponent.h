#pragma once

#include "Component.h"

namespace Vezaz {

class PhysComponent : public Component
{
public:
    static const RTTI sRTTI;
    static constexpr const char* FAMILY = "Physics";

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<PhysComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
    // Registers with the family's manager under the owner's id.
    void OnFinalize() override;
    void OnDetached() override;
};

} // namespace Vezaz
