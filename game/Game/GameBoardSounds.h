#pragma once

#include "PairlinkSound.h"

namespace Lumora {

// The board visuals' sounds through the game's sound manager (looked up
// when asked; without it nothing plays).
class GameBoardSounds final : public PairlinkSound
{
public:
    void Play(Vezaz::Entity* entity, int soundId, bool loop) override;
    void Stop(Vezaz::Entity* entity, int soundId) override;
};

} // namespace Lumora
