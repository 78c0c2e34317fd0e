#pragma once

#include "StoreShell.h"

namespace Lumora {

// The game's answers to the stores: the running game's frame count and
// resume, and the login page's update flags with the loader's way back to
// the login screen, and the loader's notice board. The game is looked up when asked, so the answers may be
// installed before it exists and outlive it.
class GameStoreShell final : public StoreShell
{
public:
    int FrameCount() const override;
    void Resume() override;
    void EnterLoginAfterLogout() override;
    void EnterNoticeBoard() override;
};

} // namespace Lumora
