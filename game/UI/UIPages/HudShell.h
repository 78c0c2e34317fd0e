#pragma once

#include "InstalledPort.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

class QuietHudShell;

// What the in-game UI components and their head-up pages ask of the game's
// shell: the pause menu's flag, whether a game entity plays, and what the
// rules component of a game entity does beyond its events (an event goes
// to the rules through the component's own event call). The game installs
// its answers.
class HudShell : public InstalledPort<HudShell, QuietHudShell>
{
public:
    virtual ~HudShell() = default;

    // The game's pause menu opened or closed.
    virtual void SetPauseMenuOpen(bool open) = 0;
    // Whether the game entity plays: the game runs unpaused and the
    // entity's rules update.
    virtual bool IsPlaying(Vezaz::Entity* game) const = 0;

    // The game entity's rules: the game's music started; a guest's result
    // shown here, as nothing is sent; the game ended for a pause too long.
    virtual void PlayMusic(Vezaz::Entity* game) = 0;
    virtual void ShowResult(Vezaz::Entity* game) = 0;
    virtual void EndPausedTooLong(Vezaz::Entity* game) = 0;
};

// Without a game no entity plays and every call does nothing.
class QuietHudShell final : public HudShell
{
public:
    void SetPauseMenuOpen(bool) override {}
    bool IsPlaying(Vezaz::Entity*) const override { return false; }
    void PlayMusic(Vezaz::Entity*) override {}
    void ShowResult(Vezaz::Entity*) override {}
    void EndPausedTooLong(Vezaz::Entity*) override {}
};

} // namespace Lumora
