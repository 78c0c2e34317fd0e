#pragma once

#include <string>
#include <vector>

#include "MessageBoxUI.h"
#include "NPConfig.h"
#include "NPGUIButton.h"
#include "NPGUIDesktop.h"
#include "NPGUILabel.h"
#include "NPGUILib.h"

// The GUI library over the build's bundle (templates, language table,
// desktop) without a renderer, for tests of a game whose message boxes and
// pages they look at. Made before the game, so that its box pool clones the
// real templates; gone after it.
class ScopedGui
{
public:
    // binary: the layouts and templates are read in their ".bin" form.
    explicit ScopedGui(bool binary = false)
    {
        NPConfig::Reset();
        NPConfig::mBinaryLoad = binary;
        NPConfig::mGUIDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mOriDesktop = NPVector2(960.0f, 640.0f);
        NPConfig::mGUIAdapter = 0;
        NPConfig::mGlobalCoef = 0;
        NPConfig::mGUILanguagePath = "Language/";
        NPGUILib::Init();
    }
    ~ScopedGui()
    {
        Lumora::MessageBoxUI::ReleaseMessageBox();
        NPGUILib::ShutDown();
        NPGUIControl::ClearControlFactories();
        NPConfig::Reset();
    }
    ScopedGui(const ScopedGui&) = delete;
    ScopedGui& operator=(const ScopedGui&) = delete;
};

// The open message boxes of the game's pool, read and answered as a player
// does: by their texts and by clicking their visible buttons.
namespace BoxProbe {

inline std::vector<Lumora::MessageBoxUI*> Open()
{
    std::vector<Lumora::MessageBoxUI*> open;
    for (Lumora::MessageBoxUI* box : Lumora::MessageBoxUI::GetPool())
        if (!box->IsFree() && box->GetParent() != nullptr)
            open.push_back(box);
    return open;
}

inline std::string LabelText(const NPGUILabel* label)
{
    return label != nullptr ? label->GetTextA() : std::string();
}
inline std::string Title(const Lumora::MessageBoxUI* box)
{
    return LabelText(box->m_pTitle1_Label);
}
inline std::string Text(const Lumora::MessageBoxUI* box)
{
    return LabelText(box->m_pContent1_Label);
}

// Shown as the player sees it: the control and every ancestor up to the
// box visible.
inline bool Shown(const NPGUIControl* control, const NPGUIControl* box)
{
    for (const NPGUIControl* c = control; c != nullptr; c = c->GetParent()) {
        if (!c->m_bVisible)
            return false;
        if (c == box)
            return true;
    }
    return false;
}

// On screen: the control and every ancestor up to the root visible.
inline bool OnScreen(const NPGUIControl* control)
{
    for (const NPGUIControl* c = control; c != nullptr; c = c->GetParent())
        if (!c->m_bVisible)
            return false;
    return control != nullptr;
}

// The buttons of the shown row: 1, 2, or 0 without a row.
inline int Buttons(const Lumora::MessageBoxUI* box)
{
    if (Shown(box->m_pBtn2_Panel, box))
        return 2;
    return Shown(box->m_pBtn_Panel, box) ? 1 : 0;
}

// Clicks the visible button of the answer (0 confirm, 1 cancel, 2 close);
// false when the box shows none.
inline bool Press(Lumora::MessageBoxUI* box, int answer)
{
    using Lumora::MessageBoxUI;
    const std::vector<NPGUIButton*> confirm = {box->m_pConfirm_Button, box->m_pConfirm2_Button,
                                               box->m_pConfirm21_Button, box->m_pBuy_Button,
                                               box->m_pShare_Button,     box->m_pSend_Button,
                                               box->m_pInvite1_Button,   box->m_pInvite2_Button};
    const std::vector<NPGUIButton*> cancel = {box->m_pCancel_Button, box->m_pCancel21_Button, box->m_pCancel22_Button,
                                              box->m_pNoSend_Button};
    const std::vector<NPGUIButton*> close = {box->m_pClose_Button};
    const std::vector<NPGUIButton*>& candidates =
        answer == MessageBoxUI::RESULT_CONFIRM ? confirm : answer == MessageBoxUI::RESULT_CANCEL ? cancel : close;
    for (NPGUIButton* button : candidates)
        if (button != nullptr && Shown(button, box)) {
            NPGUIEventArgs args(button);
            button->HandleEvent(NPGUIEvent::ButtonClick, args);
            return true;
        }
    return false;
}

// Taps the box's body outside its buttons (a box may close by such a tap).
inline void TapBody(Lumora::MessageBoxUI* box)
{
    NPGUIEventArgs args(box->m_pMsgBoxClick_Btn);
    box->m_pMsgBoxClick_Btn->HandleEvent(NPGUIEvent::ButtonClick, args);
}

// Closes every open box unanswered.
inline void CloseAll()
{
    for (Lumora::MessageBoxUI* box : Open())
        box->Close();
}

// The one open box; null when none or several are open.
inline Lumora::MessageBoxUI* Only()
{
    std::vector<Lumora::MessageBoxUI*> open = Open();
    return open.size() == 1 ? open.front() : nullptr;
}

// Presses on the one open box; false when there is not exactly one or it
// shows no such button.
inline bool Press(int answer)
{
    Lumora::MessageBoxUI* box = Only();
    return box != nullptr && Press(box, answer);
}

} // namespace BoxProbe
