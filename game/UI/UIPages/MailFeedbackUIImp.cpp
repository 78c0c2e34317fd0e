/*
 * Sends the player's typed message through KestrelPlatformUtil and reports the outcome in the
 * shared waiting box. m_uHintState carries the flow: an accepted post sets HINT_PENDING, a timer
 * repeats DelayShowHint until the ticket has an outcome, ShowHintMessage picks the text for the
 * state, and HintBoxCallback decides what follows when the box reports back. Leaving runs through
 * the panel's hide animation, whose end deletes the page and informs the options page and the main
 * menu if they exist.
 */
#include "MailFeedbackUIImp.h"

#include "DeploySettings.h"
#include "GameHelper.h"
#include "KestrelPlatformUtil.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUILabelCondition.h"
#include "NPGUIMultiEditBox.h"
#include "NPGUIPanel.h"
#include "NPStringUtil.h"
#include "OptionUIImp.h"
#include "PageSteps.h"
#include "PanelCenter.h"
#include "ShellNavigation.h"
#include "SplashUIImp.h"
#include "StringHelper.h"
#include "SystemUtil.h"
#include "TimerManager.h"
#include "UIBackgroundAnime.h"
#include "WaitingUIImp.h"

NP_IMPLEMENT_RTTI(Lumora::MailFeedbackUIImp, MailFeedbackUIDesign)

namespace Lumora {

namespace {

// While the box has the focus it shows its last lines only, so that the
// line being typed stays above the keyboard.
constexpr unsigned int kFeedbackFocusLines = 2;
constexpr wchar_t kFeedbackLineFeed = L'\n';

// Finds the open page without making one; null once it has been closed. Callbacks use it so that
// they never rely on an old page pointer.
MailFeedbackUIImp* FeedbackPage()
{
    return PanelCenter::self != nullptr
               ? dynamic_cast<MailFeedbackUIImp*>(PanelCenter::self->GetPanel(PT_MAIL_FEEDBACK, false))
               : nullptr;
}

std::string FeedbackSetting(const char* key)
{
    DeploySettings::EnsureLoaded();
    return DeploySettings::GetString(key);
}

} // namespace

NPGUIWindow* MailFeedbackUIImp::CreateInstance()
{
    return PanelCenter::LoadPage(PT_MAIL_FEEDBACK, &MailFeedbackUIImp::Create);
}

NPOwned<NPGUIWindow> MailFeedbackUIImp::Create()
{
    return NPOwned<NPGUIWindow>(new MailFeedbackUIImp());
}

MailFeedbackUIImp::MailFeedbackUIImp() = default;

MailFeedbackUIImp::~MailFeedbackUIImp()
{
    // The confirmation timer must not fire into a page that is gone.
    if (TimerManager::self != nullptr)
        TimerManager::self->RemoveTimerForObject(this);
}

void MailFeedbackUIImp::OnLoadChildren(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnLoadChildren(args);
    if (m_pUIActive_Panel != nullptr)
        m_pBackground = std::make_unique<UIBackgroundAnime>(m_pUIActive_Panel, true);
    // Each entry pairs a button with its handler for DispatchButton. Clearing first keeps a
    // repeated load from leaving entries for old controls.
    m_EventMap.clear();
    m_EventMap.push_back({m_pSend_Button, &MailFeedbackUIImp::OnClickSendBtn});
    m_EventMap.push_back({m_pback_Button, &MailFeedbackUIImp::OnClickCancelBtn});
    m_EventMap.push_back({m_pWebsite_Button, &MailFeedbackUIImp::OnClickWebsiteBtn});
    m_EventMap.push_back({m_pForum_Button, &MailFeedbackUIImp::OnClickForumBtn});
}

void MailFeedbackUIImp::Update(float dt)
{
    MailFeedbackUIDesign::Update(dt);
    if (m_pBackground != nullptr)
        m_pBackground->Update(dt);
}

void MailFeedbackUIImp::InitFeedbackUI()
{
    if (m_pMessage_Box != nullptr) {
        // The box is emptied on the next line, so the full limit is what is left to type.
        PageSteps::SetText(m_pnumber_Label, std::to_string(m_pMessage_Box->GetMaxLength()));
        m_pMessage_Box->SetTextA("");
    }
    PageSteps::ShowAtOnce(m_pNPGUIPanel, true);
    // Without a feedback service the page says so at once, before a message
    // is typed for nothing, and Send shows as unavailable; the web site and
    // forum buttons still serve.
    const bool refused = RefuseWithoutService();
    if (m_pSend_Button != nullptr)
        m_pSend_Button->SetEnable(!refused);
    // On any other platform the label keeps the index it had.
    if (m_pAccount_LabelCondition != nullptr) {
        const int platform = KestrelPlatformUtil::GetIns()->GetPlatform();
        if (platform == PLATFORM_CHAT_APP)
            m_pAccount_LabelCondition->SetIndex(0);
        else if (platform == PLATFORM_MESSAGING_APP)
            m_pAccount_LabelCondition->SetIndex(1);
    }
    PageSteps::PlayShowAnim(m_pNPGUIPanel);
}

void MailFeedbackUIImp::OnEventButtonClick(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnEventButtonClick(args);
    DispatchButton(*this, m_EventMap, args.sender);
}

// Version "1.2" with the message " hi " gives "(1.2) hi". A message that is empty after trimming
// gives an empty string without the version, which is how OnClickSendBtn knows there is nothing to
// send. The message is taken by value, so the trimming leaves the caller's text alone.
std::string MailFeedbackUIImp::FeedbackText(const std::string& version, std::string message)
{
    TrimString(message);
    if (message.empty())
        return std::string();
    return "(" + version + ") " + message;
}

// One line feed at the very end is not counted: with a limit of 200, "abc" and "abc\n" both leave
// 197, while "abc\n\n" leaves 196.
unsigned int MailFeedbackUIImp::CharactersLeft(const std::wstring& text, unsigned int maxLength)
{
    size_t n = text.size();
    if (n > 0 && text.back() == kFeedbackLineFeed)
        --n;
    // Compared before subtracting, because the unsigned difference would wrap to a huge number for
    // a text over the limit.
    return n >= maxLength ? 0u : static_cast<unsigned int>(maxLength - n);
}

void MailFeedbackUIImp::OnClickSendBtn()
{
    if (m_uHintState == HINT_PENDING)
        return; // one message under way at a time
    const std::string typed = m_pMessage_Box != nullptr ? m_pMessage_Box->GetTextA() : std::string();
    const std::string text = FeedbackText(ShellNavigation::Get().GameVersion(), typed);
    // Tested before the service, so an empty message gets its own hint even when no service is
    // there.
    if (text.empty()) {
        m_uHintState = HINT_EMPTY;
        ShowHintMessage();
        return;
    }
    if (RefuseWithoutService())
        return;
    m_uPostTicket = KestrelPlatformUtil::GetIns()->SendFeedback(FeedbackSetting("feedback.productTag"), text);
    // Ticket 0 means the post was not taken: the failure is told at once and no timer starts.
    // HINT_PENDING is set only after this test, so DelayShowHint has a real ticket to ask about.
    if (m_uPostTicket == 0) {
        m_uHintState = HINT_FAILED;
        ShowHintMessage();
        return;
    }
    m_uHintState = HINT_PENDING;
    if (TimerManager::self != nullptr)
        TimerManager::self->ScheduleNewTimer(HINT_DELAY, this, &MailFeedbackUIImp::DelayShowHint);
}

// Returns true when there is no service, with the hint already shown, so a caller only has to
// stop. InitFeedbackUI uses it on opening and OnClickSendBtn before posting.
bool MailFeedbackUIImp::RefuseWithoutService()
{
    if (KestrelPlatformUtil::GetIns()->HasFeedbackService())
        return false;
    m_uHintState = HINT_NO_SERVICE;
    ShowHintMessage();
    return true;
}

// Asks for the ticket's outcome and, while the post is still under way, schedules itself again
// after HINT_DELAY. An unknown ticket is told as a failure, which ends the polling.
void MailFeedbackUIImp::DelayShowHint()
{
    switch (KestrelPlatformUtil::GetIns()->FeedbackOutcome(m_uPostTicket)) {
    case LumoraFeedbackPost::Outcome::Sending:
        if (TimerManager::self != nullptr)
            TimerManager::self->ScheduleNewTimer(HINT_DELAY, this, &MailFeedbackUIImp::DelayShowHint);
        return;
    case LumoraFeedbackPost::Outcome::Sent: OnSendMailSuccess(); return;
    case LumoraFeedbackPost::Outcome::Failed:
    case LumoraFeedbackPost::Outcome::Unknown: OnSendMailFailure(); return;
    }
}

void MailFeedbackUIImp::OnSendMailSuccess()
{
    MailFeedbackUIImp* page = FeedbackPage();
    // A success is told only to a player still waiting for it; in HINT_UNWANTED it passes
    // silently, unlike a failure.
    if (page == nullptr || page->m_uHintState != HINT_PENDING)
        return;
    // The state is set before the call because ShowHintMessage chooses its text by it.
    page->m_uHintState = HINT_CONFIRMED;
    page->ShowHintMessage();
}

// A failure is told even when the player no longer waits for the outcome:
// the message did not leave, and it is still in the box.
void MailFeedbackUIImp::OnSendMailFailure()
{
    MailFeedbackUIImp* page = FeedbackPage();
    if (page == nullptr || (page->m_uHintState != HINT_PENDING && page->m_uHintState != HINT_UNWANTED))
        return;
    page->m_uHintState = HINT_FAILED;
    page->ShowHintMessage();
}

// Set m_uHintState before calling: four states have a text, and in the others no message is put in
// the box. The page goes along as the callback's target and comes back as the first argument of
// HintBoxCallback.
void MailFeedbackUIImp::ShowHintMessage()
{
    if (PanelCenter::self == nullptr)
        return;
    auto* waiting = dynamic_cast<WaitingUIImp*>(PanelCenter::self->GetPanel(PT_WAITING, true));
    if (waiting == nullptr)
        return;
    waiting->BringToFront();
    if (m_uHintState == HINT_EMPTY)
        waiting->ShowMessage(GetTranslation(TEXT_EMPTY), true, this, &MailFeedbackUIImp::HintBoxCallback, nullptr);
    else if (m_uHintState == HINT_CONFIRMED)
        waiting->ShowMessage(GetTranslation(TEXT_SENT), true, this, &MailFeedbackUIImp::HintBoxCallback, nullptr);
    else if (m_uHintState == HINT_FAILED)
        waiting->ShowMessage(GetTranslation(TEXT_FAILED), true, this, &MailFeedbackUIImp::HintBoxCallback, nullptr);
    else if (m_uHintState == HINT_NO_SERVICE)
        waiting->ShowMessage(GetTranslation(TEXT_NO_SERVICE), true, this, &MailFeedbackUIImp::HintBoxCallback, nullptr);
}

void MailFeedbackUIImp::HintBoxCallback(void* page, void*)
{
    if (PanelCenter::self != nullptr)
        if (auto* waiting = dynamic_cast<WaitingUIImp*>(PanelCenter::self->GetPanel(PT_WAITING, false))) {
            waiting->Reset();
            waiting->Hide(false);
        }
    // The box outlives nothing: the page it names is looked up again.
    auto* self = FeedbackPage();
    // The pointer handed back is only compared, never read, since its page may have been deleted
    // while the box was up.
    if (self == nullptr || self != page)
        return;
    // After a confirmation the page slides out. A box closed while the post is pending turns the
    // state to HINT_UNWANTED, so only a failure will still be told. The remaining states stay as
    // they are and do not block another send.
    if (self->m_uHintState == HINT_CONFIRMED)
        PageSteps::PlayHideAnim(self->m_pNPGUIPanel);
    else if (self->m_uHintState == HINT_PENDING)
        self->m_uHintState = HINT_UNWANTED;
    else if (self->m_uHintState == HINT_FAILED)
        self->m_uHintState = HINT_EMPTY; // the message stays, for another try
}

void MailFeedbackUIImp::OnClickCancelBtn()
{
    // Only starts the slide; the page is deleted in OnEventAnimStop when the animation ends.
    PageSteps::PlayHideAnim(m_pNPGUIPanel);
}

void MailFeedbackUIImp::OnClickWebsiteBtn()
{
    // Without an address in the settings the button does nothing.
    const std::string address = FeedbackSetting("feedback.website");
    if (!address.empty())
        SystemUtil::OpenWebView(address);
}

void MailFeedbackUIImp::OnClickForumBtn()
{
    const std::string address = FeedbackSetting("feedback.forum");
    if (!address.empty())
        SystemUtil::OpenWebView(address);
}

void MailFeedbackUIImp::OnEventEditBoxTextChanged(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnEventEditBoxTextChanged(args);
    if (args.sender == nullptr || args.sender != m_pMessage_Box)
        return;
    // Counts the box's wide text, not the narrow string of GetTextA, in which one character can
    // take several bytes.
    PageSteps::SetText(m_pnumber_Label,
                       std::to_string(CharactersLeft(m_pMessage_Box->m_strText, m_pMessage_Box->GetMaxLength())));
}

// The box is used without a null test: both callers have just matched it against a sender that is
// not null. SplitText comes after the new count, so the text already typed is split again under
// it.
void MailFeedbackUIImp::SetShownLines(unsigned int count)
{
    m_pMessage_Box->SetShowLineCount(count);
    m_pMessage_Box->SplitText();
}

void MailFeedbackUIImp::OnEventGainFocus(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnEventGainFocus(args);
    if (args.sender != nullptr && args.sender == m_pMessage_Box)
        SetShownLines(kFeedbackFocusLines);
}

void MailFeedbackUIImp::OnEventLostFocus(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnEventLostFocus(args);
    if (args.sender != nullptr && args.sender == m_pMessage_Box)
        SetShownLines(0);
}

void MailFeedbackUIImp::OnEventAnimStop(NPGUIEventArgs& args)
{
    MailFeedbackUIDesign::OnEventAnimStop(args);
    // The background gets the event first, as it belongs to the page that may be deleted further
    // down.
    if (m_pBackground != nullptr)
        m_pBackground->OnEventAnimStop(args);
    // Only the end of the main panel's hide animation closes the page; its show animation and
    // other controls' animations end here.
    if (args.sender == nullptr || args.sender != m_pNPGUIPanel || args.fireEvent != NPGUIEvent::Hide ||
        PanelCenter::self == nullptr)
        return;
    // Looked up without being made: opened from the main menu there is no
    // options page to come back to.
    auto* options = dynamic_cast<OptionUIImp*>(PanelCenter::self->GetPanel(PT_OPTION, false));
    // Both pages are looked up before the deletion, and each is told if it exists.
    auto* menu = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false));
    PanelCenter::self->DelPanel(PT_MAIL_FEEDBACK); // deletes this page: nothing of it is used below
    if (options != nullptr)
        options->SetReturnFromFeedback(true);
    if (menu != nullptr)
        menu->SetShow();
}

} // namespace Lumora
