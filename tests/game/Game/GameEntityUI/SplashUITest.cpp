#include <gtest/gtest.h>

#include <vector>

#include "BoxProbe.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "FriendListData.h"
#include "GameEvents.h"
#include "LumoraLoader.h"
#include "LoginNM.h"
#include "LumoraPlatformObserver.h"
#include "NPGUILabel.h"
#include "PlayerData.h"
#include "SplashUI.h"
#include "SplashUIImp.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::LumoraLoader;

// The main menu's wrapper, entered as the loader enters it.
class SplashWrapper : public WrapperFixture
{
protected:
    Lumora::SplashUI* EnterSplash()
    {
        Loader().EnterSplash();
        for (int i = 0; i < 5 && Alive(LumoraLoader::SPLASH).empty(); ++i)
            Loader().Update(0.03f);
        return Opened<Lumora::SplashUI>(LumoraLoader::SPLASH);
    }
};

using SplashShareAnswer = SplashWrapper;
using SplashPageEvents = SplashWrapper;
using SplashCountdown = SplashWrapper;
using SplashRankLists = SplashWrapper;

// Asked for a page of a mode's friends, the menu shows that mode's list
// waiting for it: four rows, in the fetching state.
TEST_F(SplashRankLists, ARequestedPageWaitsInItsOwnModesList)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    Lumora::SplashUIImp* page = splash->GetPage();
    ASSERT_NE(page, nullptr);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        splash->RequestFriendPageData(mode, 0);
        const Lumora::SplashUIImp::RankInfo& rank = page->GetRankInfo(mode);
        EXPECT_EQ(rank.m_eRankMode, Lumora::SplashUIImp::RANK_MODE_FETCHING);
        EXPECT_EQ(rank.m_Items.size(), 4u);
        EXPECT_EQ(splash->GetRequestedPage(mode), 0);
    }
}

// A page turned in each mode before the next update: both lists ask for
// their next page then, neither turn taking the other's place.
TEST_F(SplashRankLists, PagesTurnedInBothModesAreBothAskedFor)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    const int quickNext = splash->GetQuickCurPage() + 1, endlessNext = splash->GetEndlessCurPage() + 1;
    Lumora::SplashUI::RankData quick, endless;
    quick.mode = 1;
    endless.mode = 2;
    for (Lumora::SplashUI::RankData* row : {&quick, &endless}) {
        Vezaz::Event next(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_NEXT_PAGE, row);
        splash->OnEvent(&next);
    }
    splash->OnUpdate(0.0f);
    EXPECT_EQ(splash->GetRequestedPage(1), quickNext);
    EXPECT_EQ(splash->GetRequestedPage(2), endlessNext);
}

// A first page that failed, before any page was shown, leaves the list with
// the player's own row and the invitation.
TEST_F(SplashRankLists, AFailedFirstPageLeavesThePlayersOwnRow)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->GetQuickCurPage(), 0);
    ASSERT_NE(Lumora::FriendListData::self, nullptr);
    ASSERT_NE(Lumora::PlayerData::self, nullptr);
    Lumora::PlayerData::self->SetPlayerID("own");
    ASSERT_NE(Lumora::FriendListData::self->AddFriendIntoList("own"), nullptr);
    Lumora::FriendPageResult failed;
    failed.mode = 1;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_PAGE_FAILED, &failed);
    splash->OnEvent(&event);
    const Lumora::SplashUI::RankDataPack& rows = splash->GetRows(1);
    ASSERT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.At(0)->type, Lumora::SplashUI::ROW_SELF);
    EXPECT_EQ(rows.At(0)->rank, 1);
    EXPECT_EQ(rows.At(1)->type, Lumora::SplashUI::ROW_INVITE);
}

// An application paused and resumed on the main menu leaves its rows as
// they were, and the pause is over.
TEST_F(SplashRankLists, APauseAndResumeKeepTheRows)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    std::vector<int> before;
    for (size_t i = 0; i < splash->GetRows(1).Size(); ++i)
        before.push_back(splash->GetRows(1).At(i)->type);
    ASSERT_FALSE(before.empty());
    for (int type : {Vezaz::EVENT_ENTITY_APP_PAUSED, Vezaz::EVENT_ENTITY_APP_RESUMED}) {
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_ENTITY, type);
        splash->OnEvent(&event);
    }
    EXPECT_EQ(Lumora::SplashUI::GetPauseTime(), 0u);
    std::vector<int> after;
    for (size_t i = 0; i < splash->GetRows(1).Size(); ++i)
        after.push_back(splash->GetRows(1).At(i)->type);
    EXPECT_EQ(after, before);
}

// A page shown in one mode becomes that mode's current page, which the
// page turns from; the other mode's stays.
TEST_F(SplashRankLists, AShownPageIsItsOwnModesCurrentPage)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->GetQuickCurPage(), 0);
    ASSERT_EQ(splash->GetEndlessCurPage(), 0);
    Lumora::FriendPageResult shown;
    shown.mode = 1;
    shown.page = 1;
    shown.received = true;
    shown.lastPage = true;
    shown.success = true;
    Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_PAGE_ARRIVED, &shown);
    splash->OnEvent(&event);
    EXPECT_EQ(splash->GetQuickCurPage(), 1);
    EXPECT_EQ(splash->GetEndlessCurPage(), 0);
}

// The main menu opens on the time left of the ranking period as the login
// manager counts it down.
TEST_F(SplashCountdown, OpensOnTheRankingsTimeLeft)
{
    ASSERT_NE(Lumora::LoginNM::self, nullptr);
    Lumora::LoginNM::self->SetRankTime(3600.0f * 24 * 3 + 5);
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetPage(), nullptr);
    ASSERT_NE(splash->GetPage()->m_pTime_Label, nullptr);
    EXPECT_EQ(splash->GetPage()->m_pTime_Label->GetTextA(), "Resets in 4 days");
}

// A share that failed for want of the app tells the player on the main menu;
// another entity event, whatever it carries, is no share's answer.
TEST_F(SplashShareAnswer, OnlyAFailedShareTellsThePlayer)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetPage(), nullptr);
    BoxProbe::CloseAll();
    ShareRet ret;
    ret.flag = Lumora::SplashUI::SHARE_NOT_INSTALLED;
    Vezaz::Event other(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_ANIMATION_END, &ret);
    splash->OnEvent(&other);
    EXPECT_TRUE(BoxProbe::Open().empty());
    Vezaz::Event failed(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_SHARE_FAILED, &ret);
    splash->OnEvent(&failed);
    EXPECT_EQ(BoxProbe::Open().size(), 1u);
    BoxProbe::CloseAll();
}

// A failed share that carries no answer is none the main menu can read:
// nothing is told and the event is not taken as heard.
TEST_F(SplashShareAnswer, AFailedShareWithoutItsAnswerIsIgnored)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetPage(), nullptr);
    BoxProbe::CloseAll();
    Vezaz::EventLedger::Reset();
    Vezaz::Event failed(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_SHARE_FAILED, nullptr);
    splash->OnEvent(&failed);
    EXPECT_TRUE(BoxProbe::Open().empty());
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_ENTITY, Lumora::EVENT_SHARE_FAILED).heard, 0u);
    Vezaz::EventLedger::Reset();
}

// The main menu acts on the page events it answers, even those that carry
// nothing to show.
TEST_F(SplashPageEvents, ThoseItAnswersAreHeard)
{
    Lumora::SplashUI* splash = EnterSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetPage(), nullptr);
    for (const int type : {Lumora::EVENT_CURRENCY_CHANGED, Lumora::EVENT_PREV_PAGE, Lumora::EVENT_NEXT_PAGE,
                           Lumora::EVENT_PAGE_ARRIVED, Lumora::EVENT_PAGE_FAILED, Lumora::EVENT_OPEN_INFORMATION}) {
        Vezaz::EventLedger::Reset();
        Vezaz::Event event(Vezaz::EVENT_CATEGORY_PAGE, type);
        splash->OnEvent(&event);
        EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, type).heard, 1u) << "page event " << type;
    }
    Vezaz::EventLedger::Reset();
}

} // namespace
