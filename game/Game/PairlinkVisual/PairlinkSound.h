#pragma once

#include "InstalledPort.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

class QuietPairlinkSound;

// How the board visuals sound (ids of the game's sound table): a port of
// the game, answered by its sound manager (installed in the game's wiring
// table); without it, as in tests that do not listen, sounds go nowhere.
class PairlinkSound : public InstalledPort<PairlinkSound, QuietPairlinkSound>
{
public:
    virtual ~PairlinkSound() = default;
    virtual void Play(Vezaz::Entity* entity, int soundId, bool loop) = 0;
    virtual void Stop(Vezaz::Entity* entity, int soundId) = 0;
};

class QuietPairlinkSound final : public PairlinkSound
{
public:
    void Play(Vezaz::Entity*, int, bool) override {}
    void Stop(Vezaz::Entity*, int) override {}
};

} // namespace Lumora
