#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietStoreShell;

// What the data stores tell the game's shell: the frame an order is stamped
// with, the game resumed and the login screen entered again when the player
// logs out, and the notice board entered over the main menu. The game
// installs its answers.
class StoreShell : public InstalledPort<StoreShell, QuietStoreShell>
{
public:
    virtual ~StoreShell() = default;

    // Frames the game has run.
    virtual int FrameCount() const = 0;
    // A paused game goes on (the logout leaves no game paused).
    virtual void Resume() = 0;
    // After a logout: the next login page asks for updates again but
    // downloads no resources, and the loader enters the login screen.
    virtual void EnterLoginAfterLogout() = 0;
    // The screen loader: the notice board over the main menu.
    virtual void EnterNoticeBoard() = 0;
};

// Without a game the frame is 0 and every call does nothing.
class QuietStoreShell final : public StoreShell
{
public:
    int FrameCount() const override { return 0; }
    void Resume() override {}
    void EnterLoginAfterLogout() override {}
    void EnterNoticeBoard() override {}
};

} // namespace Lumora
