/*
 * Binds one in-game UI component to the quick game's head-up page and passes the rules' display
 * calls on to it. OnFinalize fetches the page and links both ways, after which the calls go
 * straight through m_pPage. The link ends in the destructor, which also clears the page's side, or
 * in ReleaseUIImp, which drops just the pointer. Calls that arrive before OnFinalize or after the
 * link has ended find a null pointer and have no effect on the page.
 */
#include "PairlinkUI.h"

#include "Event.h"
#include "EventDefs.h"
#include "PairlinkUIImp.h"
#include "PanelCenter.h"

namespace Lumora {

const Vezaz::RTTI PairlinkUI::sRTTI("PairlinkUI", &PairlinkUIBase::sRTTI);

PairlinkUI::~PairlinkUI()
{
    if (m_pPage != nullptr)
        m_pPage->SetComponent(nullptr);
    m_pPage = nullptr;
}

void PairlinkUI::OnEvent(Vezaz::Event* event)
{
    // The frame driver's pause (the application went to the background)
    // opens the pause menu while play runs and the menu is not open yet.
    if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_ENTITY &&
        event->type == Vezaz::EVENT_ENTITY_APP_PAUSED && m_pPage != nullptr && ShouldPressPause())
        m_pPage->PressPause();
    // The base sees the event even when it has just opened the pause menu, since it handles the
    // share answers and passes everything on.
    PairlinkUIBase::OnEvent(event);
}

void PairlinkUI::OnFinalize()
{
    // The cast leaves m_pPage null when the panel is of another type, so the component then runs
    // without a display.
    if (PanelCenter::self != nullptr)
        m_pPage = dynamic_cast<PairlinkUIImp*>(PanelCenter::self->GetPanel(PT_QUICK_GAME, true));
    if (m_pPage != nullptr) {
        m_pPage->SetComponent(this);
        m_pPage->Show(true);
        // Touches on the empty parts of the head-up reach the board below.
        m_pPage->m_bAcceptHits = false;
    }
    PairlinkUIBase::OnFinalize();
}

void PairlinkUI::InitPairlinkUI()
{
    // Done before the page check, so the item selection page goes away even when no head-up page
    // is bound.
    HideItemSelectPage();
    if (m_pPage == nullptr)
        return;
    m_pPage->InitPairlinkUI();
    m_pPage->BringToFront();
}

void PairlinkUI::InitCountDown(float current, float total)
{
    if (m_pPage != nullptr)
        m_pPage->InitCountDown(current, total);
}

void PairlinkUI::InitBombPanel()
{
    if (m_pPage != nullptr)
        m_pPage->InitBombPanel();
}

void PairlinkUI::SetStageInfo(int stage)
{
    if (m_pPage != nullptr)
        m_pPage->SetStageInfo(stage);
}

void PairlinkUI::SetCountDown(float seconds)
{
    if (m_pPage != nullptr)
        m_pPage->SetCountDown(seconds);
}

void PairlinkUI::SetScore(int score)
{
    if (m_pPage != nullptr)
        m_pPage->SetScore(score);
}

void PairlinkUI::EndGame(int code)
{
    if (m_pPage != nullptr)
        m_pPage->EndGame(code);
}

void PairlinkUI::UpdateAI(float dt)
{
    if (m_pPage != nullptr)
        m_pPage->UpdateAI(dt);
}

void PairlinkUI::ShowTimeAddEffect()
{
    if (m_pPage != nullptr)
        m_pPage->ShowTimeAddEffect();
}

void PairlinkUI::ShowStarScoreEffect()
{
    if (m_pPage != nullptr)
        m_pPage->ShowStarScoreEffect();
}

// The argument is ignored: SetAnimState(true) also reaches the page as false.
void PairlinkUI::SetAnimState(bool)
{
    if (m_pPage != nullptr)
        m_pPage->SetAnimState(false);
}

void PairlinkUI::SetQuickBombPanel(int counter, bool countedUp)
{
    if (m_pPage != nullptr)
        m_pPage->SetBombPanel(counter, countedUp);
}

void PairlinkUI::ReleaseUIImp()
{
    // Cleared before the base releases the combo effect, so GetPage and GetGameUIControl return
    // null from here on.
    m_pPage = nullptr;
    PairlinkUIBase::ReleaseUIImp();
}

void PairlinkUI::HideGameLayout()
{
    if (m_pPage != nullptr)
        m_pPage->Hide(true);
}

NPGUIWindow* PairlinkUI::GetGameUIControl()
{
    return m_pPage;
}

} // namespace Lumora
