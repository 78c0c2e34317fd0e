#pragma once

#include "InstalledPort.h"

namespace Lumora {

class QuietMenuPages;

// What the stores and the tutorial manager ask of the main menu page (type
// 3), its wrapper and the top ten over it; a page that is not open ignores
// its operations.
class MenuPages : public InstalledPort<MenuPages, QuietMenuPages>
{
public:
    virtual ~MenuPages() = default;

    // Main menu page (type 3), when it is open: brought to the front; the
    // endless toggle's and the start button's tutorial animations; the start
    // button's click (false when it started nothing).
    virtual void MainMenuToFront() = 0;
    virtual void MainMenuEndlessToggleAnim() = 0;
    virtual void MainMenuStartButtonAnim() = 0;
    virtual bool MainMenuStartGameClick() = 0;
    // The reward of the friends the player invited came: the box telling
    // it, with the reply's three counts, over the main menu.
    virtual void MainMenuInviteReward(int first, int second, int third) = 0;

    // Main menu wrapper: a new rank time came, so the ranking's cool-downs
    // are not shortened by a pause before it.
    virtual void RefreshPauseTime() = 0;

    // Top ten page: the invitation could not be shared.
    virtual void ShowInviteError() = 0;
};

// With no pages installed the start button starts nothing and every call
// does nothing.
class QuietMenuPages final : public MenuPages
{
public:
    void MainMenuToFront() override {}
    void MainMenuEndlessToggleAnim() override {}
    void MainMenuStartButtonAnim() override {}
    bool MainMenuStartGameClick() override { return false; }
    void MainMenuInviteReward(int, int, int) override {}
    void RefreshPauseTime() override {}
    void ShowInviteError() override {}
};

} // namespace Lumora
