/*
 * Passes the rules' display calls on to the endless head-up page and drops them while no page is
 * bound. OnFinalize fetches the page from PanelCenter, gives it a pointer back to this component
 * and shows it. From then on the forwarding calls test m_pPage and hand over their arguments
 * unchanged. ReleaseUIImp ends the binding, as does the destructor.
 */
#include "PairlinkEUI.h"

#include "Event.h"
#include "EventDefs.h"
#include "PairlinkUIEImp.h"
#include "PanelCenter.h"

namespace Lumora {

const Vezaz::RTTI PairlinkEUI::sRTTI("PairlinkEUI", &PairlinkUIBase::sRTTI);

PairlinkEUI::~PairlinkEUI()
{
    // The page holds a pointer to this component since OnFinalize; clearing it keeps the page from
    // calling an object that is gone.
    if (m_pPage != nullptr)
        m_pPage->SetComponent(nullptr);
    m_pPage = nullptr;
}

void PairlinkEUI::OnEvent(Vezaz::Event* event)
{
    // The frame driver's pause (the application went to the background)
    // opens the pause menu while play runs and the menu is not open yet.
    if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_ENTITY &&
        event->type == Vezaz::EVENT_ENTITY_APP_PAUSED && m_pPage != nullptr && ShouldPressPause())
        m_pPage->PressPause();
    // The base receives every event, the pause included, after the page has dealt with it.
    PairlinkUIBase::OnEvent(event);
}

void PairlinkEUI::OnFinalize()
{
    if (PanelCenter::self != nullptr)
        m_pPage = dynamic_cast<PairlinkUIEImp*>(PanelCenter::self->GetPanel(PT_ENDLESS_GAME, true));
    if (m_pPage != nullptr) {
        m_pPage->SetComponent(this);
        m_pPage->Show(true);
        // Touches on the empty parts of the head-up reach the board below.
        m_pPage->m_bAcceptHits = false;
    }
    PairlinkUIBase::OnFinalize();
}

void PairlinkEUI::InitPairlinkUI()
{
    // The item page is hidden even when no head-up page is bound.
    HideItemSelectPage();
    if (m_pPage == nullptr)
        return;
    m_pPage->BringToFront();
    m_pPage->InitPairlinkUI();
}

void PairlinkEUI::InitCountDown(float current, float total)
{
    if (m_pPage != nullptr)
        m_pPage->InitCountDown(current, total);
}

void PairlinkEUI::InitBombPanel()
{
    if (m_pPage != nullptr)
        m_pPage->InitBombPanel();
}

void PairlinkEUI::SetStageInfo(int stage)
{
    if (m_pPage != nullptr)
        m_pPage->SetStageInfo(stage);
}

void PairlinkEUI::SetCountDown(float seconds)
{
    if (m_pPage != nullptr)
        m_pPage->SetCountDown(seconds);
}

void PairlinkEUI::SetScore(int score)
{
    if (m_pPage != nullptr)
        m_pPage->SetScore(score);
}

void PairlinkEUI::EndGame(int code)
{
    if (m_pPage != nullptr)
        m_pPage->EndGame(code);
}

void PairlinkEUI::UpdateAI(float dt)
{
    if (m_pPage != nullptr)
        m_pPage->UpdateAI(dt);
}

void PairlinkEUI::ShowTimeAddEffect()
{
    if (m_pPage != nullptr)
        m_pPage->ShowTimeAddEffect();
}

void PairlinkEUI::ShowStarScoreEffect()
{
    if (m_pPage != nullptr)
        m_pPage->ShowStarScoreEffect();
}

void PairlinkEUI::SetBombPanel(int counter)
{
    if (m_pPage != nullptr)
        m_pPage->SetBombPanel(counter);
}

void PairlinkEUI::InitFeverPanel()
{
    if (m_pPage != nullptr)
        m_pPage->InitFeverPanel();
}

void PairlinkEUI::SetFeverCond(bool ready)
{
    if (m_pPage != nullptr)
        m_pPage->SetFeverCond(ready);
}

void PairlinkEUI::SetFeverPro(int kills)
{
    if (m_pPage != nullptr)
        m_pPage->SetFeverPro(kills);
}

void PairlinkEUI::SetFeverProWithFloat(float progress)
{
    if (m_pPage != nullptr)
        m_pPage->SetFeverProWithFloat(progress);
}

void PairlinkEUI::SetFeverState(bool normal)
{
    if (m_pPage != nullptr)
        m_pPage->SetFeverState(normal);
}

void PairlinkEUI::SetTotalBlock(int count)
{
    if (m_pPage != nullptr)
        m_pPage->SetTotalBlock(count);
}

void PairlinkEUI::ReleaseUIImp()
{
    // The page is forgotten without being called, so later display calls and the destructor leave
    // it alone.
    m_pPage = nullptr;
    PairlinkUIBase::ReleaseUIImp();
}

void PairlinkEUI::HideGameLayout()
{
    if (m_pPage != nullptr)
        m_pPage->Hide(true);
}

NPGUIWindow* PairlinkEUI::GetGameUIControl()
{
    // Null while no page is bound, so callers have to test it.
    return m_pPage;
}

} // namespace Lumora
