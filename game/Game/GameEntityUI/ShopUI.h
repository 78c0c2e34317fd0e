#pragma once

#include "GameEvents.h"
#include "PageWrapper.h"
#include "ShopUIImp.h"

namespace Lumora {

// The shop's entity component (page type 8), opened over its calling
// window (the main menu or the item selection page).
class ShopUI : public PageWrapper<ShopUI, ShopUIImp, PT_SHOP>
{
public:
    // On EVENT_CURRENCY_CHANGED (category 9) the shop hides its gift button.
    static const Vezaz::RTTI sRTTI;

    void InitShopUI(short tab, NPGUIWindow* parent)
    {
        KeepParent(parent);
        if (m_pPage != nullptr)
            m_pPage->InitShopUI(tab);
    }
    void OnEvent(Vezaz::Event* event) override;
    // Closes the shop; the calling window shows again.
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
