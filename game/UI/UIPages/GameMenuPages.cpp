/*
 * Sends calls for the main menu and the top ten to the page object, found anew on each call.
 * RefreshPauseTime needs no open page, as it goes to a static method of SplashUI.
 */
#include "GameMenuPages.h"

#include "OpenPage.h"
#include "PanelType.h"
#include "SplashUI.h"
#include "SplashUIImp.h"
#include "TopTenUIImp.h"

namespace Lumora {

void GameMenuPages::MainMenuToFront()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->BringToFront();
}

void GameMenuPages::MainMenuEndlessToggleAnim()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->SplashEndlessTogAnim(true);
}

void GameMenuPages::MainMenuStartButtonAnim()
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->SplashStartBtnAnim(true);
}

bool GameMenuPages::MainMenuStartGameClick()
{
    auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH);
    // A closed main menu answers false, just as a page does whose DealStartGameClick returned
    // false, so the caller cannot tell the two apart.
    return splash != nullptr && splash->DealStartGameClick();
}

void GameMenuPages::MainMenuInviteReward(int first, int second, int third)
{
    if (auto* splash = FindOpenPage<SplashUIImp>(PT_SPLASH))
        splash->ShowInviteFriendRewardNodify(first, second, third);
}

void GameMenuPages::RefreshPauseTime()
{
    SplashUI::RefreshPauseTime();
}

void GameMenuPages::ShowInviteError()
{
    if (auto* topTen = FindOpenPage<TopTenUIImp>(PT_TOP_TEN))
        topTen->ShowInviteError();
}

} // namespace Lumora
