/*
 * Binds one day cell's controls and draws the cell for a day and a state. Today's look and the
 * normal look have separate panels, date pictures and amount labels, so a draw fills only the set
 * it shows.
 */
#include "LoginRewardInfoUI.h"

#include <cstdint>
#include <string>

#include "DesignMembers.h"
#include "GameHelper.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPictureCondition.h"
#include "PageSteps.h"
#include "PanelData.h"
#include "StringHelper.h"
#include "TextFormat.h"

namespace {
// "Day %d": the caption over each cell.
constexpr const char* kDayText = "login_reward_day";

void SetIndex(NPGUIPictureCondition* picture, int index)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // value.
    if (picture != nullptr && index >= 0)
        picture->SetIndex(static_cast<unsigned long>(index));
}
} // namespace

void LoginRewardInfoUI::Init(NPGUIPanel* dayPanel)
{
    // Kept because FlushByInfo tests it for null and searches below it for the day label.
    m_pRoot = dayPanel;
    Lumora::DesignBinder binder(dayPanel);
    Members(binder);
}

void LoginRewardInfoUI::FlushByInfo(int day, char state)
{
    if (m_pRoot == nullptr)
        return;
    uint16_t amount = 0;
    // Without a record the text stays empty, so the cell shows a blank and not the initial 0.
    const bool known = Lumora::PanelData::Get().GetLoginRewardByIndex(day, amount);
    const std::string text = known ? Lumora::NumberFormat(amount) : std::string();
    // Which day of the week the cell stands for, counted from 1.
    auto* dayLabel = dynamic_cast<NPGUILabel*>(m_pRoot->RecChildByName("Day_Label"));
    // Days count from 0, so day 0 is captioned with the number 1.
    Lumora::PageSteps::SetText(dayLabel,
                               Lumora::FormatText(Lumora::GetTranslation(std::string(kDayText)), {day + 1}, 32));

    if (state == STATE_TODAY) {
        Lumora::PageSteps::ShowAtOnce(m_pNormalPanel, false);
        Lumora::PageSteps::ShowAtOnce(m_pSelectedPanel, true);
        Lumora::PageSteps::ShowAtOnce(m_pPassedPanel, false);
        SetIndex(m_pDatePicture, day);
        Lumora::PageSteps::SetText(m_pPriceLabel, text);
        // Exactly one of the member panel and the rabbit picture shows, depending on VIP status.
        const bool vip = Lumora::PanelData::Get().IsVIP();
        Lumora::PageSteps::ShowAtOnce(m_pMemberPanel, vip);
        Lumora::PageSteps::ShowAtOnce(m_pBigRabbitPicture, !vip);
        return;
    }
    // Passed days keep the normal panel too, with the passed panel shown in addition.
    Lumora::PageSteps::ShowAtOnce(m_pNormalPanel, true);
    Lumora::PageSteps::ShowAtOnce(m_pSelectedPanel, false);
    Lumora::PageSteps::ShowAtOnce(m_pPassedPanel, state == STATE_PASSED);
    SetIndex(m_pDate2Picture, day);
    Lumora::PageSteps::SetText(m_pPrice2Label, text);
}
