#include <gtest/gtest.h>

#include "MenuPageFixture.h"
#include "OpenPage.h"
#include "PanelCenter.h"
#include "PanelType.h"
#include "SplashUIImp.h"
#include "TopTenUIImp.h"

namespace {

// The ports look their pages up while the game may have no panel centre
// (start-up, shutdown): then there is no open page of any type.
TEST(FindOpenPageWithoutPanels, FindsNothing)
{
    ASSERT_EQ(Lumora::PanelCenter::self, nullptr);
    EXPECT_EQ(Lumora::FindOpenPage<Lumora::SplashUIImp>(Lumora::PT_SPLASH), nullptr);
    EXPECT_EQ(Lumora::FindOpenPage<Lumora::TopTenUIImp>(Lumora::PT_TOP_TEN), nullptr);
}

// With the centre: the open page of the type as its class, and nothing for
// a page not open (none is made) or asked for as another class.
using FindOpenPage = MenuPageFixture;

TEST_P(FindOpenPage, OpenPageOfTheClassOnly)
{
    EXPECT_EQ(Lumora::FindOpenPage<Lumora::SplashUIImp>(Lumora::PT_SPLASH), nullptr);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SPLASH, false), nullptr) << "looking made no page";
    auto* menu = Open<Lumora::SplashUIImp>(Lumora::PT_SPLASH);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Lumora::FindOpenPage<Lumora::SplashUIImp>(Lumora::PT_SPLASH), menu);
    EXPECT_EQ(Lumora::FindOpenPage<Lumora::TopTenUIImp>(Lumora::PT_SPLASH), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Forms, FindOpenPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

} // namespace
