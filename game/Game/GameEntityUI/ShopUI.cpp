/*
 * Reacts to a currency change by hiding the shop's gift button; without a page the event is not
 * marked as heard.
 */
#include "ShopUI.h"

#include "Event.h"
#include "EventDefs.h"

namespace Lumora {

const Vezaz::RTTI ShopUI::sRTTI("ShopUI", &Vezaz::GUIComponent::sRTTI);

void ShopUI::OnEvent(Vezaz::Event* event)
{
    if (event != nullptr && event->category == Vezaz::EVENT_CATEGORY_PAGE && event->type == EVENT_CURRENCY_CHANGED &&
        m_pPage != nullptr) {
        event->Heard();
        m_pPage->SetGiftVisible(false);
    }
}

} // namespace Lumora
