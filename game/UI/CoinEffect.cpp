#include "CoinEffect.h"

#include <string>

#include "DesignBind.h"
#include "NPGUILabel.h"
#include "NPGUIPanel.h"
#include "NPGUIPicture.h"
#include "StringHelper.h"

namespace Lumora {

void CoinEffect::InitWidget(NPGUIControl* page)
{
    m_pPanel = BindControl<NPGUIPanel>(page, "CoinEffect_Panel");
    m_pAnim = BindControl<NPGUIPicture>(page, "Anim_Picture");
    m_pLabel = BindControl<NPGUILabel>(page, "CoinNum_Label");
    if (m_pPanel != nullptr)
        m_pPanel->Hide(false);
}

void CoinEffect::Release()
{
    m_pPanel = nullptr;
    m_pAnim = nullptr;
    m_pLabel = nullptr;
}

void CoinEffect::Play(int coins)
{
    m_iCoins = coins;
    if (m_pPanel != nullptr)
        m_pPanel->Show(false);
    if (m_pAnim != nullptr) {
        m_pAnim->Hide(false);
        m_pAnim->Show(true);
    }
    if (m_pLabel != nullptr) {
        m_pLabel->SetTextA(NumberFormat(coins) + "C");
        m_pLabel->Refresh();
        // The label's key-frame show animation is what ends the effect: its
        // end hides the panel (IsAnimStop). Show(true) would only start fire
        // animations, so the counter would stay on the game page.
        m_pLabel->Show(false);
        m_pLabel->SetShowAnimPlay();
    }
}

bool CoinEffect::IsAnimStop(const NPGUIControl* control)
{
    if (control == nullptr || control != m_pLabel)
        return false;
    if (m_pPanel != nullptr && m_pPanel->m_bVisible)
        m_pPanel->Hide(false);
    return true;
}

} // namespace Lumora
