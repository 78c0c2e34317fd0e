#include <gtest/gtest.h>

#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "LumoraLoader.h"
#include "NPGUIButton.h"
#include "NPGUIPicture.h"
#include "ShopUI.h"
#include "ShopUIImp.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

class ShopGift : public WrapperFixture
{
protected:
    static bool GiftShown(const Lumora::ShopUIImp& page)
    {
        return page.m_pGift_Button->m_bVisible && page.m_pGift_Picture->m_bVisible;
    }
    static bool GiftHidden(const Lumora::ShopUIImp& page)
    {
        return !page.m_pGift_Button->m_bVisible && !page.m_pGift_Picture->m_bVisible;
    }
};

// A change of the player's currency (a page event) hides the shop's gift
// offer, and the shop says it acted on it; the same number in another
// category is not that change. A shop wrapper without a page (the registry
// could not make one) takes the event without acting.
TEST_F(ShopGift, ACurrencyChangeHidesTheGift)
{
    Loader().EnterShop(2, nullptr);
    auto* shop = Opened<Lumora::ShopUI>(LumoraLoader::SHOP);
    ASSERT_NE(shop, nullptr);
    Lumora::ShopUIImp* page = shop->GetPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pGift_Button, nullptr);
    ASSERT_NE(page->m_pGift_Picture, nullptr);
    page->SetGiftVisible(true);

    Vezaz::Event other(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_CURRENCY_CHANGED);
    shop->OnEvent(&other);
    EXPECT_TRUE(GiftShown(*page)) << "another category's event of that number";

    Vezaz::EventLedger::Reset();
    Vezaz::Event change(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED);
    shop->OnEvent(&change);
    EXPECT_TRUE(GiftHidden(*page));
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED).heard, 1u);

    Lumora::ShopUI unbound;
    unbound.OnEvent(&change);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED).heard, 1u);
}

} // namespace
