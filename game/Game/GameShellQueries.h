#pragma once

#include "ShellQueries.h"

namespace Lumora {

// The game's answer to its lower libraries: the running game's pause menu
// flag (none without a game).
class GameShellQueries final : public ShellQueries
{
public:
    bool IsPauseMenuShown() const override;
};

} // namespace Lumora
