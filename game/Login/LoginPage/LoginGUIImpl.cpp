/*
 * Runs the login page: logo, update check, platform choice, account form, picture verification and
 * messages. Init and Update bring the logo up and InitLogoAfter ends it, while BeforeLogin starts
 * the login side, which may advance during the logo. m_uStep records how far that side has got and
 * m_bInSplash whether the page may show it, so ProcessSplashInit can bring the controls up to date
 * afterwards. Requests go out through Links() and their answers come back as calls on the page.
 * The statics outlive a page, so a later one skips the logo.
 */
#include "LoginGUIImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "Log.h"
#include "LoginPageLinks.h"
#include "NPBinaryStream.h"
#include "NPGUIButton.h"
#include "NPGUIEditBox.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "NPGUIProgressBar.h"
#include "NPGUIRemotePicture.h"
#include "NPGUIToggle.h"
#include "NPImageReaderPNG.h"
#include "NPOwned.h"
#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"

NP_IMPLEMENT_RTTI(Lumora::LoginGUIImpl, LoginGUIDesign)

namespace Lumora {

namespace {

// Progress-bar units per update while a download runs.
constexpr float kDownloadBarSpeed = 0.02f;

// The helpers from here to IsPushed accept null because a control missing from the layout is bound
// as null; the page then goes on without it.
void ShowControl(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetVisible(true);
}

void HideControl(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetVisible(false);
}

void EnableControl(NPGUIControl* control, bool enabled)
{
    if (control != nullptr)
        control->SetEnable(enabled);
}

void PlayShowAnim(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetShowAnimPlay();
}

void PlayHideAnim(NPGUIControl* control)
{
    if (control != nullptr)
        control->SetHideAnimPlay();
}

bool IsPushed(const NPGUIToggle* toggle)
{
    return toggle != nullptr && toggle->WasPushed();
}

// The smallest power of two, at least 2, that holds `size`.
uint32_t TextureSide(uint32_t size)
{
    // Doubles from 2 until the size fits: 1 gives 2, 64 stays 64 and 65 gives 128.
    uint32_t side = 2;
    while (side < size)
        side <<= 1;
    return side;
}

} // namespace

// These belong to the run of the program, not to one page: a page built after a game finds the
// logo already shown and the update check already made.
bool LoginGUIImpl::s_IsFirst = true;
int8_t LoginGUIImpl::s_LogoUpdateFrame = 1;
float LoginGUIImpl::s_LogoMinTime = 1.0f;
bool LoginGUIImpl::s_Updated = false;
bool LoginGUIImpl::s_DisableResourceDownload = false;
bool LoginGUIImpl::s_IsFirstUpdate = false;

// Must repeat the initial values above, so that the next page starts as on a fresh launch. A new
// static needs a line in both places.
void LoginGUIImpl::ResetStatics()
{
    s_IsFirst = true;
    s_LogoUpdateFrame = 1;
    s_LogoMinTime = 1.0f;
    s_Updated = false;
    s_DisableResourceDownload = false;
    s_IsFirstUpdate = false;
}

LoginGUIImpl::LoginGUIImpl() = default;
LoginGUIImpl::~LoginGUIImpl()
{
    // Lets the login side drop its pointer to this page before the object is gone.
    Links().PageGone(this);
}

bool LoginGUIImpl::FontReady() const
{
    return Links().IsSystemFontReady();
}

void LoginGUIImpl::OnLoadChildren(NPGUIEventArgs& args)
{
    // The base call binds the members, so everything after it depends on it having run.
    LoginGUIDesign::OnLoadChildren(args);
    if (m_pPasswordEditBox != nullptr)
        m_pPasswordEditBox->m_bPassword = true;
    for (NPGUIPicture* bubble : m_ppaopao_Picture)
        HideControl(bubble);
}

// ---------------------------------------------------------------- start

void LoginGUIImpl::Init()
{
    HideControl(m_ppan_Verification);
    HideControl(m_ppan_Login);
    HideControl(m_ppan_Loading);
    HideControl(m_ppanel_PopupBox);
    SetLoginBtnVisible(false);
    HideControl(m_pTestgame_Button);
    m_bLogoShowing = false;

    // A later page has no logo to play: with the font ready it goes straight to the state that
    // follows the logo.
    if (!s_IsFirst) {
        if (FontReady())
            InitLogoAfter();
        return;
    }
    s_IsFirst = false;
    // Arms the countdown in Update, which starts the logo animation there and not here.
    s_IsFirstUpdate = true;
    Links().StartBackground();
    HideControl(m_pContent_Panel);
    ShowControl(m_pLOGO_Panel);
    // Comes last, after the content is hidden and the logo panel shown, so the frame drawn here
    // has the logo panel up before the heavier start work in Update.
    Links().RenderOnce();
}

void LoginGUIImpl::Update(float dt)
{
    LoginGUIDesign::Update(dt);

    if (s_IsFirstUpdate) {
        // The counter starts at 1, so the first Update brings it to 0 and starts the logo. A
        // larger start value would delay the logo by that many updates.
        --s_LogoUpdateFrame;
        if (s_LogoUpdateFrame <= 0) {
            s_IsFirstUpdate = false;
            if (!m_bInSplash) {
                m_bLogoShowing = true;
                ShowControl(m_pLOGO_Panel);
                ShowFadeInLogoAnim();
                Links().CreateSystemFont();
                Links().PlayLogoSound();
            }
        }
    }
    // Counts down the time for which a click cannot skip the logo. It starts at 1.0 and stops at
    // 0, and it runs only while the logo is showing.
    if (m_bLogoShowing && s_LogoMinTime > 0.0f)
        s_LogoMinTime = std::max(0.0f, s_LogoMinTime - dt);

    // Runs before the progress display and the m_bUpdateFinished test, so a download that has
    // succeeded stops refreshing the bar and leads to the platform choice within the same update.
    ApplyDownloadResults();
    if (m_bDownloading) {
        const float progress = std::clamp(Links().GetUpdateProgress(), 0.0f, 1.0f);
        if (m_pUpdate_ProgressBar != nullptr && m_pUpdate_ProgressBar->GetProgress() != progress)
            m_pUpdate_ProgressBar->SetProgress(progress);
        if (m_pRate_Label != nullptr) {
            char rate[16];
            // The cast cuts the fraction off, so 0.456 shows as 45% and 100% appears only when the
            // progress is full. The clamp above keeps the text to four characters at most.
            std::snprintf(rate, sizeof(rate), "%d%%", static_cast<int>(progress * 100.0f));
            m_pRate_Label->SetTextA(rate);
        }
    }
    if (m_bUpdateFinished) {
        m_bUpdateFinished = false;
        ShowPlatformSelect();
    }
    const bool fontReady = FontReady();
    // Init hides the content for the first logo; it comes back as soon as the system font is
    // ready, even if the logo is still up.
    if (fontReady && m_pContent_Panel != nullptr && !m_pContent_Panel->m_bVisible)
        m_pContent_Panel->SetVisible(true);
    // The fade-in ended before the font was ready, and OnEventAnimStop left the fade-out to be
    // started here.
    if (m_bFadeOutPending && fontReady) {
        m_bFadeOutPending = false;
        ShowFadeOutLogoAnim();
    }
}

// ---------------------------------------------------------------- logo

void LoginGUIImpl::ShowFadeInLogoAnim()
{
    // The end of the m_pLogoFadeInBG_Picture animation, seen in OnEventAnimStop, is what moves the
    // logo on to its fade-out.
    HideControl(m_pLOGOFadeOut_Picture);
    ShowControl(m_pLogoFadeIn_Panel);
    PlayShowAnim(m_pLOGOFadeIn_Picture);
    PlayShowAnim(m_pLogoFadeInBG_Picture);
}

// The end of the m_pLOGOFadeOut_Picture animation leads to InitLogoAfter, so that picture has to
// play for the logo to finish by itself.
void LoginGUIImpl::ShowFadeOutLogoAnim()
{
    HideControl(m_pLogoFadeIn_Panel);
    ShowControl(m_pLogoFadeOut_Panel);
    ShowControl(m_pLOGOFadeOut_Picture);
    PlayShowAnim(m_pLogoFadeOutBG_Picture);
    PlayShowAnim(m_pLOGOFadeOut_Picture);
}

void LoginGUIImpl::InitLogoAfter()
{
    // Cleared first: the animation and click handlers test this flag, so a late logo event cannot
    // run this method a second time.
    m_bLogoShowing = false;
    Links().StopAllSoundEffects();
    ShowControl(m_pContent_Panel);
    HideControl(m_pLOGO_Panel);
    Links().PlayBackgroundAfterLogo();
    // The index is set before the animation starts, because OnEventAnimStop ignores a bubble that
    // is not the current one.
    m_iCurrentBubble = std::clamp(Links().Random(3), 0, 2);
    PlayShowAnim(m_ppaopao_Picture[m_iCurrentBubble]);
    Links().TexturesBeforeLogin();
    ProcessSplashInit();
}

// Shows the state that the login side reached while the logo covered the page. From here on
// m_bInSplash is true, and the other methods change the controls directly instead of just
// recording the step.
void LoginGUIImpl::ProcessSplashInit()
{
    m_bInSplash = true;
    // Relies on the order of the step values: the steps past the platform buttons are those where
    // a login is already under way or answered.
    if (m_uStep > STEP_PLATFORM_BUTTONS)
        Links().StartPreloading();
    switch (m_uStep) {
    case STEP_UPDATE_CHECK: ShowControl(m_pupdate_Loading); break;
    case STEP_UPDATE_OFFERED:
        HideControl(m_pupdate_Loading);
        ShowControl(m_pUpdate_Panel);
        ShowControl(m_pPanel);
        HideControl(m_pProgress_Panel);
        break;
    case STEP_PLATFORM_BUTTONS:
        HideControl(m_pupdate_Loading);
        ShowPlatformButtons();
        break;
    case STEP_PLATFORM_LOGIN:
        HideControl(m_pupdate_Loading);
        SetLoginBtnVisible(false);
        ShowLoading();
        break;
    case STEP_LOGIN_FAILED:
        // ShowLogin hides the popup, so it has to come before ShowTipMessage, which opens it. The
        // pending text is cleared last because the tip is read from it.
        ShowLogin();
        ShowTipMessage(m_strPendingTip.c_str());
        m_strPendingTip.clear();
        break;
    case STEP_LOGIN_SUCCEEDED:
        Links().GotoGame();
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- login choice

void LoginGUIImpl::BeforeLogin()
{
    // The check was already made in this run, so the player goes directly to the platforms.
    // SetLoginFailed clears the flag when a session has expired, which makes the next call check
    // again.
    if (s_Updated) {
        ShowPlatformSelect();
        return;
    }
    // Any other step means that a check or a login is already in progress, and a repeated call
    // leaves it alone.
    if (m_uStep == STEP_NONE) {
        m_uStep = STEP_UPDATE_CHECK;
        RequestUpdateInfo();
    }
}

void LoginGUIImpl::RequestUpdateInfo()
{
    m_bDownloading = false;
    m_iDownloadFailures = 0;
    if (m_bInSplash)
        ShowControl(m_pupdate_Loading);
    // Set before the request goes out, so a failed check counts as made and is not repeated by the
    // next BeforeLogin.
    s_Updated = true;
    if (!Links().RequestUpdateInfo(*this))
        RequestUpdateInfoFailure(-1);
}

void LoginGUIImpl::RequestUpdateInfoSuccess(const LoginUpdateInfo& info)
{
    if (m_bInSplash)
        HideControl(m_pupdate_Loading);
    // The buttons follow the flag (GetButtonMode).
    Links().SetSecondList(!info.secondListEmpty);
    // A type that is neither a package nor resources means there is nothing to offer, and the
    // login goes on.
    if (info.type != LoginUpdateInfo::TYPE_PACKAGE && info.type != LoginUpdateInfo::TYPE_RESOURCES) {
        ShowPlatformSelect();
        return;
    }
    // The switch suppresses resource downloads only; a package update is still offered.
    if (info.type == LoginUpdateInfo::TYPE_RESOURCES && s_DisableResourceDownload) {
        ShowPlatformSelect();
        return;
    }
    m_uStep = STEP_UPDATE_OFFERED;
    // While the logo is up just the step is recorded; ProcessSplashInit shows the same panels
    // later. The texts and buttons below are set in both cases, so they are ready by then.
    if (m_bInSplash) {
        ShowControl(m_pUpdate_Panel);
        ShowControl(m_pPanel);
        HideControl(m_pProgress_Panel);
    }
    ShowUpdateOffer(info.allowed);
    const std::string text =
        Links().GetText(info.type == LoginUpdateInfo::TYPE_RESOURCES ? TEXT_UPDATE_RESOURCES : TEXT_UPDATE_PACKAGE);
    if (info.type == LoginUpdateInfo::TYPE_RESOURCES) {
        // Tells OnUpdateButton what the shared update button does: download inside the game, or
        // open the package's page.
        m_bInGameDownload = true;
        // The size goes in by replacement, not as a printf format: the text
        // comes from the language table.
        std::string tips = text;
        const size_t at = tips.find("%s");
        if (at != std::string::npos)
            tips.replace(at, 2, GetReadableSize(info.totalSize));
        if (m_pUpdateTips_Label != nullptr)
            m_pUpdateTips_Label->SetTextA(tips);
    } else {
        m_bInGameDownload = false;
        if (m_pUpdateTips_Label != nullptr)
            m_pUpdateTips_Label->SetTextA(text);
        // May lack a scheme; OnUpdateButton adds one before opening it.
        m_strUpdateURL = info.packageName;
    }
}

// With allowed true the player sees update, cancel and the prompt toggle with its label. With
// false those are hidden and m_pUpdate1_Button stands alone, so the offer cannot be declined.
void LoginGUIImpl::ShowUpdateOffer(bool allowed)
{
    NPGUIControl* declining[] = {m_pUpdate_Button, m_pCancel_Button, m_pPrompt_Toggle, m_prefuse_};
    for (NPGUIControl* control : declining)
        if (control != nullptr)
            control->SetVisible(allowed);
    if (m_pUpdate1_Button != nullptr)
        m_pUpdate1_Button->SetVisible(!allowed);
    // An old tick must not carry over, since cancelling with the toggle pushed makes the login
    // side ignore this update.
    if (allowed && m_pPrompt_Toggle != nullptr)
        m_pPrompt_Toggle->SetPushed(false, false);
}

// A failed check does not block the login: the page carries on as if no update existed, and the
// code goes unused.
void LoginGUIImpl::RequestUpdateInfoFailure(int)
{
    if (m_bInSplash)
        HideControl(m_pupdate_Loading);
    ShowPlatformSelect();
}

std::string LoginGUIImpl::GetReadableSize(int bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + "B";
    // Whole units, with the remainder dropped: 1536 bytes give "1K", 1048575 give "1023K" and
    // 1572864 give "1M".
    if (bytes < 1048576)
        return std::to_string(bytes / 1024) + "K";
    if (bytes < 1073741824)
        return std::to_string(bytes / 1048576) + "M";
    return std::to_string(bytes) + "B";
}

void LoginGUIImpl::OnUpdateButton()
{
    if (!m_bInGameDownload) {
        const bool hasScheme = m_strUpdateURL.find("://") != std::string::npos;
        Links().OpenWebView(hasScheme ? m_strUpdateURL : "http://" + m_strUpdateURL);
        return;
    }
    // A result reported during this call is not lost: the result methods just record it, and the
    // next Update applies it once m_bDownloading is set below.
    Links().StartUpdateResource();
    HideControl(m_pPanel);
    ShowControl(m_pProgress_Panel);
    if (m_pUpdate_ProgressBar != nullptr) {
        m_pUpdate_ProgressBar->m_fSpeed = kDownloadBarSpeed;
        m_pUpdate_ProgressBar->SetProgress(0.0f);
    }
    if (m_pRate_Label != nullptr)
        m_pRate_Label->SetTextA("0%");
    m_bDownloading = true;
}

void LoginGUIImpl::OnCancelButton()
{
    // The toggle is read before leaving the offer: pushed, the refusal is passed on to the login
    // side, otherwise it holds for this time only as far as the page is concerned.
    if (IsPushed(m_pPrompt_Toggle))
        Links().IgnoreCurrentUpdate();
    HideControl(m_pUpdate_Panel);
    ShowPlatformSelect();
}

void LoginGUIImpl::ResourceUpdateSuccess()
{
    // Only recorded here; the controls change in ApplyDownloadResults, called from Update.
    m_bDownloadSucceeded = true;
}

void LoginGUIImpl::ResourceUpdateFailure(int)
{
    // A count and not a flag, so that two failures arriving between two updates both use up a try.
    ++m_iDownloadFailuresPending;
}

void LoginGUIImpl::ApplyDownloadResults()
{
    // The exchange reads and clears the flag in one step, so one success is handled once. Success
    // is tested first: failures recorded alongside it are picked up by the next update and
    // dropped, as nothing is downloading any more.
    if (m_bDownloadSucceeded.exchange(false)) {
        m_bDownloading = false;
        HideControl(m_pProgress_Panel);
        HideControl(m_pUpdate_Panel);
        m_bUpdateFinished = true;
        return;
    }
    const int failures = m_iDownloadFailuresPending.exchange(0);
    if (failures == 0 || !m_bDownloading)
        return;
    // The total is reset by RequestUpdateInfo, not by a restart. With failures arriving one at a
    // time, a limit of 3 would allow two restarts, and the third failure would give up.
    m_iDownloadFailures += failures;
    if (m_iDownloadFailures < MAX_DOWNLOAD_TRIES) {
        Links().StartUpdateResource();
        return;
    }
    // A download that keeps failing would restart forever: the player gets
    // the platforms with the resources he has.
    m_bDownloading = false;
    HideControl(m_pProgress_Panel);
    HideControl(m_pUpdate_Panel);
    ShowPlatformSelect();
}

void LoginGUIImpl::ShowPlatformSelect()
{
    HideControl(m_ppan_Loading);
    const int platform = Links().GetPlatformRecord();
    // 0 means no platform is on record and the player has to choose; any other value is logged in
    // to at once.
    if (platform != 0) {
        // Set before the call, because LoginPlatform puts the step back to the buttons when the
        // platform has no server.
        m_uStep = STEP_PLATFORM_LOGIN;
        LoginPlatform(platform);
        return;
    }
    m_uStep = STEP_PLATFORM_BUTTONS;
    if (m_bInSplash)
        ShowPlatformButtons();
}

void LoginGUIImpl::ShowPlatformButtons()
{
    SetLoginBtnVisible(true);
    // Back from a guest's game, which shows no result page and keeps
    // nothing: the box says what the game scored and why nothing is kept.
    // It is no failure: the log is not told.
    const std::string told = Links().TakeGuestResultText();
    if (!told.empty())
        Links().ShowMessageBox(told, std::function<void()>());
}

void LoginGUIImpl::SetLoginBtnVisible(bool visible)
{
    if (!visible) {
        HideControl(m_pMivoLogin_Button);
        HideControl(m_pTesselLogin_Button);
        HideControl(m_pMivoLogin2_Button);
        // Disabled as well as hidden, and the visible branch below sets both again from the same
        // value.
        if (m_pTestgame_Button != nullptr) {
            m_pTestgame_Button->SetVisible(false);
            m_pTestgame_Button->SetEnable(false);
        }
        HideControl(m_pGuestHint_Label);
        return;
    }
    const bool chatApp = Links().HasInstalled(PLATFORM_CHAT_APP);
    // The two platform buttons appear as a pair only if the chat app is installed and the mode
    // asks for both; in any other case m_pMivoLogin2_Button replaces them. The guest button is
    // decided separately.
    const bool both = chatApp && GetButtonMode() == BUTTONS_BOTH;
    if (m_pMivoLogin2_Button != nullptr)
        m_pMivoLogin2_Button->SetVisible(!both);
    if (m_pMivoLogin_Button != nullptr)
        m_pMivoLogin_Button->SetVisible(both);
    if (m_pTesselLogin_Button != nullptr)
        m_pTesselLogin_Button->SetVisible(both);
    const bool guest = Links().IsCustomerModeShow();
    if (m_pTestgame_Button != nullptr) {
        m_pTestgame_Button->SetVisible(guest);
        m_pTestgame_Button->SetEnable(guest);
    }
    if (m_pGuestHint_Label != nullptr)
        m_pGuestHint_Label->SetVisible(guest);
}

void LoginGUIImpl::LoginPlatform(int platform)
{
    // Before the splash the buttons are not up yet, so there is nothing to take away.
    if (m_bInSplash) {
        SetLoginBtnVisible(false);
        Links().DisableBackgroundShowButton();
    }
    // A platform without a server entry cannot log in: back to the buttons.
    if (!Links().SelectPlatformServer(platform)) {
        m_uStep = STEP_PLATFORM_BUTTONS;
        if (m_bInSplash)
            SetLoginBtnVisible(true);
        return;
    }
    Links().LoginPlatform(platform);
}

void LoginGUIImpl::OnGuestButton()
{
    LoginPageLinks& links = Links();
    // The guest mark is set before anything else starts, so the steps below already run as a
    // guest. The platform buttons clear it again.
    links.SetGuest(true);
    links.TexturesAfterLogin();
    // With preloading done the splash follows at once. Otherwise both preloads are started and the
    // loading panel below stays up meanwhile.
    if (links.IsPreloadingEnd()) {
        links.GotoSplash(false);
    } else {
        links.StartPreloading();
        links.StartPreloadingAfterLogin();
    }
    SetLoginBtnVisible(false);
    ShowLoading();
}

// ---------------------------------------------------------------- states

void LoginGUIImpl::ShowLoading()
{
    // During the logo this does nothing; ProcessSplashInit calls it again if a login is still
    // running by then.
    if (!m_bInSplash)
        return;
    HideControl(m_ppan_Login);
    HideControl(m_ppan_Verification);
    HideControl(m_ppanel_PopupBox);
    HideControl(m_ppan_Loading);
    ShowControl(m_ppan_Loading);
}

void LoginGUIImpl::ShowLogin()
{
    ShowControl(m_ppan_Login);
    HideControl(m_ppan_Verification);
    HideControl(m_ppanel_PopupBox);
    HideControl(m_ppan_Loading);
}

// On a visible page the form and the tip appear at once. During the logo the text is copied, so
// the caller's buffer need not last until ProcessSplashInit shows it.
void LoginGUIImpl::LoginFailure(const char* text)
{
    if (m_bInSplash) {
        ShowLogin();
        ShowTipMessage(text);
        return;
    }
    m_uStep = STEP_LOGIN_FAILED;
    m_strPendingTip = text != nullptr ? text : "";
}

// Records the step only; ProcessSplashInit acts on it by going to the game if the logo was still
// up when the login succeeded.
void LoginGUIImpl::SetLoginSuc()
{
    m_uStep = STEP_LOGIN_SUCCEEDED;
}

void LoginGUIImpl::SetPanelsEnabled(bool enabled)
{
    EnableControl(m_ppan_Verification, enabled);
    EnableControl(m_ppan_Login, enabled);
    EnableControl(m_ppan_Loading, enabled);
}

void LoginGUIImpl::ShowTipMessage(const char* text)
{
    // An empty tip opens no box, so the panels are not disabled without a reason the player can
    // see.
    if (text == nullptr || *text == '\0')
        return;
    if (m_plab_PopUpBox != nullptr)
        m_plab_PopUpBox->SetTextA(text);
    ShowControl(m_ppanel_PopupBox);
    // Makes the popup modal: the panels behind it stay disabled until the confirm button enables
    // them in OnEventMouseClick.
    SetPanelsEnabled(false);
}

void LoginGUIImpl::ShowFailureBox(const std::string& text, bool beforeLoginOnConfirm)
{
    // A failure the player is told of is written to the log as well.
    Log::Warning("login: %s", text.c_str());
    std::function<void()> confirmed;
    // The callback holds a bare pointer to this page, so it may run only while the page exists.
    // Without the flag the box gets an empty function.
    if (beforeLoginOnConfirm)
        confirmed = [this] { BeforeLogin(); };
    Links().ShowMessageBox(text, std::move(confirmed));
}

void LoginGUIImpl::SetLoginFailed(short result, const char* text)
{
    int textId = TEXT_LOGIN_FAILED;
    switch (result) {
    case RESULT_VERSION_TOO_OLD: textId = TEXT_VERSION_TOO_OLD; break;
    case RESULT_BANNED: textId = TEXT_BANNED; break;
    case RESULT_SESSION_EXPIRED:
        textId = TEXT_SESSION_EXPIRED;
        // An expired session makes the update check due again: BeforeLogin, run when the player
        // confirms, then asks for the update information instead of going to the platforms.
        s_Updated = false;
        break;
    case RESULT_SERVER_FULL: textId = TEXT_SERVER_FULL; break;
    // 0 is not looked up as a text; it selects the server's own message below, or an empty one if
    // that is null.
    case RESULT_SERVER_TEXT: textId = 0; break;
    default: break;
    }
    std::string message;
    if (textId != 0)
        message = Links().GetText(textId);
    else
        message = text != nullptr ? text : "";
    ShowFailureBox(message, true);
    // BeforeLogin starts a new check only from STEP_NONE, so the step must be back there when the
    // player confirms the box.
    m_uStep = STEP_NONE;
    HideControl(m_ppan_Loading);
}

void LoginGUIImpl::SetEnterGameFailed(short)
{
    // The box gets no action of its own because BeforeLogin follows directly, without waiting for
    // the player; passing true would run it a second time on confirm.
    ShowFailureBox(Links().GetText(TEXT_LOGIN_FAILED), false);
    BeforeLogin();
}

// Decodes the PNG, copies it into a texture with power-of-two sides and switches the page to the
// verification panel. If the input is empty, does not decode or holds too few pixels, the page
// stays as it was.
void LoginGUIImpl::ShowVerifyCodeImage(const unsigned char* png, int length)
{
    if (png == nullptr || length <= 0 || m_pvc_pciture == nullptr)
        return;
    NPBinaryStream stream(static_cast<uint32_t>(length));
    stream.Write(png, static_cast<uint32_t>(length));
    // Back to the first byte, so that decoding starts at the beginning of what was just written.
    stream.m_uPosition = 0;
    NPOwned<NPPixelBuffer> picture(NPImageReaderPNG::Decode(&stream));
    if (picture == nullptr)
        return;
    const uint32_t format = picture->GetFormat();
    const uint32_t unit = NPPixelFormat::GetUnitSize(format);
    const uint32_t width = picture->GetWidth();
    const uint32_t height = picture->GetHeight();
    // The row copies below have no bounds check of their own; they rely on the buffer holding
    // width * height * unit bytes. The product is formed in size_t to keep it from being cut to 32
    // bits.
    if (!picture->IsValid() || unit == 0 || width == 0 || height == 0 ||
        picture->GetDataSize() < size_t(width) * height * unit)
        return;
    const uint32_t textureWidth = TextureSide(width);
    const uint32_t textureHeight = TextureSide(height);
    std::vector<uint8_t> pixels(size_t(textureWidth) * textureHeight * unit, 0);
    // Source rows are packed while texture rows are wider, so they are copied one by one. A 120 x
    // 40 picture with 4-byte pixels goes into 128 x 64: each row copies 480 bytes and starts 512
    // after the last, leaving the padding zero.
    for (uint32_t row = 0; row < height; ++row)
        std::memcpy(&pixels[size_t(row) * textureWidth * unit], picture->GetData() + size_t(row) * width * unit,
                    size_t(width) * unit);
    m_pvc_pciture->CreateTexture(textureWidth, textureHeight, static_cast<NPPixelFormat::Code>(format), pixels.data());
    // Limits the drawing to the picture itself, so the padding on the right and at the bottom is
    // not shown.
    m_pvc_pciture->SetSrcRT(NPRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
    m_pvc_pciture->SetVisible(true);
    m_bVerificationShown = true;
    ShowControl(m_ppan_Verification);
    HideControl(m_ppan_Login);
    HideControl(m_ppan_Loading);
    HideControl(m_ppanel_PopupBox);
}

void LoginGUIImpl::ShowLeaveAnim()
{
    // m_pUIBG_Picture has a second role: the end of its hide animation makes OnEventAnimStop call
    // EnterSplash. Taken off this list, it would no longer trigger that step.
    NPGUIControl* leaving[] = {m_ppan_Loading, m_pLink_Panel,   m_pButton_Panel, m_pAnimal_Panel,
                               m_pbg_Picture,  m_pUIBG_Picture, m_pBG2_Picture};
    for (NPGUIControl* control : leaving)
        PlayHideAnim(control);
}

bool LoginGUIImpl::GetAutoLogin() const
{
    return IsPushed(m_ptog_AutoLogin);
}

bool LoginGUIImpl::GetRememberPassord() const
{
    return IsPushed(m_ptog_RememberCode);
}

// ---------------------------------------------------------------- events

void LoginGUIImpl::OnEventButtonClick(NPGUIEventArgs& args)
{
    LoginGUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    // Needed before the comparisons: an unbound member is null too, and a null sender would match
    // it.
    if (sender == nullptr)
        return;
    if (sender == m_pMivoLogin_Button || sender == m_pMivoLogin2_Button) {
        // Clears the mark that an earlier guest choice may have left, before the platform login
        // begins.
        Links().SetGuest(false);
        LoginPlatform(PLATFORM_MESSAGING_APP);
    } else if (sender == m_pTesselLogin_Button) {
        Links().SetGuest(false);
        LoginPlatform(PLATFORM_CHAT_APP);
    } else if (sender == m_pTestgame_Button) {
        OnGuestButton();
    } else if (sender == m_pUpdate_Button || sender == m_pUpdate1_Button) {
        OnUpdateButton();
    } else if (sender == m_pCancel_Button) {
        OnCancelButton();
    } else if (sender == m_pLogo_Button) {
        // A click skips the rest of the logo once its minimum time has run out and the font is
        // ready. The small tolerance accepts a remainder of up to 0.001.
        if (m_bLogoShowing && s_LogoMinTime <= 0.001f && FontReady())
            InitLogoAfter();
    }
}

void LoginGUIImpl::OnEventMouseClick(NPGUIEventArgs& args)
{
    LoginGUIDesign::OnEventMouseClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pLoginButton) {
        // A missing edit box counts as empty input; the login side decides what to do with it.
        const std::string account = m_pAccountEditBox != nullptr ? m_pAccountEditBox->GetTextA() : std::string();
        const std::string password = m_pPasswordEditBox != nullptr ? m_pPasswordEditBox->GetTextA() : std::string();
        Links().Login(account, password);
    } else if (sender == m_pvc_pciture) {
        // Clicking the verification picture asks for a new one.
        Links().RefreshVerifyCode();
    } else if (sender == m_pbtn_Verification) {
        Links().CommitVerifyCode(m_pvc_editBox != nullptr ? m_pvc_editBox->GetTextA() : std::string());
    } else if (sender == m_pbtn_Confirm) {
        // Undoes both effects of ShowTipMessage, the open popup and the disabled panels.
        HideControl(m_ppanel_PopupBox);
        SetPanelsEnabled(true);
    }
}

void LoginGUIImpl::OnEventToggleClick(NPGUIEventArgs& args)
{
    LoginGUIDesign::OnEventToggleClick(args);
    // Keeps the toggles consistent: automatic login needs the remembered password. Pushing the
    // first pushes the second, and releasing the second releases the first.
    if (args.sender == m_ptog_AutoLogin && IsPushed(m_ptog_AutoLogin) && m_ptog_RememberCode != nullptr)
        m_ptog_RememberCode->SetPushed(true, false);
    else if (args.sender == m_ptog_RememberCode && !IsPushed(m_ptog_RememberCode) && m_ptog_AutoLogin != nullptr)
        m_ptog_AutoLogin->SetPushed(false, false);
}

void LoginGUIImpl::OnEventAnimStop(NPGUIEventArgs& args)
{
    LoginGUIDesign::OnEventAnimStop(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (args.fireEvent == NPGUIEvent::Show) {
        if (sender == m_pLogoFadeInBG_Picture && m_bLogoShowing) {
            // The fade-out leads to the page's content, so it waits for the font; Update starts it
            // when the font arrives.
            if (FontReady())
                ShowFadeOutLogoAnim();
            else
                m_bFadeOutPending = true;
            return;
        }
        if (sender == m_pLOGOFadeOut_Picture && m_bLogoShowing) {
            InitLogoAfter();
            return;
        }
        for (int i = 0; i < 3; ++i) {
            // A bubble that is no longer the current one is ignored, so a late event cannot start
            // a second chain.
            if (sender != m_ppaopao_Picture[i] || i != m_iCurrentBubble)
                continue;
            HideControl(m_ppaopao_Picture[i]);
            const int step = std::clamp(Links().Random(2), 0, 1);
            // Moves on by 1 or 2 places out of 3, so the same bubble does not play twice in a row.
            // From index 2, a step of 0 gives (2 + 0 + 1) % 3 = 0 and a step of 1 gives 1.
            m_iCurrentBubble = (m_iCurrentBubble + step + 1) % 3;
            PlayShowAnim(m_ppaopao_Picture[m_iCurrentBubble]);
            return;
        }
    } else if (args.fireEvent == NPGUIEvent::Hide && sender == m_pUIBG_Picture) {
        // The background has finished hiding after ShowLeaveAnim, so the page no longer covers
        // what comes next.
        Links().EnterSplash();
    }
}

} // namespace Lumora
