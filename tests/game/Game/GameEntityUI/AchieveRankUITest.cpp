#include <string>

#include <gtest/gtest.h>

#include "AchieveRankUI.h"
#include "AchieveRankUIImp.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameEvents.h"
#include "LumoraLoader.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

using AchieveRankRows = WrapperFixture;

// A row's player or achievement (a page event with its id or index) takes
// the ranking towards that card, and the wrapper says it acted on it;
// another page event, though it carries data, or an event of a row's
// number in another category, leaves the ranking alone.
TEST_F(AchieveRankRows, APlayerOrAnAchievementOfARowIsHeardAndNothingElse)
{
    Loader().EnterAchieveRank(nullptr);
    auto* ranking = Opened<Lumora::AchieveRankUI>(LumoraLoader::ACHIEVE_RANK);
    ASSERT_NE(ranking, nullptr);
    Lumora::AchieveRankUIImp* page = ranking->GetPage();
    ASSERT_NE(page, nullptr);
    Vezaz::EventLedger::Reset();

    int index = 3;
    Vezaz::Event other(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED, &index);
    ranking->OnEvent(&other);
    EXPECT_EQ(page->m_iInfoAchieveIndex, -1);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_CURRENCY_CHANGED).heard, 0u);

    std::string id = "P42";
    Vezaz::Event entity(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_INFO_PLAYER, &id);
    ranking->OnEvent(&entity);
    EXPECT_TRUE(page->m_InfoPlayerID.empty()) << "another category's event of a row's number";
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_INFO_PLAYER).heard, 0u);

    Vezaz::Event player(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_INFO_PLAYER, &id);
    ranking->OnEvent(&player);
    EXPECT_EQ(page->m_InfoPlayerID, "P42");
    EXPECT_EQ(page->m_iInfoAchieveIndex, -1);

    Vezaz::Event achieve(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_INFO_ACHIEVE, &index);
    ranking->OnEvent(&achieve);
    EXPECT_EQ(page->m_iInfoAchieveIndex, 3);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_INFO_PLAYER).heard, 1u);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_INFO_ACHIEVE).heard, 1u);
    Vezaz::EventLedger::Reset();
}

} // namespace
