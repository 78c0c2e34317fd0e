/*
 * Base for test doubles of the login page's port: constructing one swaps it in through Install,
 * and destroying it puts the earlier answer back. The operations have inert bodies, so actions do
 * nothing and queries return fixed values until a derived class overrides them. Doubles nest like
 * a stack and must go away in reverse order of creation.
 */
#pragma once

#include <functional>
#include <string>

#include "LoginPageLinks.h"

// A double of everything the login page reaches outside its controls,
// installed as the port's answer for its lifetime (whatever was installed
// before comes back afterwards). Each operation answers as nothing
// installed does; a test's double overrides what it scripts or records.
class LoginPageLinksDouble : public Lumora::LoginPageLinks
{
public:
    // The current answer is read before Install replaces it; the other order would save this
    // object as its own predecessor.
    LoginPageLinksDouble() : m_previous(Installed()) { Install(this); }
    // If A is made before B but destroyed first, B's destructor installs a dangling A.
    ~LoginPageLinksDouble() override { Install(m_previous); }
    LoginPageLinksDouble(const LoginPageLinksDouble&) = delete;
    LoginPageLinksDouble& operator=(const LoginPageLinksDouble&) = delete;

    void LoginPlatform(int) override {}
    void Login(const std::string&, const std::string&) override {}
    void CommitVerifyCode(const std::string&) override {}
    void RefreshVerifyCode() override {}
    void GotoSplash(bool) override {}
    void GotoGame() override {}
    void EnterSplash() override {}
    void PageGone(Lumora::LoginGUIImpl*) override {}
    int GetPlatformRecord() const override { return 0; }
    bool HasInstalled(int) const override { return false; }
    void SetGuest(bool) override {}
    bool SelectPlatformServer(int) override { return false; }
    bool RequestUpdateInfo(Lumora::LoginGUIImpl&) override { return false; }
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
    // The one yes/no query that answers true; the others answer false.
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
    // The callback is dropped without being run, so a test that needs it to fire must override
    // this.
    void ShowMessageBox(const std::string&, std::function<void()>) override {}
    std::string GetText(int) const override { return std::string(); }
    std::string TakeGuestResultText() override { return std::string(); }
    int Random(int) override { return 0; }

private:
    // Not owned; it has to outlive this object.
    Lumora::LoginPageLinks* m_previous;
};
