#pragma once

#include "MenuPages.h"

namespace Lumora {

// The answers of the main menu, its wrapper and the top ten: each page is
// found in the registry and does nothing when it is not open; the
// wrapper's pause time is kept for every wrapper.
class GameMenuPages final : public MenuPages
{
public:
    void MainMenuToFront() override;
    void MainMenuEndlessToggleAnim() override;
    void MainMenuStartButtonAnim() override;
    bool MainMenuStartGameClick() override;
    void RefreshPauseTime() override;
    void ShowInviteError() override;
    void MainMenuInviteReward(int first, int second, int third) override;
};

} // namespace Lumora
