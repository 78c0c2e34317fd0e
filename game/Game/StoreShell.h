#pragma once

#include "InstalledPort.h"

namespace Lumora {

// What the data stores tell the game's shell: the frame an order is stamped
// with, the game resumed and the login screen entered again when the player
// logs out, and the notice board entered over the main menu. The shell installs its answers; until then, and when nothing is
// installed, the frame is 0 and every call does nothing.
class StoreShell : public InstalledPort<StoreShell, StoreShell>
{
public:
    virtual ~StoreShell() = default;

    // Frames the game has run.
    virtual int FrameCount() const { return 0; }
    // A paused game goes on (the logout leaves no game paused).
    virtual void Resume() {}
    // After a logout: the next login page asks for updates again but
    // downloads no resources, and the loader enters the login screen.
    virtual void EnterLoginAfterLogout() {}
    // The screen loader: the notice board over the main menu.
    virtual void EnterNoticeBoard() {}
};

} // namespace Lumora
