#pragma once

#include "ComponentManager.h"
#include "VisualComponent.h"
#include "Singleton.h"

namespace Vezaz {

class VisualManager : public ComponentManager<VisualComponent>, public Singleton<VisualManager>
{
public:
    void Update(float dt) override { UpdateActive(dt); }
    // The listener draws the sprite world; the framework draws nothing.
    void Display() {}
};

} // namespace Vezaz
