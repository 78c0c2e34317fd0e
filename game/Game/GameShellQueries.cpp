/*
 * Tests Game::self before reading the flag, so asking early gives false.
 */
#include "GameShellQueries.h"

#include "Game.h"

namespace Lumora {

bool GameShellQueries::IsPauseMenuShown() const
{
    return Game::self != nullptr && Game::self->IsGamePauseMenu();
}

} // namespace Lumora
