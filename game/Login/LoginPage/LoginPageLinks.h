#pragma once

#include <functional>
#include <string>

namespace Lumora {

class LoginGUIImpl;

// Everything the login page reaches outside its controls: its login
// component, the platform bridge, the resource-update service, the game
// data and save file, and the screen's sound, textures and background. The
// login component implements it; the defaults do nothing, so that a host
// supplies only what it has.
class LoginPageLinks
{
public:
    virtual ~LoginPageLinks() = default;

    // The login component.
    virtual void LoginPlatform(int /*platform*/) {}
    virtual void Login(const std::string& /*account*/, const std::string& /*password*/) {}
    virtual void CommitVerifyCode(const std::string& /*code*/) {}
    virtual void RefreshVerifyCode() {}
    virtual void GotoSplash(bool /*afterLogin*/) {}
    virtual void GotoGame() {}
    // The leave animation ended: the main menu, then the login textures go.
    virtual void EnterSplash() {}
    // The page is being deleted (by the desktop): it must not be reached
    // any more.
    virtual void PageGone() {}

    // Platform bridge. The recorded platform is 0 when none is recorded.
    virtual int GetPlatformRecord() const { return 0; }
    virtual bool HasInstalled(int /*platform*/) const { return false; }
    virtual void SetGuest(bool /*guest*/) {}
    // Selects the platform's server entry, clears the offline flag and
    // points the network at it; false when the list has no such entry.
    virtual bool SelectPlatformServer(int /*platform*/) { return false; }

    // Resource-update service. RequestUpdateInfo answers later through the
    // page's RequestUpdateInfo... callbacks; false when no query started
    // (no service, no chat-app server entry), which the page takes as a
    // failed query.
    virtual bool RequestUpdateInfo(LoginGUIImpl& /*page*/) { return false; }
    virtual void StartUpdateResource() {}
    virtual float GetUpdateProgress() const { return 0.0f; } // 0 to 1
    virtual void IgnoreCurrentUpdate() {}
    virtual void OpenWebView(const std::string& /*url*/) {}

    // Game data and save file.
    virtual bool IsSecondList() const { return false; }
    virtual void SetSecondList(bool /*set*/) {}
    virtual bool IsCustomerModeShow() const { return false; }
    virtual void StartPreloading() {}
    virtual bool IsPreloadingEnd() const { return false; }
    virtual void StartPreloadingAfterLogin() {}

    // The screen: system font, sound, textures, background visual.
    virtual bool IsSystemFontReady() const { return true; }
    virtual void CreateSystemFont() {}
    virtual void PlayLogoSound() {}
    virtual void StopAllSoundEffects() {}
    virtual void StartBackground() {}
    virtual void PlayBackgroundAfterLogo() {}
    virtual void DisableBackgroundShowButton() {}
    virtual void TexturesBeforeLogin() {}
    virtual void TexturesAfterLogin() {}
    // Renders the page once and clears the sprite render step.
    virtual void RenderOnce() {}

    // A one-button box with the page as parent; `confirmed` runs on its
    // confirmation.
    virtual void ShowMessageBox(const std::string& /*text*/, std::function<void()> /*confirmed*/) {}
    virtual std::string GetText(int /*id*/) const { return std::string(); }
    // Once, after a guest's game: what the login page tells him (his score,
    // and that a guest's games are not kept); empty when there is nothing
    // to tell.
    virtual std::string TakeGuestResultText() { return std::string(); }
    // 0 to bound - 1.
    virtual int Random(int /*bound*/) { return 0; }
};

} // namespace Lumora
