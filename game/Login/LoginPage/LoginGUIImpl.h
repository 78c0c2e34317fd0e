#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "LoginGUIDesign.h"
#include "LoginPageLinks.h"

class NPGUIControl;

namespace Lumora {


// What the resource-update service answers to an update query.
struct LoginUpdateInfo
{
    enum Type
    {
        TYPE_NONE = 0,
        TYPE_CURRENT = 1,
        TYPE_PACKAGE = 2,   // a full package, fetched through a web page
        TYPE_RESOURCES = 3, // resource packages, downloaded in the game
    };
    int type = TYPE_NONE;
    bool allowed = true; // the player may decline
    int totalSize = 0;   // bytes of the resource packages
    std::string packageName;
    bool secondListEmpty = true;
};

// The login page: the logo, the update check and offer, the platform and
// guest buttons, the account form with picture verification and the
// failure boxes. Its decisions go to the login component through
// LoginPageLinks. While the logo plays every action only records its step;
// ProcessSplashInit shows the matching state once the logo is over.
//
// Main thread only, except ResourceUpdateSuccess and ResourceUpdateFailure,
// which the update service calls on its HTTP thread: they only set flags
// that Update applies.
class LoginGUIImpl : public LoginGUIDesign
{
    NP_DECLARE_RTTI
public:
    enum Step : uint8_t
    {
        STEP_NONE = 0,
        STEP_UPDATE_CHECK = 1,
        STEP_UPDATE_OFFERED = 2,
        STEP_PLATFORM_BUTTONS = 3,
        STEP_PLATFORM_LOGIN = 4,
        STEP_LOGIN_FAILED = 5,
        STEP_LOGIN_SUCCEEDED = 6,
    };
    enum ButtonMode
    {
        BUTTONS_SECOND_LIST = 0, // only "MivoLogin2_Button"
        BUTTONS_BOTH = 2,
    };
    static constexpr int PLATFORM_CHAT_APP = 1;
    static constexpr int PLATFORM_MESSAGING_APP = 2;

    // Login-token results with their own text; 46 carries the server's.
    static constexpr int RESULT_VERSION_TOO_OLD = 9;
    static constexpr int RESULT_BANNED = 27;
    static constexpr int RESULT_SESSION_EXPIRED = 42;
    static constexpr int RESULT_SERVER_FULL = 45;
    static constexpr int RESULT_SERVER_TEXT = 46;
    static constexpr int TEXT_VERSION_TOO_OLD = 210;
    static constexpr int TEXT_BANNED = 183;
    static constexpr int TEXT_SESSION_EXPIRED = 209;
    static constexpr int TEXT_SERVER_FULL = 472;
    static constexpr int TEXT_LOGIN_FAILED = 184;
    static constexpr int TEXT_UPDATE_PACKAGE = 205;
    static constexpr int TEXT_UPDATE_RESOURCES = 206; // one "%s": the size
    // Downloads that may fail one after the other before the page gives up
    // the update and offers the platforms.
    static constexpr int MAX_DOWNLOAD_TRIES = 3;
    static constexpr const char* SYSTEM_FONT = "STHeitiSC-Light";

    // Process-wide: the logo plays once, the update check runs once until a
    // logout or result 42.
    static bool s_IsFirst;
    static int8_t s_LogoUpdateFrame; // frames before the logo starts
    static float s_LogoMinTime;      // seconds before a tap may skip the logo
    static bool s_Updated;
    static bool s_DisableResourceDownload;
    static bool s_IsFirstUpdate;
    // Back to the values of a fresh process (tests, a new game).
    static void ResetStatics();

    LoginGUIImpl();
    ~LoginGUIImpl() override;

    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Update(float dt) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void OnEventToggleClick(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;

    void Init();
    void ShowInitLayout() { BeforeLogin(); }
    void BeforeLogin();
    void ShowLoading();
    void ShowLogin();
    void LoginFailure(const char* text);
    void SetLoginSuc();
    bool IsInSplash() const { return m_bInSplash; }
    void SetLoginFailed(short result, const char* text);
    void SetEnterGameFailed(short result);
    // PNG bytes of the verification picture; undecodable bytes change
    // nothing.
    void ShowVerifyCodeImage(const unsigned char* png, int length);
    void ShowTipMessage(const char* text);
    void ShowLeaveAnim();
    bool GetAutoLogin() const;
    bool GetRememberPassord() const;
    void DoAfterAnimFinish() {}

    // Update-service callbacks.
    void RequestUpdateInfoSuccess(const LoginUpdateInfo& info);
    void RequestUpdateInfoFailure(int error);
    void ResourceUpdateSuccess();
    void ResourceUpdateFailure(int error);

    void ShowPlatformSelect();
    void SetLoginBtnVisible(bool visible);
    void LoginPlatform(int platform);

    static std::string GetReadableSize(int bytes);

    uint8_t GetStep() const { return m_uStep; }
    // Both platforms' buttons, or only the messaging app's while the update
    // server's second list holds something.
    int GetButtonMode() const { return Links().IsSecondList() ? BUTTONS_SECOND_LIST : BUTTONS_BOTH; }
    bool IsLogoShowing() const { return m_bLogoShowing; }
    const std::string& GetPendingTip() const { return m_strPendingTip; }
    bool IsDownloading() const { return m_bDownloading; }
    bool IsVerificationShown() const { return m_bVerificationShown; }

private:
    void ShowFadeInLogoAnim();
    void ShowFadeOutLogoAnim();
    void InitLogoAfter();
    void ProcessSplashInit();
    void RequestUpdateInfo();
    void OnUpdateButton();
    void OnCancelButton();
    void OnGuestButton();
    void ShowUpdateOffer(bool allowed);
    void SetPanelsEnabled(bool enabled);
    void ShowFailureBox(const std::string& text, bool beforeLoginOnConfirm);
    void ShowPlatformButtons();
    void ApplyDownloadResults();
    bool FontReady() const;
    // Everything outside the page's controls: its port's installed answer
    // (the login screen's component in the game).
    static LoginPageLinks& Links() { return LoginPageLinks::Get(); }

    bool m_bVerificationShown = false;
    // Nothing sets it: the account form always sends the typed password.
    [[maybe_unused]] bool m_bSavedPassword = false;
    bool m_bInGameDownload = false;
    bool m_bDownloading = false;
    bool m_bUpdateFinished = false;
    bool m_bInSplash = false;
    bool m_bLogoShowing = false;
    uint8_t m_uStep = STEP_NONE;
    int32_t m_iCurrentBubble = 0;
    std::string m_strUpdateURL;
    std::string m_strPendingTip;
    bool m_bFadeOutPending = false;
    int m_iDownloadFailures = 0;
    // Set on the update service's thread, taken by Update.
    std::atomic<bool> m_bDownloadSucceeded{false};
    std::atomic<int> m_iDownloadFailuresPending{0};
};

} // namespace Lumora
