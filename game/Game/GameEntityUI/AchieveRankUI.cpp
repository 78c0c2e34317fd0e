/*
 * Opens the ranking over a calling window, closes it back to that window or to the main menu, and
 * passes row events on to the page. The parent kept on opening decides which way Back goes.
 */
#include "AchieveRankUI.h"

#include <string>

#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "MenuReturn.h"
#include "PanelCenter.h"
#include "SplashUIImp.h"

namespace Lumora {

const Vezaz::RTTI AchieveRankUI::sRTTI("AchieveRankUI", &Vezaz::GUIComponent::sRTTI);

void AchieveRankUI::InitAchieveRankUI(NPGUIWindow* parent)
{
    KeepParent(parent);
    if (m_pPage == nullptr)
        return;
    m_pPage->InitUI(1);
    m_pPage->BringToFront();
}

void AchieveRankUI::Back()
{
    // Read before RemoveSelf, because closing the page may drop the kept parent.
    const bool called = GetParentWindow() != nullptr;
    RemoveSelf();
    if (called || PanelCenter::self == nullptr)
        return;
    // A menu still on show stays as it is; a hidden or missing one comes
    // back with its show animation, its pending next state cleared.
    auto* menu = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false));
    if (menu != nullptr && menu->m_bVisible)
        return;
    ShowMainMenuAgain(true);
    // Looked up again because the call above may have created the menu, so the earlier pointer can
    // be null or out of date.
    if ((menu = dynamic_cast<SplashUIImp*>(PanelCenter::self->GetPanel(PT_SPLASH, false))) != nullptr)
        menu->SetShow();
}

void AchieveRankUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_PAGE || event->data == nullptr ||
        m_pPage == nullptr)
        return;
    // The event type alone decides the cast: senders must pass a string for a player and an int
    // for an achievement.
    if (event->type == Lumora::EVENT_INFO_PLAYER) {
        event->Heard();
        m_pPage->AchieveRankToInfoPlayer(*static_cast<const std::string*>(event->data));
    } else if (event->type == Lumora::EVENT_INFO_ACHIEVE) {
        event->Heard();
        m_pPage->AchieveRankToInfoAchieve(*static_cast<const int*>(event->data));
    }
}

} // namespace Lumora
