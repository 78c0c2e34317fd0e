#pragma once

#include "PageWrapper.h"
#include "ShopUIImp.h"

namespace Lumora {

// The shop's entity component (page type 8), opened over its calling
// window (the main menu or the item selection page).
class ShopUI : public PageWrapper<ShopUI, ShopUIImp, PT_SHOP>
{
public:
    // Category 9: the balances changed; the shop hides its gift button.
    static constexpr int EVENT_CURRENCY_CHANGED = 15;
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
