#pragma once

#include "EventListener.h"
#include "Singleton.h"

namespace Lumora {

// Clears the stage between screens: the screen loader resets the world
// when it switches screens.
class World : public Vezaz::Updater, public Vezaz::Singleton<World>
{
public:
    // Removes every entity a reset does not keep, then every page.
    void Reset();
    void Update(float) override {}
};

} // namespace Lumora
