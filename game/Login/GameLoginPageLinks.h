/*
 * Declares the forwarder that stands between the login page and the component running the login
 * screen. The page's own code knows just the LoginPageLinks interface, so it does not depend on
 * LoginUIComp. The class adds no fields: a new operation on the port needs an override here and a
 * one-line forward in the source file.
 */
#pragma once

#include "LoginPageLinks.h"

namespace Lumora {

// The game's answer to the login page's port, installed in the game's
// wiring table: each operation goes to the login screen's active component
// (LoginUIComp), and answers as nothing installed does while there is none.
class GameLoginPageLinks final : public LoginPageLinks
{
public:
    void LoginPlatform(int platform) override;
    void Login(const std::string& account, const std::string& password) override;
    void CommitVerifyCode(const std::string& code) override;
    void RefreshVerifyCode() override;
    void GotoSplash(bool afterLogin) override;
    void GotoGame() override;
    void EnterSplash() override;
    // Sent while the page is being destroyed; whoever stored the page from RequestUpdateInfo has
    // to drop it here.
    void PageGone(LoginGUIImpl* page) override;
    int GetPlatformRecord() const override;
    bool HasInstalled(int platform) const override;
    void SetGuest(bool guest) override;
    bool SelectPlatformServer(int platform) override;
    // Takes the page by reference because the answer is delivered to that object, possibly after
    // this call has returned.
    bool RequestUpdateInfo(LoginGUIImpl& page) override;
    void StartUpdateResource() override;
    float GetUpdateProgress() const override;
    void IgnoreCurrentUpdate() override;
    void OpenWebView(const std::string& url) override;
    bool IsSecondList() const override;
    void SetSecondList(bool set) override;
    bool IsCustomerModeShow() const override;
    void StartPreloading() override;
    bool IsPreloadingEnd() const override;
    void StartPreloadingAfterLogin() override;
    bool IsSystemFontReady() const override;
    void CreateSystemFont() override;
    void PlayLogoSound() override;
    void StopAllSoundEffects() override;
    void StartBackground() override;
    void PlayBackgroundAfterLogo() override;
    void DisableBackgroundShowButton() override;
    void TexturesBeforeLogin() override;
    void TexturesAfterLogin() override;
    void RenderOnce() override;
    void ShowMessageBox(const std::string& text, std::function<void()> confirmed) override;
    std::string GetText(int id) const override;
    // Not const, unlike GetText: the page asks whenever it shows the platform buttons and puts up
    // a box if the text is not empty.
    std::string TakeGuestResultText() override;
    int Random(int bound) override;
};

} // namespace Lumora
