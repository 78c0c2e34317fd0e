#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietShellQueries;

// What the game's lower libraries (the sound manager) ask of the game's
// shell: whether the game's pause menu is open. The game installs its
// answer.
class ShellQueries : public InstalledPort<ShellQueries, QuietShellQueries>
{
public:
    virtual ~ShellQueries() = default;

    virtual bool IsPauseMenuShown() const = 0;
};

// Without a game no pause menu is open.
class QuietShellQueries final : public ShellQueries
{
public:
    bool IsPauseMenuShown() const override { return false; }
};

} // namespace Lumora
