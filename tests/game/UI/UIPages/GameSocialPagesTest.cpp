#include <gtest/gtest.h>

#include "GameSocialPages.h"
#include "PanelCenter.h"
#include "PanelType.h"

namespace {

// The stores ask for pages through the social pages port while the game
// may have no panel centre yet (start-up) or none any more (shutdown): no
// page is then open, none opens, and nothing is asked of the missing centre.
TEST(GameSocialPagesWithoutPanels, NoPageIsOpenAndNoneOpens)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    Lumora::GameSocialPages pages;
    for (int type : {Lumora::PT_SPLASH, Lumora::PT_ITEM_SELECT, Lumora::PT_NONE}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(pages.IsPageOpen(type));
        pages.OpenPage(type);
        pages.SetPageVisible(type, true);
        EXPECT_FALSE(pages.PreloadPage(type));
        EXPECT_FALSE(pages.IsPageOpen(type));
    }
}

} // namespace
