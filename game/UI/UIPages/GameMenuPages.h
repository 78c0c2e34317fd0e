#pragma once

#include "MenuPages.h"

namespace Lumora {

// The main menu's and the top ten's answers: each finds its page in the
// registry and does nothing when it is not open.
class GameMenuPages final : public MenuPages
{
public:
    void MainMenuToFront() override;
    void MainMenuEndlessToggleAnim() override;
    void MainMenuStartButtonAnim() override;
    bool MainMenuStartGameClick() override;
    void ShowInviteError() override;
};

} // namespace Lumora
