/*
 * Runs the options page: sound and heart switches, the language chooser, logout and the ways to
 * other pages. Back, traffic, QA and feedback record their destination as the button state, then
 * the content panel and the decoration animate out; once both have finished, GotoBack acts on that
 * state. A return flag seen in Update brings the page back in. Sound switches take effect at once,
 * while turning hearts off and logging out first wait for a confirmation box. Timers, boxes and
 * the logout request carry the page's pointer, so the destructor has to withdraw them.
 */
#include "OptionUIImp.h"

#include <sstream>
#include <vector>

#include "CSReplySlot.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GMUIImp.h"
#include "GameSocketService.h"
#include "GUIManager.h"
#include "KestrelPlatformUtil.h"
#include "LanguageItemVisual.h"
#include "MailFeedbackUIImp.h"
#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxRow.h"
#include "NPGUIPanel.h"
#include "NPGUISwitch.h"
#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"
#include "OptionUI.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "PlayerData.h"
#include "RabbitBearBG.h"
#include "ShellNavigation.h"
#include "SoundManager.h"
#include "PairlinkConfig.h"
#include "SplashUI.h"
#include "SplashUIImp.h"
#include "TimerManager.h"
#include "UIBackgroundAnime.h"

NP_IMPLEMENT_RTTI(Lumora::OptionUIImp, OptionUIDesign)

namespace Lumora {

namespace {

constexpr size_t kOptionVersionParts = 3;

void OptionSetActive(NPGUIControl* control, bool active)
{
    if (control != nullptr && control->m_bEnable != active)
        control->SetEnable(active);
}

void OptionShowWaiting(bool show)
{
    if (PanelCenter::self == nullptr)
        return;
    // The page is created only when it is to be shown; hiding one that was never opened ends at
    // the null check instead of building it.
    NPGUIWindow* waiting = PanelCenter::self->GetPanel(PT_WAITING, show);
    if (waiting == nullptr)
        return;
    if (show) {
        waiting->Show(false);
        waiting->BringToFront();
    } else {
        waiting->Hide(false);
    }
}

// Declared ahead because the two refer to each other: the failure slot schedules this function,
// and this function attaches a new failure slot to each request.
void OptionSendLanguage();

// The answers to 210 are the player's business, not the page's: no slot
// refers to the options page, which may be gone by then.
class OptionLanguageFailure : public NPRequestFailureSlot
{
public:
    void Invoke(int, unsigned int) override
    {
        // A failed request is tried again after the next login. The resend reads the language
        // afresh, so it carries the one chosen by then, not the one that failed.
        if (GameSocketService* service = GameSocketService::GetExisting())
            service->RunAfterNextLogin(OptionUIImp::kLanguageResendKey, &OptionSendLanguage);
    }
    void* GetThis() const override { return nullptr; }
};

void OptionSendLanguage()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    CSProto::ChangeLanguageReq request{};
    // Read at the moment of sending, so a caller must store the new language in NPConfig before
    // calling.
    request.wLanguage = NPConfig::mGlobalLang;
    service->SendCrsMsg(OptionUIImp::CMD_CHANGE_LANGUAGE, reinterpret_cast<unsigned char*>(&request),
                        int(sizeof(request)), nullptr, std::make_unique<OptionLanguageFailure>());
}

} // namespace

NPGUIWindow* OptionUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_OPTION, &OptionUIImp::Create);
}

NPOwned<NPGUIWindow> OptionUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new OptionUIImp());
}

// The decoration exists from construction on and is used without null checks, unlike the
// background, which is made only if its panel was loaded.
OptionUIImp::OptionUIImp() : m_pDecoration(std::make_unique<RabbitBearBG>()) {}

OptionUIImp::~OptionUIImp()
{
    // Nothing may call into a page that is gone: its logout answer and its
    // pending timers go with it.
    if (GameSocketService* service = GameSocketService::GetExisting())
        service->RemoveRequest(static_cast<void*>(this));
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
    // A box opened here hands this page back to MessageBoxCall as a plain pointer, so it must not
    // outlive the page.
    MessageBoxUI::CloseBoxesIn(this);
}

void OptionUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    // The base class goes first, because the lines below already use the child controls.
    OptionUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // The console's button only where the deployment is a tester's; the
    // chooser's button stays: the player changes the language here.
    PageSteps::ShowAtOnce(m_pGM_Button, GMUIImp::IsAllowed());
    PageSteps::ShowAtOnce(m_pLanguage_Panel, false);
    if (m_pLanguage_ListBoxRow != nullptr) {
        m_pLanguage_ListBoxRow->DelItemAll();
        // Rows must be made as LanguageItemVisual: GetLanguageRow and OnEventListBoxItemShow cast
        // to that class and do nothing with another kind of row.
        m_pLanguage_ListBoxRow->SetItemFactory(&LanguageItemVisual::CreateItem);
    }
    m_pDecoration->Init(RecChildByName("Animal_Panel"));
}

// Splits the version at its dots and joins at most the first three parts again: "1.20.3.4567"
// becomes "1.20.3". A version with fewer parts, such as "1.2", comes back whole, and an empty one
// stays empty.
std::string OptionUIImp::ShortVersion(const std::string& version)
{
    std::vector<std::string> parts;
    std::stringstream in(version);
    std::string part;
    while (std::getline(in, part, '.'))
        parts.push_back(part);
    std::string shortVersion;
    for (size_t i = 0; i < parts.size() && i < kOptionVersionParts; ++i)
        shortVersion += (i == 0 ? "" : ".") + parts[i];
    return shortVersion;
}

// Brings the controls in line with the stored settings and starts the entry animations. Without a
// sound manager the two sound switches keep their state; without player data the heart switch
// shows off.
void OptionUIImp::InitOptionUI()
{
    if (SoundManager::self != nullptr) {
        SetBGMSwitchOn(SoundManager::self->IsSoundBGMOn());
        SetSoundEffectSwitchOn(SoundManager::self->IsSoundEffectOn());
    }
    PageSteps::SetText(m_pedition_Label, ShortVersion(ShellNavigation::Get().GameVersion()));
    SetFriendHeartSendSwitchOn(PlayerData::self != nullptr && PlayerData::self->GetToggleSetting(TOGGLE_HEART));
    RefreshLabelText();
    SetPushSwitchOn(false);
    PageSteps::SlideInFromRight(m_pContent_Panel);
    m_pDecoration->SetShow(true);
    // Drops an exit left waiting from an earlier hide, so the decoration's next finished animation
    // does not trigger GotoBack.
    m_bExitPending = false;
}

void OptionUIImp::RefreshLabelText()
{
    const bool chatApp = KestrelPlatformUtil::GetIns()->GetPlatform() == PLATFORM_CHAT_APP;
    PageSteps::SetText(m_pFriendchain_Label, GetTranslation(chatApp ? TEXT_PLATFORM_CHAT_APP : TEXT_PLATFORM_OTHER));
    // The language names are consecutive texts, so the current language's number is added to the
    // first id: language 2 takes TEXT_LANGUAGE_NAME + 2.
    PageSteps::SetText(m_pLanguage2_Label, GetTranslation(TEXT_LANGUAGE_NAME + NPConfig::mGlobalLang));
}

void OptionUIImp::Retext()
{
    // These two labels depend on the platform and the language, so they are written after the base
    // class has set its own texts.
    OptionUIDesign::Retext();
    RefreshLabelText();
}

// In any state but BS_NONE the listed buttons are disabled, so a second click during the hide
// animation cannot replace the destination that GotoBack will read. Going back to BS_NONE enables
// them again.
void OptionUIImp::SetButtonState(ButtonState state)
{
    m_eButtonState = state;
    const bool active = state == BS_NONE;
    for (NPGUIControl* button :
         {static_cast<NPGUIControl*>(m_pflow_Button), static_cast<NPGUIControl*>(m_pGM_Button),
          static_cast<NPGUIControl*>(m_pQA_Button), static_cast<NPGUIControl*>(m_pFeedback_Button),
          static_cast<NPGUIControl*>(m_pCancel_Button), static_cast<NPGUIControl*>(m_plogout_Button),
          static_cast<NPGUIControl*>(m_pAbout_Button)})
        OptionSetActive(button, active);
}

void OptionUIImp::Update(float dt)
{
    OptionUIDesign::Update(dt);
    if (m_pLanguage_ListBoxRow != nullptr)
        m_pLanguage_ListBoxRow->SetHScrollValue(0);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
    // Coming back from a sub-page reverses HideForSubPage: panel and decoration come in, and the
    // buttons are released. The flags are cleared together so that this runs once per return.
    if (m_bReturnFromFlow || m_bReturnFromQA || m_bReturnFromFeedback) {
        PageSteps::PlayShowAnim(m_pContent_Panel);
        m_pDecoration->SetShow(true);
        m_bExitPending = false;
        m_bReturnFromFlow = m_bReturnFromQA = m_bReturnFromFeedback = false;
        SetButtonState(BS_NONE);
    }
}

void OptionUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    OptionUIDesign::OnEventAnimStop(args);
    // The case where the panel finished first: it left the exit pending, and the decoration's end
    // now completes it.
    if (m_pDecoration->OnEventAnimStop(args) && m_bExitPending) {
        m_bExitPending = false;
        GotoBack();
    }
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // Only the content panel's hide counts here; the language panel also plays a hide animation,
    // and that must not leave the page. If the decoration is still moving, the exit waits for the
    // branch above, so GotoBack runs once whichever of the two ends last.
    if (args.sender != nullptr && args.sender == m_pContent_Panel && args.fireEvent == NPGUIEvent::Hide) {
        if (m_pDecoration->IsFinish())
            GotoBack();
        else
            m_bExitPending = true;
    }
}

// Carries out the exit recorded by SetButtonState, after the page has animated out. The state is
// left as it is, so the buttons stay disabled until Update sees a return flag.
void OptionUIImp::GotoBack()
{
    switch (m_eButtonState) {
    case BS_BACK:
        if (m_pComponent != nullptr)
            m_pComponent->Back();
        break;
    case BS_QA: ShellNavigation::Get().EnterHelp(this, false); break;
    case BS_FLOW: ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_FLOW); break;
    case BS_FEEDBACK:
        if (PanelCenter::self != nullptr)
            if (auto* feedback =
                    dynamic_cast<MailFeedbackUIImp*>(PanelCenter::self->GetPanel(PT_MAIL_FEEDBACK, true))) {
                feedback->Show(false);
                feedback->BringToFront();
                feedback->InitFeedbackUI();
            }
        break;
    case BS_NONE: break;
    }
}

// Starts the exit towards a sub-page. The state is set before the animations because GotoBack
// reads it when they end.
void OptionUIImp::HideForSubPage(ButtonState state)
{
    SetButtonState(state);
    PageSteps::PlayHideAnim(m_pContent_Panel);
    m_pDecoration->SetShow(false);
    m_bExitPending = false;
}

void OptionUIImp::HidePreloadFlowUI()
{
    HideForSubPage(BS_FLOW);
}

void OptionUIImp::HidePreloadQAUI()
{
    HideForSubPage(BS_QA);
}

void OptionUIImp::HidePreloadFeedbackUI()
{
    HideForSubPage(BS_FEEDBACK);
}

// Timer callback that takes down the waiting page ConfirmLanguage put up; it runs after a fixed
// time and does not depend on the server's answer.
void OptionUIImp::ChangeLanguageLoadingOver()
{
    OptionShowWaiting(false);
}

void OptionUIImp::OnEventSwitchChanged(NPGUIEventArgs& args)
{
    OptionUIDesign::OnEventSwitchChanged(args);
    auto* changed = dynamic_cast<NPGUISwitch*>(args.sender);
    if (changed == nullptr)
        return;
    // The switch's on side shows "off": the setting is its negation.
    const bool on = !changed->WasTurnon();
    if (changed == m_pHeart_Switch) {
        SetSwitchBtnOn(m_pHeartSwitchBtn, on);
        // A value equal to the stored one needs no request and no box. This covers the switch
        // being set to match the setting, as on opening or after a declined box.
        if (PlayerData::self == nullptr || on == PlayerData::self->GetToggleSetting(TOGGLE_HEART))
            return;
        if (on)
            SendHeartSwitchChangeReq(true);
        else
            MessageBoxUI::ShowMessageBoxSendHeartAvilableConfirm(this, m_pHeart_Switch, false, this,
                                                                 &OptionUIImp::MessageBoxCall);
    } else if (changed == m_pVoice_Switch) {
        SetSwitchBtnOn(m_pVoiceSwitchBtn, on);
        SetSoundOn(on, true);
    } else if (changed == m_pMusic_Switch) {
        SetSwitchBtnOn(m_pMusicSwitchBtn, on);
        SetSoundEffectOn(on, true);
    }
}

// The setting is stored before the event goes out, so listeners that look it up find the new
// value. The request has no reply slots, so the local change stands whatever the server answers.
void OptionUIImp::SendHeartSwitchChangeReq(bool on)
{
    if (PlayerData::self != nullptr)
        PlayerData::self->ModifyToggleSetting(TOGGLE_HEART, on);
    if (Vezaz::GUIManager::self != nullptr) {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_SELF_HEART_CHANGED, nullptr);
        Vezaz::GUIManager::self->OnEvent(&event);
    }
    if (GameSocketService* service = GameSocketService::GetInstance()) {
        CSProto::SetToggleBitReq request{};
        request.bBit = uint8_t(TOGGLE_HEART);
        // The value is sent relative to the toggle's bit in TOGGLE_SETTING. If that bit is 1, on
        // is sent as 1 ^ 1 = 0 and off as 0 ^ 1 = 1; if it is 0, the value goes out unchanged.
        request.bValue = uint8_t((on ? 1u : 0u) ^ ((TOGGLE_SETTING >> TOGGLE_HEART) & 1u));
        service->SendCrsMsg(CMD_SET_TOGGLE, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)), nullptr,
                            nullptr);
    }
}

void OptionUIImp::SetSoundOn(bool on, bool save)
{
    if (SoundManager::self != nullptr) {
        SoundManager::self->SetSoundBGMOnOff(on);
        auto* menu = PanelCenter::self != nullptr
                         ? dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false))
                         : nullptr;
        // Music is started again only through an open splash page that has its component;
        // otherwise just the sound manager's setting changes.
        if (on && menu != nullptr && menu->GetComponent() != nullptr)
            menu->GetComponent()->PlayBGM();
    }
    if (save && GameSave::self != nullptr)
        GameSave::self->SetInt("Sound", on ? 1 : 0);
}

void OptionUIImp::SetSoundEffectOn(bool on, bool save)
{
    if (SoundManager::self != nullptr)
        SoundManager::self->SetSoundEffectOnOff(on);
    if (save && GameSave::self != nullptr)
        GameSave::self->SetInt("SoundEffect", on ? 1 : 0);
}

void OptionUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    OptionUIDesign::OnEventButtonClick(args);
    NPGUIControl* sender = args.sender;
    if (sender == nullptr)
        return;
    if (sender == m_pCancel_Button) {
        SetButtonState(BS_BACK);
        PageSteps::PlayHideAnim(m_pContent_Panel);
        m_pDecoration->SetShow(false);
        m_bExitPending = false;
    } else if (sender == m_pflow_Button || sender == m_pQA_Button || sender == m_pFeedback_Button) {
        const int type = sender == m_pflow_Button ? PT_FLOW : sender == m_pQA_Button ? PT_QA : PT_MAIL_FEEDBACK;
        // The target page is built now, while this one is still showing, and the hide starts only
        // after PRELOAD_DELAY. Its callback then sets the button state.
        if (PanelCenter::self != nullptr)
            PanelCenter::self->GetPanel(type, true);
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(PRELOAD_DELAY, this,
                                                 sender == m_pflow_Button ? &OptionUIImp::HidePreloadFlowUI
                                                 : sender == m_pQA_Button ? &OptionUIImp::HidePreloadQAUI
                                                                          : &OptionUIImp::HidePreloadFeedbackUI);
    } else if (sender == m_pGM_Button) {
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_DEBUG_CONSOLE);
    } else if (sender == m_pAbout_Button) {
        ShellNavigation::Get().EnterScreen(ShellNavigation::SCREEN_ABOUT);
    } else if (sender == m_plogout_Button) {
        MessageBoxUI::ShowMessageBox(this, m_plogout_Button, GetTranslation(TEXT_LOGOUT_TITLE),
                                     GetTranslation(TEXT_LOGOUT), this, &OptionUIImp::MessageBoxCall, -1.0f, false,
                                     MessageBoxUI::FLAG_BUTTON1 | MessageBoxUI::FLAG_BUTTON2, nullptr, nullptr, false);
    } else if (sender == m_pLanguage_Button) {
        PageSteps::ShowAtOnce(m_pLanguage_Panel, true);
        PageSteps::PlayShowAnim(m_pLanguage_Panel);
        if (m_pLanguage_ListBoxRow != nullptr) {
            // The chooser is rebuilt with a single row on each opening, so a choice cancelled
            // earlier does not linger in it.
            m_pLanguage_ListBoxRow->DelItemAll();
            m_pLanguage_ListBoxRow->AddItem(0);
        }
    } else if (sender == m_pLangCancel_Button) {
        PageSteps::PlayHideAnim(m_pLanguage_Panel);
    } else if (sender == m_pLangConfirm_Button) {
        PageSteps::PlayHideAnim(m_pLanguage_Panel);
        ConfirmLanguage();
    } else if (LanguageItemVisual* row = GetLanguageRow()) {
        row->HandleClick(sender);
    }
}

LanguageItemVisual* OptionUIImp::GetLanguageRow() const
{
    return m_pLanguage_ListBoxRow != nullptr ? dynamic_cast<LanguageItemVisual*>(m_pLanguage_ListBoxRow->GetItem(0))
                                             : nullptr;
}

void OptionUIImp::ConfirmLanguage()
{
    const LanguageItemVisual* row = GetLanguageRow();
    const int picked = row != nullptr ? row->PushedLanguage() : -1;
    // With nothing picked, or the current language picked again, there is nothing to save or send,
    // and no waiting page appears.
    if (picked < 0 || picked == int(NPConfig::mGlobalLang)) {
        MessageBoxUI::ChangeLanguage();
        return;
    }
    OptionShowWaiting(true);
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(LANGUAGE_LOADING, this, &OptionUIImp::ChangeLanguageLoadingOver);
    // Must come before SendChangeLangReq and MessageBoxUI::ChangeLanguage: the request takes its
    // language from this global, not from a parameter.
    NPConfig::mGlobalLang = uint16_t(picked);
    if (GameSave::self != nullptr)
        GameSave::self->SetInt("Language", picked);
    SendChangeLangReq();
    MessageBoxUI::ChangeLanguage();
}

void OptionUIImp::SendChangeLangReq()
{
    OptionSendLanguage();
}

void OptionUIImp::OnEventListBoxItemShow(NPGUIEventArgs& args)
{
    OptionUIDesign::OnEventListBoxItemShow(args);
    if (args.param1 != 0)
        return;
    if (auto* row = dynamic_cast<LanguageItemVisual*>(args.other)) {
        row->m_iRowIndex = 0;
        row->Flush();
    }
}

// Shared by the heart and logout boxes, which are told apart by the control given as context.
// Declining the heart box puts the switch back to on, since the setting was never changed;
// declining logout does nothing.
void OptionUIImp::MessageBoxCall(void* page, int answer, void* context)
{
    auto* self = static_cast<OptionUIImp*>(page);
    if (self == nullptr)
        return;
    if (context != nullptr && context == self->m_pHeart_Switch) {
        if (answer == MessageBoxUI::RESULT_CONFIRM)
            self->SendHeartSwitchChangeReq(false);
        else
            self->SetFriendHeartSendSwitchOn(true);
        return;
    }
    if (answer == MessageBoxUI::RESULT_CONFIRM)
        self->AcceptButton(context);
}

void OptionUIImp::AcceptButton(void* context)
{
    if (context == nullptr || context != m_plogout_Button)
        return;
    // The save is written before either way out, because Logout may follow at once. Offline there
    // is no server to tell, so the request is skipped; without a configuration the player counts
    // as online.
    if (GameSave::self != nullptr)
        GameSave::self->SaveFile(true);
    if (PairlinkConfig::self != nullptr && PairlinkConfig::self->IsOffline()) {
        if (m_pComponent != nullptr)
            m_pComponent->Logout();
    } else {
        RequestLogoutData();
    }
}

void OptionUIImp::RequestLogoutData()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    CSProto::LeaveGameReq request{};
    request.value = 0;
    // Both slots point at this page, which is why the destructor removes its requests from the
    // service.
    service->SendCrsMsg(
        CMD_LEAVE_GAME, reinterpret_cast<unsigned char*>(&request), int(sizeof(request)),
        CSProto::MakeReplySlot(this, &OptionUIImp::HandleLogoutDataSucess),
        std::make_unique<NPMemberSlot2<OptionUIImp, int, unsigned int>>(this, &OptionUIImp::HandleLogoutDataFailure));
}

void OptionUIImp::HandleLogoutDataSucess(const CSProto::LeaveGameRes& reply, unsigned int)
{
    // Only an answer of 0 logs out; any other value leaves the player on the page, still logged
    // in.
    if (int16_t(reply.value) == 0 && m_pComponent != nullptr)
        m_pComponent->Logout();
}

// A request that fails still logs out, so a lost connection cannot keep the player from leaving.
void OptionUIImp::HandleLogoutDataFailure(int, unsigned int)
{
    if (m_pComponent != nullptr)
        m_pComponent->Logout();
}

} // namespace Lumora
