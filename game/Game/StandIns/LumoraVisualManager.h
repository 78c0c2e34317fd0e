#pragma once

#include "EventListener.h"
#include "Singleton.h"

namespace Lumora {

// Stand-in of the sprite visual manager that is being built beside this
// shell: counts the listener's calls. Delete this header when the real one
// lands.
class LumoraVisualManager : public Vezaz::Updater,
                            public Vezaz::EventListener,
                            public Vezaz::Singleton<LumoraVisualManager>
{
public:
    void Update(float) override { ++updates; }
    void Display() { ++displays; }
    void OnEvent(Vezaz::Event*) override { ++events; }

    int updates = 0;
    int displays = 0;
    int events = 0;
};

} // namespace Lumora
