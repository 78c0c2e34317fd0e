#include "LoginRewardInfoUI.h"

#include <cstdint>
#include <string>

#include "DesignMembers.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "PanelServices.h"

namespace {
void ShowNow(NPGUIControl* control, bool visible)
{
    if (control != nullptr)
        control->SetVisible(visible);
}

void SetText(NPGUILabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetTextA(text);
}

void SetIndex(NPGUIPictureCondition* picture, int index)
{
    if (picture != nullptr && index >= 0)
        picture->SetIndex(static_cast<unsigned long>(index));
}
} // namespace

void LoginRewardInfoUI::Init(NPGUIPanel* dayPanel)
{
    m_pRoot = dayPanel;
    Lumora::DesignBinder binder(dayPanel);
    Members(binder);
}

void LoginRewardInfoUI::FlushByInfo(int day, char state)
{
    if (m_pRoot == nullptr)
        return;
    uint16_t amount = 0;
    const bool known = Lumora::PanelServices::Get().GetLoginRewardByIndex(day, amount);
    const std::string text = known ? std::to_string(amount) : std::string();

    if (state == STATE_TODAY) {
        ShowNow(m_pNormalPanel, false);
        ShowNow(m_pSelectedPanel, true);
        ShowNow(m_pPassedPanel, false);
        SetIndex(m_pDatePicture, day);
        SetText(m_pPriceLabel, text);
        const bool vip = Lumora::PanelServices::Get().IsVIP();
        ShowNow(m_pMemberPanel, vip);
        ShowNow(m_pBigRabbitPicture, !vip);
        return;
    }
    ShowNow(m_pNormalPanel, true);
    ShowNow(m_pSelectedPanel, false);
    ShowNow(m_pPassedPanel, state == STATE_PASSED);
    SetIndex(m_pDate2Picture, day);
    SetText(m_pPrice2Label, text);
}
