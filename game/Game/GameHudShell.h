#pragma once

#include "HudShell.h"

namespace Lumora {

// The game's answers to the head-up pages and their UI components: the
// pause menu's flag and pause level of the running game, and the rules
// component (PairlinkAI) of a game entity. The game is looked up when
// asked, so the answers may be installed before it exists and outlive it.
class GameHudShell final : public HudShell
{
public:
    void SetPauseMenuOpen(bool open) override;
    bool IsPlaying(Vezaz::Entity* game) const override;
    void PlayMusic(Vezaz::Entity* game) override;
    void ShowResult(Vezaz::Entity* game) override;
    void EndPausedTooLong(Vezaz::Entity* game) override;
};

} // namespace Lumora
