#pragma once

#include "InstalledPort.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

// What the in-game UI components and their head-up pages ask of the game's
// shell: the pause menu's flag, whether a game entity plays, and the rules
// component of a game entity. The shell installs its answers; until then,
// and when nothing is installed, no entity plays or has rules and every
// call does nothing.
class HudShell : public InstalledPort<HudShell, HudShell>
{
public:
    virtual ~HudShell() = default;

    // The game's pause menu opened or closed.
    virtual void SetPauseMenuOpen(bool /*open*/) {}
    // Whether the game entity plays: the game runs unpaused and the
    // entity's rules update.
    virtual bool IsPlaying(Vezaz::Entity* /*game*/) const { return false; }

    // The game entity's rules: an event of the game category handed
    // straight to them; the game's music started; a guest's result shown
    // here, as nothing is sent; the game ended for a pause too long.
    virtual void SendToRules(Vezaz::Entity* /*game*/, int /*type*/) {}
    virtual void PlayMusic(Vezaz::Entity* /*game*/) {}
    virtual void ShowResult(Vezaz::Entity* /*game*/) {}
    virtual void EndPausedTooLong(Vezaz::Entity* /*game*/) {}
};

} // namespace Lumora
