#pragma once

#include <functional>
#include <string>

#include "InstalledPort.h"

namespace Lumora {

class LoginGUIImpl;
class QuietLoginPageLinks;

// Everything the login page reaches outside its controls: its login
// component, the platform bridge, the resource-update service, the game
// data and save file, and the screen's sound, textures and background. A
// port of the game: every operation is pure; the login component answers
// them, and the game's wiring table installs the answer that reaches the
// active component (game/Game/GamePorts.cpp). Without one the quiet answers
// below stand.
class LoginPageLinks : public InstalledPort<LoginPageLinks, QuietLoginPageLinks>
{
public:
    virtual ~LoginPageLinks() = default;

    // The login component.
    virtual void LoginPlatform(int platform) = 0;
    virtual void Login(const std::string& account, const std::string& password) = 0;
    virtual void CommitVerifyCode(const std::string& code) = 0;
    virtual void RefreshVerifyCode() = 0;
    virtual void GotoSplash(bool afterLogin) = 0;
    virtual void GotoGame() = 0;
    // The leave animation ended: the main menu, then the login textures go.
    virtual void EnterSplash() = 0;
    // The page is being deleted (by the desktop): it must not be reached
    // any more (a component that shows another page ignores it).
    virtual void PageGone(LoginGUIImpl* page) = 0;

    // Platform bridge. The recorded platform is 0 when none is recorded.
    virtual int GetPlatformRecord() const = 0;
    virtual bool HasInstalled(int platform) const = 0;
    virtual void SetGuest(bool guest) = 0;
    // Selects the platform's server entry, clears the offline flag and
    // points the network at it; false when the list has no such entry.
    virtual bool SelectPlatformServer(int platform) = 0;

    // Resource-update service. RequestUpdateInfo answers later through the
    // page's RequestUpdateInfo... callbacks; false when no query started
    // (no service, no chat-app server entry), which the page takes as a
    // failed query.
    virtual bool RequestUpdateInfo(LoginGUIImpl& page) = 0;
    virtual void StartUpdateResource() = 0;
    virtual float GetUpdateProgress() const = 0; // 0 to 1
    virtual void IgnoreCurrentUpdate() = 0;
    virtual void OpenWebView(const std::string& url) = 0;

    // Game data and save file.
    virtual bool IsSecondList() const = 0;
    virtual void SetSecondList(bool set) = 0;
    virtual bool IsCustomerModeShow() const = 0;
    virtual void StartPreloading() = 0;
    virtual bool IsPreloadingEnd() const = 0;
    virtual void StartPreloadingAfterLogin() = 0;

    // The screen: system font, sound, textures, background visual.
    virtual bool IsSystemFontReady() const = 0;
    virtual void CreateSystemFont() = 0;
    virtual void PlayLogoSound() = 0;
    virtual void StopAllSoundEffects() = 0;
    virtual void StartBackground() = 0;
    virtual void PlayBackgroundAfterLogo() = 0;
    virtual void DisableBackgroundShowButton() = 0;
    virtual void TexturesBeforeLogin() = 0;
    virtual void TexturesAfterLogin() = 0;
    // Renders the page once and clears the sprite render step.
    virtual void RenderOnce() = 0;

    // A one-button box with the page as parent; `confirmed` runs on its
    // confirmation.
    virtual void ShowMessageBox(const std::string& text, std::function<void()> confirmed) = 0;
    virtual std::string GetText(int id) const = 0;
    // Once, after a guest's game: what the login page tells him (his score,
    // and that a guest's games are not kept); empty when there is nothing
    // to tell.
    virtual std::string TakeGuestResultText() = 0;
    // 0 to bound - 1.
    virtual int Random(int bound) = 0;
};

// Without the game the page reaches nothing: no platform, no update
// service, no text, the font ready and the draw 0.
class QuietLoginPageLinks final : public LoginPageLinks
{
public:
    void LoginPlatform(int) override {}
    void Login(const std::string&, const std::string&) override {}
    void CommitVerifyCode(const std::string&) override {}
    void RefreshVerifyCode() override {}
    void GotoSplash(bool) override {}
    void GotoGame() override {}
    void EnterSplash() override {}
    void PageGone(LoginGUIImpl*) override {}
    int GetPlatformRecord() const override { return 0; }
    bool HasInstalled(int) const override { return false; }
    void SetGuest(bool) override {}
    bool SelectPlatformServer(int) override { return false; }
    bool RequestUpdateInfo(LoginGUIImpl&) override { return false; }
    void StartUpdateResource() override {}
    float GetUpdateProgress() const override { return 0.0f; }
    void IgnoreCurrentUpdate() override {}
    void OpenWebView(const std::string&) override {}
    bool IsSecondList() const override { return false; }
    void SetSecondList(bool) override {}
    bool IsCustomerModeShow() const override { return false; }
    void StartPreloading() override {}
    bool IsPreloadingEnd() const override { return false; }
    void StartPreloadingAfterLogin() override {}
    bool IsSystemFontReady() const override { return true; }
    void CreateSystemFont() override {}
    void PlayLogoSound() override {}
    void StopAllSoundEffects() override {}
    void StartBackground() override {}
    void PlayBackgroundAfterLogo() override {}
    void DisableBackgroundShowButton() override {}
    void TexturesBeforeLogin() override {}
    void TexturesAfterLogin() override {}
    void RenderOnce() override {}
    void ShowMessageBox(const std::string&, std::function<void()>) override {}
    std::string GetText(int) const override { return std::string(); }
    std::string TakeGuestResultText() override { return std::string(); }
    int Random(int) override { return 0; }
};

} // namespace Lumora
