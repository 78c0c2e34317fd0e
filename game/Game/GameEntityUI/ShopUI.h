#pragma once

#include "PageWrapper.h"
#include "ShopUIDesign.h"

namespace Lumora {

// The shop's entity component (page type 8), opened over its calling
// window (the main menu or the item selection page). The page is its
// layout class until its behaviour class lands; the opening call and the
// currency event then go to the page.
class ShopUI : public PageWrapper<ShopUI, ShopUIDesign, PT_SHOP>
{
public:
    static const Vezaz::RTTI sRTTI;

    void InitShopUI(short tab, NPGUIWindow* parent)
    {
        (void)tab;
        KeepParent(parent);
    }
    // Closes the shop; the calling window shows again.
    void Exit() { RemoveSelf(); }
};

} // namespace Lumora
