#pragma once

#include <string>

#include "AIComponent.h"

namespace Vezaz {

// Creates an entity named "DefEntity" from a template every `interval`
// seconds while enabled, placed at the spawner's local transform when both
// have a transform component. The remainder of an interval is dropped.
class SimpleSpawner : public AIComponent
{
public:
    static const RTTI sRTTI;
    static constexpr const char* SPAWNED_NAME = "DefEntity";

    const RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<SimpleSpawner>(); }
    // Settings: EntityTemplate, TimeInterval (seconds), DefaultEnable
    // (exactly "Yes" enables).
    void OnCreate(const TiXmlElement* element) override;
    void OnFinalize() override;
    void OnUpdate(float dt) override;

    std::string templateName;
    float interval = 0.0f;
    float elapsed = 0.0f;
};

} // namespace Vezaz
