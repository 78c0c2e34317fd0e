#pragma once

#include "HudShell.h"

// The game's side of the head-up pages without a game: it counts the games
// ended for a pause too long and the guests' results shown, and no entity
// plays.
class RecordingHudShell final : public Lumora::HudShell
{
public:
    void SetPauseMenuOpen(bool open) override { pauseMenuOpen = open; }
    bool IsPlaying(Vezaz::Entity*) const override { return false; }
    void PlayMusic(Vezaz::Entity*) override {}
    void ShowResult(Vezaz::Entity*) override { ++resultsShown; }
    void EndPausedTooLong(Vezaz::Entity*) override { ++pausedTooLong; }

    bool pauseMenuOpen = false;
    int resultsShown = 0;
    int pausedTooLong = 0;
};
