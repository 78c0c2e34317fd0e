#pragma once

#include "ShellNavigation.h"

namespace Lumora {

// The pages' moves through the game and its screen loader, and the game's
// version and connection. The game is looked up when asked, so the answers
// may be installed before it exists and outlive it.
class GameShellNavigation final : public ShellNavigation
{
public:
    bool IsGameRunning() const override;
    void EnterScreen(Screen screen) override;
    void EnterShop(short type, NPGUIWindow* over) override;
    void EnterHelp(NPGUIWindow* over, bool flag) override;
    void EnterInformation(const std::string& playerId) override;
    void EnterAchievementDetail(int achievement) override;
    void EnterAchieveRank(NPGUIWindow* over) override;
    void EnterOptions(NPGUIWindow* over) override;
    void EnterItemSelect(NPGUIWindow* over) override;
    std::string GameVersion() const override;
    void RestartNetwork() override;
};

} // namespace Lumora
