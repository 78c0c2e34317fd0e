#pragma once

#include <string>

#include "InstalledPort.h"

class NPGUIWindow;

namespace Lumora {

class QuietShellNavigation;

// How the pages move between screens, through the game and its screen
// loader: the screens, the pages opened over a page, the game's version and
// its connection. The game installs its answers; with nothing installed no
// game runs, there is no version and every move does nothing.
class ShellNavigation : public InstalledPort<ShellNavigation, QuietShellNavigation>
{
public:
    virtual ~ShellNavigation() = default;

    // The screens a page moves to.
    enum Screen
    {
        SCREEN_MAIN_MENU,
        SCREEN_TUTORIAL,
        SCREEN_FLOW,
        SCREEN_DEBUG_CONSOLE,
        SCREEN_ABOUT,
        SCREEN_NOTICE_BOARD,
        SCREEN_GAME_QUICK,
        SCREEN_GAME_ENDLESS,
        SCREEN_NEARBY,
        SCREEN_FRIEND_INVITATION,
        SCREEN_HEART_MAIL,
    };

    // Whether the game exists (its loader takes the pages' moves).
    virtual bool IsGameRunning() const = 0;
    virtual void EnterScreen(Screen screen) = 0;
    // The shop opened over a page, on a tab.
    virtual void EnterShop(short type, NPGUIWindow* over) = 0;
    // The help page over a page (flag: the help wrapper's own).
    virtual void EnterHelp(NPGUIWindow* over, bool flag) = 0;
    // A player's information page, by player id.
    virtual void EnterInformation(const std::string& playerId) = 0;
    // The information page on one achievement's detail, by its index.
    virtual void EnterAchievementDetail(int achievement) = 0;
    // The achievement ranking over a page (none: over the menu).
    virtual void EnterAchieveRank(NPGUIWindow* over) = 0;
    // The options page and the item selection over a page.
    virtual void EnterOptions(NPGUIWindow* over) = 0;
    virtual void EnterItemSelect(NPGUIWindow* over) = 0;
    // The game's version text.
    virtual std::string GameVersion() const = 0;
    // The game's connection made again, to the server chosen.
    virtual void RestartNetwork() = 0;
};

class QuietShellNavigation final : public ShellNavigation
{
public:
    bool IsGameRunning() const override { return false; }
    void EnterScreen(Screen) override {}
    void EnterShop(short, NPGUIWindow*) override {}
    void EnterHelp(NPGUIWindow*, bool) override {}
    void EnterInformation(const std::string&) override {}
    void EnterAchievementDetail(int) override {}
    void EnterAchieveRank(NPGUIWindow*) override {}
    void EnterOptions(NPGUIWindow*) override {}
    void EnterItemSelect(NPGUIWindow*) override {}
    std::string GameVersion() const override { return std::string(); }
    void RestartNetwork() override {}
};

} // namespace Lumora
