#pragma once

#include "Component.h"

namespace Vezaz {

// Behaviour family. The manager updates AI components whether enabled or
// not; subclasses consult `enabled`, which events (10, 3) and (10, 4) set
// and clear.
class AIComponent : public Component
{
public:
    static const RTTI sRTTI;
    static constexpr const char* FAMILY = "AI";

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<AIComponent>(); }
    const char* GetFamily() const override { return FAMILY; }
    void OnEvent(Event* event) override;
    void OnFinalize() override;
    void OnDetached() override;

    bool IsEnabled() const { return enabled; }

    bool enabled = false;
};

} // namespace Vezaz
