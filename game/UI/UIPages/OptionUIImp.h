#pragma once

#include <memory>
#include <string>

#include "LoginMessages.h"
#include "OptionUIDesign.h"

namespace Lumora {

class LanguageItemVisual;
class OptionUI;
class RabbitBearBG;
class UIBackgroundAnime;

// The options page (type 7): music, sound-effect and heart switches, the
// version and platform, logout, the language chooser, and the ways to the
// traffic, help, feedback and about pages, each of which comes back here.
class OptionUIImp : public OptionUIDesign
{
    NP_DECLARE_RTTI
public:
    enum ButtonState : int
    {
        BS_NONE = 0,
        BS_BACK = 1,
        BS_QA = 2,
        BS_FLOW = 3,
        BS_FEEDBACK = 4,
    };

    static constexpr unsigned int CMD_SET_TOGGLE = 134;
    static constexpr unsigned int CMD_LEAVE_GAME = 108;
    static constexpr unsigned int CMD_CHANGE_LANGUAGE = 210;
    // The key of the language request waiting for the next login.
    static constexpr const char* kLanguageResendKey = "language";
    static constexpr int TOGGLE_HEART = 0;
    static constexpr int TEXT_PLATFORM_OTHER = 106;
    static constexpr int TEXT_PLATFORM_CHAT_APP = 107;
    static constexpr int TEXT_LOGOUT_TITLE = 170;
    // The options page's own log-out question: where logging out leads (the
    // spend and result boxes ask with text 171, which speaks of what the
    // server has not confirmed).
    static constexpr const char* TEXT_LOGOUT = "option_logout_question";
    static constexpr int TEXT_LANGUAGE_NAME = 490;
    static constexpr int PLATFORM_CHAT_APP = 1;
    // Seconds.
    static constexpr float PRELOAD_DELAY = 0.01f;
    static constexpr float LANGUAGE_LOADING = 2.0f;

    static NPGUIWindow* CreateInstance();
    static NPOwned<NPGUIWindow> Create();
    OptionUIImp();
    ~OptionUIImp() override;

    void Update(float dt) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void Retext() override;
    void OnEventAnimStop(NPGUIEventArgs& args) override;
    void OnEventButtonClick(NPGUIEventArgs& args) override;
    void OnEventSwitchChanged(NPGUIEventArgs& args) override;
    void OnEventListBoxItemShow(NPGUIEventArgs& args) override;

    void SetComponent(OptionUI* component) { m_pComponent = component; }
    void InitOptionUI();
    void SetReturnFromFlow(bool value) { m_bReturnFromFlow = value; }
    void SetReturnFromQA(bool value) { m_bReturnFromQA = value; }
    void SetReturnFromFeedback(bool value) { m_bReturnFromFeedback = value; }

    void SetButtonState(ButtonState state);
    ButtonState GetButtonState() const { return m_eButtonState; }
    void GotoBack();
    void SendHeartSwitchChangeReq(bool on);
    void SetSoundOn(bool on, bool save);
    void SetSoundEffectOn(bool on, bool save);
    void RequestLogoutData();
    void RefreshLabelText();

    // Sends 210 with the current language. A failure waits for the next
    // entry into the game and sends the then-current language; it never
    // loops while the connection is down, and it outlives this page (the
    // language is the player's, not the page's).
    static void SendChangeLangReq();

    static void MessageBoxCall(void* page, int answer, void* context);
    void AcceptButton(void* context);

    void HidePreloadFlowUI();
    void HidePreloadQAUI();
    void HidePreloadFeedbackUI();
    void ChangeLanguageLoadingOver();

    void HandleLogoutDataSucess(const CSProto::LeaveGameRes& reply, unsigned int sequenceId);
    void HandleLogoutDataFailure(int code, unsigned int sequenceId);

    // The first three dot-separated parts of a version text.
    static std::string ShortVersion(const std::string& version);

    LanguageItemVisual* GetLanguageRow() const;

private:
    void HideForSubPage(ButtonState state);
    void ConfirmLanguage();

    bool m_bReturnFromFlow = false;
    bool m_bReturnFromQA = false;
    bool m_bReturnFromFeedback = false;
    bool m_bExitPending = false;
    OptionUI* m_pComponent = nullptr;
    std::unique_ptr<UIBackgroundAnime> m_pBackground;
    ButtonState m_eButtonState = BS_NONE;
    std::unique_ptr<RabbitBearBG> m_pDecoration;
};

} // namespace Lumora
