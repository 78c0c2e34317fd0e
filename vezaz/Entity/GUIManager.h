#pragma once

#include "ComponentManager.h"
#include "GUIComponent.h"
#include "Singleton.h"

namespace Vezaz {

class GUIManager : public ComponentManager<GUIComponent>, public Singleton<GUIManager>
{
public:
    void Update(float dt) override { UpdateActive(dt); }
    // The listener draws the GUI; the framework draws nothing.
    void Display() {}
};

} // namespace Vezaz
