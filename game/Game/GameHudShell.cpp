/*
 * Forwards the pause flag to the running game and the other requests to the rules component of the
 * given entity. Targets are looked up on each call; a missing one means no action, or false.
 */
#include "GameHudShell.h"

#include "Game.h"
#include "PairlinkAI.h"

namespace Lumora {

namespace {

// The rules component of the game entity, or null.
PairlinkAI* RulesOf(Vezaz::Entity* game)
{
    return PairlinkAI::Of(game);
}

} // namespace

void GameHudShell::SetPauseMenuOpen(bool open)
{
    if (Game::self != nullptr)
        Game::self->SetGamePauseMenu(open);
}

bool GameHudShell::IsPlaying(Vezaz::Entity* game) const
{
    // Any pause level but 0 counts as not playing, whatever the rules say.
    if (Game::self == nullptr || Game::self->GetPauseLevel() != 0 || game == nullptr)
        return false;
    const PairlinkAI* rules = RulesOf(game);
    return rules != nullptr && rules->CanUpdate();
}

void GameHudShell::PlayMusic(Vezaz::Entity* game)
{
    if (PairlinkAI* rules = RulesOf(game))
        rules->SetPlayBGM();
}

void GameHudShell::ShowResult(Vezaz::Entity* game)
{
    if (PairlinkAI* rules = RulesOf(game))
        rules->ShowResult();
}

void GameHudShell::EndPausedTooLong(Vezaz::Entity* game)
{
    if (PairlinkAI* rules = RulesOf(game)) {
        // The quit mode goes in before the result is requested, so the request already finds it.
        rules->SetQuitGameMode(PairlinkAI::QUIT_PAUSE_TOO_LONG);
        rules->RequestResult();
        rules->ShowTooLongPauseMessage();
    }
}

} // namespace Lumora
