#pragma once

#include "InstalledPort.h"

namespace Lumora {

// What the stores and the tutorial manager ask of the main menu page (type
// 3), its wrapper and the top ten over it; a page that is not open ignores
// its operations.
class MenuPages : public InstalledPort<MenuPages, MenuPages>
{
public:
    virtual ~MenuPages() = default;

    // Main menu page (type 3), when it is open: brought to the front; the
    // endless toggle's and the start button's tutorial animations; the start
    // button's click (false when it started nothing).
    virtual void MainMenuToFront() {}
    virtual void MainMenuEndlessToggleAnim() {}
    virtual void MainMenuStartButtonAnim() {}
    virtual bool MainMenuStartGameClick() { return false; }

    // Main menu wrapper.
    virtual void RefreshPauseTime() {}

    // Top ten page: the invitation could not be shared.
    virtual void ShowInviteError() {}
};

} // namespace Lumora
