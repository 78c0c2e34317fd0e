#pragma once

#include <functional>

namespace Vezaz {
class Entity;
}

namespace Lumora {

// How the board visuals sound (ids of the game's sound table). The game
// hands in its sound manager's calls; until then, and in tests that do not
// listen, sounds go nowhere. Kept apart from the sound manager so that the
// visuals' library does not depend on it.
class PairlinkSound
{
public:
    using Player = std::function<void(Vezaz::Entity* entity, int soundId, bool loop)>;
    using Stopper = std::function<void(Vezaz::Entity* entity, int soundId)>;

    static void Set(Player play, Stopper stop);
    static void Play(Vezaz::Entity* entity, int soundId, bool loop = false);
    static void Stop(Vezaz::Entity* entity, int soundId);
};

} // namespace Lumora
