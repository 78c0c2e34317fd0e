#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EventMAPEntry.h"
#include "MailFeedbackUIDesign.h"

namespace Lumora {

class UIBackgroundAnime;

// The feedback page (type 18): the player types a message that goes to the
// platform's feedback service; two buttons open the game's web site and
// forum. Shown from the options page and the main menu, no wrapper.
class MailFeedbackUIImp : public MailFeedbackUIDesign
{
    NP_DECLARE_RTTI
public:
    enum HintState : uint32_t
    {
        HINT_EMPTY = 0,
        HINT_PENDING = 1,  // sent, confirmation pending
        HINT_UNWANTED = 2, // sent, confirmation no longer wanted
        HINT_CONFIRMED = 3,
        HINT_FAILED = 4,     // the post failed; the message stays for another try
        HINT_NO_SERVICE = 5, // the deployment has no feedback service
    };
    static constexpr int TEXT_EMPTY = 22;
    static constexpr int TEXT_SENT = 34;
    static constexpr const char* TEXT_FAILED = "feedback_failed";
    static constexpr const char* TEXT_NO_SERVICE = "feedback_no_service";
    static constexpr int PLATFORM_CHAT_APP = 1;
    static constexpr int PLATFORM_MESSAGING_APP = 2;
    // Seconds between sending and the first look at the post's outcome, and
    // between two looks while it is under way.
    static constexpr float HINT_DELAY = 0.3f;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    MailFeedbackUIImp();
    ~MailFeedbackUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventEditBoxTextChanged(NPGUIEventArgs& args) override;
    void OnEventGainFocus(NPGUIEventArgs& args) override;
    void OnEventLostFocus(NPGUIEventArgs& args) override;

    void InitFeedbackUI();
    void ShowHintMessage();
    static void HintBoxCallback(void* page, void* argument);
    static void OnSendMailSuccess();
    static void OnSendMailFailure();
    void DelayShowHint();

    void OnClickSendBtn();
    void OnClickCancelBtn();
    void OnClickWebsiteBtn();
    void OnClickForumBtn();

    uint32_t GetHintState() const { return m_uHintState; }
    // "(" + version + ") " + the message without its outer white space; ""
    // for a blank message.
    static std::string FeedbackText(const std::string& version, std::string message);
    // Characters left in a box of maxLength holding text (a final line feed
    // does not count).
    static unsigned int CharactersLeft(const std::wstring& text, unsigned int maxLength);

private:
    void SetShownLines(unsigned int count);
    // False when the deployment has a feedback service; otherwise the page
    // says that it has none, and true.
    bool RefuseWithoutService();

    std::vector<EventMAPEntry<MailFeedbackUIImp>> m_EventMap;
    uint32_t m_uHintState = HINT_EMPTY;
    unsigned m_uPostTicket = 0; // of the message under way
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
};

} // namespace Lumora
