#pragma once

#include <memory>
#include <string>

#include "GameUIComponent.h"
#include "LoginPageLinks.h"
#include "NPLoginServiceCallBack.h"

namespace Lumora {

class BGVisual;
class LoginGUIImpl;
class LoginUpdateLink;

// The login entity's GUI component: it owns the login page, starts platform
// and account logins, and after a successful login leads the player on to
// the tutorial, the login reward or the main menu. It answers the page's
// LoginPageLinks while it is the active one (GameLoginPageLinks reaches
// it), reaching the bridge, the server list, the stores and the screen for
// the page.
class LoginUIComp : public GameUIComponent, public NPLoginServiceCallBack, public LoginPageLinks
{
public:
    static inline const Vezaz::RTTI sRTTI{"LoginUIComp", &GameUIComponent::sRTTI};
    // Deployment settings: the game's application id at the account
    // service, and the account an empty form logs in with (debug and test
    // builds only).
    static constexpr const char* SETTING_APP_ID = "accountLogin.gameAppId";
    static constexpr const char* SETTING_TEST_ACCOUNT = "accountLogin.testAccount";
    static constexpr const char* SETTING_TEST_PASSWORD = "accountLogin.testPassword";
    // A build without a login road plays offline: no page, the offline flag
    // set and the login reported at once, so that the preloading ends in
    // the main menu.
    static constexpr const char* SETTING_PLAY_OFFLINE = "login.playOffline";
    // Seconds between the main menu's entry and the release of the login
    // textures, and before the background music of the next screen.
    static constexpr float CLEAR_TEXTURE_DELAY = 0.1f;
    static constexpr float PLAY_BGM_DELAY = 0.01f;
    // Seconds the update server's connection may take to come up.
    static constexpr int UPDATE_CONNECT_TIMEOUT = 5;

    LoginUIComp();
    ~LoginUIComp() override;

    const Vezaz::RTTI* GetRTTI() const override { return &sRTTI; }
    std::unique_ptr<Vezaz::Component> Clone() const override { return std::make_unique<LoginUIComp>(); }
    void OnFinalize() override;
    void OnDestroy() override;

    // The component of the login screen while it exists (the login
    // manager's component); null otherwise.
    static LoginUIComp* GetActive();
    // The process-wide flags back to a fresh start (tests, a new game).
    static void ResetStatics();

    void Show();
    LoginGUIImpl* GetLoginGUIImpl() const { return m_pLoginPage; }
    bool HasLoginPage() const { return m_pLoginPage != nullptr; }
    bool IsInSplash() const;
    void SetLoginFailed(int result, const char* text);
    void SetEnterGameFailed(int result);
    void ShowLoading();
    void ShowInitLayout();
    void DoAfterAnimFinish();
    void DoAfterSelectService();

    // LoginPageLinks: the component's own operations.
    void LoginPlatform(int platform) override;
    void Login(const std::string& account, const std::string& password) override;
    void CommitVerifyCode(const std::string& code) override;
    void RefreshVerifyCode() override;
    // After a login: preloading (afterLogin), then GotoGame, or after the
    // logo when it still plays. The game data calls it with false when its
    // preloading ends.
    void GotoSplash(bool afterLogin) override;
    void GotoGame() override;
    void EnterSplash() override;
    void PageGone(LoginGUIImpl* page) override;

    // LoginPageLinks: what the page reaches through the component.
    int GetPlatformRecord() const override;
    bool HasInstalled(int platform) const override;
    void SetGuest(bool guest) override;
    bool SelectPlatformServer(int platform) override;
    // The resource-update service, answering the page: the chat-app
    // server's update host, the game's version. False without that entry.
    bool RequestUpdateInfo(LoginGUIImpl& page) override;
    void StartUpdateResource() override;
    float GetUpdateProgress() const override;
    void IgnoreCurrentUpdate() override;
    void OpenWebView(const std::string& url) override;
    bool IsSecondList() const override { return s_bSecondList; }
    void SetSecondList(bool set) override { s_bSecondList = set; }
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
    std::string TakeGuestResultText() override;
    int Random(int bound) override;

    // The account-login service's answers.
    void LoginSuccess(unsigned int account, unsigned char* passwordSig, int length) override;
    void LoginFailed(int code, char const* text) override;
    void ShowVerifyCodeImage(unsigned char* png, int length) override;

private:
    static void OnBoxAnswer(void* component, int result, void*);
    void InitSound();
    // The top ten's list is in after a ranking-first login: the page shows
    // it, then the music starts and the login entity goes.
    static void TopTenCallbackFunc(void* context);
    void PlayBGM();
    BGVisual* Background() const;
    // The update service no longer reaches the page through this component.
    void ReleaseUpdateLink();

    LoginGUIImpl* m_pLoginPage = nullptr; // the desktop owns it
    // The update service's callback while a query or download may answer.
    std::unique_ptr<LoginUpdateLink> m_pUpdateLink;
    std::string m_strAccount;
    bool m_bPlayOffline = false;
    // What the open failure box does once confirmed.
    std::function<void()> m_BoxConfirmed;

    // The game data's second-list flag: the update answer's second list was
    // not empty, so only the messaging-app button is offered.
    static bool s_bSecondList;
    // The login screen asked for its system font and the font is in use or
    // cannot be made; either way the logo need not wait for it any more.
    static bool s_bSystemFontSettled;
};

} // namespace Lumora
