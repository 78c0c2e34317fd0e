#include "AchieveRankUI.h"

#include <string>

#include "AchieveRankUIImp.h"
#include "AchieveRankVisual.h"
#include "Event.h"
#include "EventDefs.h"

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

void AchieveRankUI::OnEvent(Vezaz::Event* event)
{
    if (event == nullptr || event->category != Vezaz::EVENT_CATEGORY_PAGE || event->data == nullptr ||
        m_pPage == nullptr)
        return;
    if (event->type == AchieveRankVisual::EVENT_INFO_PLAYER)
        m_pPage->AchieveRankToInfoPlayer(*static_cast<const std::string*>(event->data));
    else if (event->type == AchieveRankVisual::EVENT_INFO_ACHIEVE)
        m_pPage->AchieveRankToInfoAchieve(*static_cast<const int*>(event->data));
}

} // namespace Lumora
