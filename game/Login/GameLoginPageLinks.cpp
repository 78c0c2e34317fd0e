/*
 * Forwards the login page's operations to whichever login component is active at the moment of the
 * call. Each method asks ActiveLoginLinks() afresh and keeps no pointer, so a component that comes
 * or goes between two calls is noticed by the next one. While none is active the calls land in one
 * shared QuietLoginPageLinks, so the page needs no check of its own. Arguments and results pass
 * through unchanged.
 */
#include "GameLoginPageLinks.h"

#include <utility>

#include "LoginUIComp.h"

namespace Lumora {

namespace {

// The active login component, or the answers of nothing installed.
LoginPageLinks& ActiveLoginLinks()
{
    // The component is itself a LoginPageLinks, so it is returned as the port. The reference is
    // meant for the one call at hand: held longer, it could outlast the component.
    if (LoginUIComp* component = LoginUIComp::GetActive())
        return *component;
    // Built on the first call that finds no component and then kept until the program ends, so the
    // returned reference stays valid.
    static QuietLoginPageLinks quiet;
    return quiet;
}

} // namespace

void GameLoginPageLinks::LoginPlatform(int platform)
{
    ActiveLoginLinks().LoginPlatform(platform);
}

void GameLoginPageLinks::Login(const std::string& account, const std::string& password)
{
    ActiveLoginLinks().Login(account, password);
}

void GameLoginPageLinks::CommitVerifyCode(const std::string& code)
{
    ActiveLoginLinks().CommitVerifyCode(code);
}

void GameLoginPageLinks::RefreshVerifyCode()
{
    ActiveLoginLinks().RefreshVerifyCode();
}

void GameLoginPageLinks::GotoSplash(bool afterLogin)
{
    ActiveLoginLinks().GotoSplash(afterLogin);
}

void GameLoginPageLinks::GotoGame()
{
    ActiveLoginLinks().GotoGame();
}

void GameLoginPageLinks::EnterSplash()
{
    ActiveLoginLinks().EnterSplash();
}

// The page calls this from its destructor, so the pointer serves to recognise the page and must
// not be kept.
void GameLoginPageLinks::PageGone(LoginGUIImpl* page)
{
    ActiveLoginLinks().PageGone(page);
}

int GameLoginPageLinks::GetPlatformRecord() const
{
    return ActiveLoginLinks().GetPlatformRecord();
}

bool GameLoginPageLinks::HasInstalled(int platform) const
{
    return ActiveLoginLinks().HasInstalled(platform);
}

void GameLoginPageLinks::SetGuest(bool guest)
{
    ActiveLoginLinks().SetGuest(guest);
}

bool GameLoginPageLinks::SelectPlatformServer(int platform)
{
    return ActiveLoginLinks().SelectPlatformServer(platform);
}

// False tells the page that no request was started, and it then runs its own failure path at once.
// After true, the page waits for its success or failure method to be called.
bool GameLoginPageLinks::RequestUpdateInfo(LoginGUIImpl& page)
{
    return ActiveLoginLinks().RequestUpdateInfo(page);
}

void GameLoginPageLinks::StartUpdateResource()
{
    ActiveLoginLinks().StartUpdateResource();
}

float GameLoginPageLinks::GetUpdateProgress() const
{
    return ActiveLoginLinks().GetUpdateProgress();
}

void GameLoginPageLinks::IgnoreCurrentUpdate()
{
    ActiveLoginLinks().IgnoreCurrentUpdate();
}

void GameLoginPageLinks::OpenWebView(const std::string& url)
{
    ActiveLoginLinks().OpenWebView(url);
}

bool GameLoginPageLinks::IsSecondList() const
{
    return ActiveLoginLinks().IsSecondList();
}

void GameLoginPageLinks::SetSecondList(bool set)
{
    ActiveLoginLinks().SetSecondList(set);
}

bool GameLoginPageLinks::IsCustomerModeShow() const
{
    return ActiveLoginLinks().IsCustomerModeShow();
}

void GameLoginPageLinks::StartPreloading()
{
    ActiveLoginLinks().StartPreloading();
}

bool GameLoginPageLinks::IsPreloadingEnd() const
{
    return ActiveLoginLinks().IsPreloadingEnd();
}

void GameLoginPageLinks::StartPreloadingAfterLogin()
{
    ActiveLoginLinks().StartPreloadingAfterLogin();
}

bool GameLoginPageLinks::IsSystemFontReady() const
{
    return ActiveLoginLinks().IsSystemFontReady();
}

void GameLoginPageLinks::CreateSystemFont()
{
    ActiveLoginLinks().CreateSystemFont();
}

void GameLoginPageLinks::PlayLogoSound()
{
    ActiveLoginLinks().PlayLogoSound();
}

void GameLoginPageLinks::StopAllSoundEffects()
{
    ActiveLoginLinks().StopAllSoundEffects();
}

void GameLoginPageLinks::StartBackground()
{
    ActiveLoginLinks().StartBackground();
}

void GameLoginPageLinks::PlayBackgroundAfterLogo()
{
    ActiveLoginLinks().PlayBackgroundAfterLogo();
}

void GameLoginPageLinks::DisableBackgroundShowButton()
{
    ActiveLoginLinks().DisableBackgroundShowButton();
}

void GameLoginPageLinks::TexturesBeforeLogin()
{
    ActiveLoginLinks().TexturesBeforeLogin();
}

void GameLoginPageLinks::TexturesAfterLogin()
{
    ActiveLoginLinks().TexturesAfterLogin();
}

void GameLoginPageLinks::RenderOnce()
{
    ActiveLoginLinks().RenderOnce();
}

void GameLoginPageLinks::ShowMessageBox(const std::string& text, std::function<void()> confirmed)
{
    // The callback was taken by value, so moving it hands it on without a second copy. It may be
    // empty, which the page uses for a box with nothing to do on confirm.
    ActiveLoginLinks().ShowMessageBox(text, std::move(confirmed));
}

std::string GameLoginPageLinks::GetText(int id) const
{
    return ActiveLoginLinks().GetText(id);
}

std::string GameLoginPageLinks::TakeGuestResultText()
{
    return ActiveLoginLinks().TakeGuestResultText();
}

// The page asks with 3 and 2 to pick among indices from 0 and clamps the answer to bound - 1.
int GameLoginPageLinks::Random(int bound)
{
    return ActiveLoginLinks().Random(bound);
}

} // namespace Lumora
