#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "Event.h"
#include "EventDefs.h"
#include "EventLedger.h"
#include "GameSave.h"
#include "InformationUI.h"
#include "LBSFriendListData.h"
#include "LBSUI.h"
#include "LBSUIImp.h"
#include "MailMessages.h"
#include "NPGUIButton.h"
#include "GameEvents.h"
#include "GameHelper.h"
#include "MenuPageFixture.h"
#include "TextFormat.h"
#include "TimerManager.h"
#include "v3oLocation.h"

namespace {

// The nearby players' wrapper over the fake game server: its page is the
// registry's, its location answers are delivered as the events the
// platform layer sends.
class NearbyWrapper : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        unsetenv("LUMORA_LOCATION");
        v3oLocationReset();
        Lumora::LBSFriendListData::Create();
        lbs = std::make_unique<Lumora::LBSUI>();
        lbs->OnFinalize();
        ASSERT_NE(lbs->GetPage(), nullptr);
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        lbs.reset();
        Lumora::LBSFriendListData::Destroy();
        v3oLocationReset();
        MenuPageFixture::TearDown();
    }
    void Deliver(int type)
    {
        Vezaz::Event event(10, type);
        lbs->OnEvent(&event);
    }
    std::vector<uint16_t> Commands() const
    {
        std::vector<uint16_t> commands;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            commands.push_back(requests[i].head.wCmd);
        return commands;
    }

    std::unique_ptr<Lumora::LBSUI> lbs;
};

TEST_P(NearbyWrapper, AFixReportsTheLocationThenAsksForTheList)
{
    Lumora::GameSave::self->SetInt(Lumora::LBSUI::GENDER_KEY, -3);
    lbs->InitLBSUI();
    Deliver(49);
    FakeGameServer::Request list;
    ASSERT_TRUE(server.WaitForRequest(Lumora::LBSUI::CMD_PLAYERS_NEARBY, &list));
    const std::vector<uint16_t> expected = {Lumora::LBSUI::CMD_REPORT_LOCATION, Lumora::LBSUI::CMD_PLAYERS_NEARBY};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(list.body->stGetPlayerListByLocationReq.bValue1, Lumora::LBSUI::ANY_GENDER)
        << "a negative saved gender asks for both";
    EXPECT_EQ(list.body->stGetPlayerListByLocationReq.bValue2, 1) << "refreshed";
    ASSERT_TRUE(Pump([&] { return lbs->GetPendingRequest() == 0; })) << "the reply clears the kept request";
}

// The list asks for the saved gender, where none or a negative one asks
// for both (2 on the wire), at the place the report gave; its answer takes
// the page's loading state down, so that the list's "more" button takes
// taps again.
TEST_P(NearbyWrapper, TheListAsksForTheSavedGenderAtTheReportedPlace)
{
    const struct
    {
        int saved;
        int asked;
    } cases[] = {{-1, 2}, {0, 0}, {1, 1}};
    Lumora::LBSUIImp* page = lbs->GetPage();
    ASSERT_NE(page->m_pmore_Button, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE("saved " + std::to_string(c.saved));
        Lumora::GameSave::self->SetInt(Lumora::LBSUI::GENDER_KEY, c.saved);
        lbs->InitLBSUI();
        EXPECT_FALSE(page->m_pmore_Button->m_bAcceptHits) << "locating";
        Deliver(49);
        FakeGameServer::Request report;
        FakeGameServer::Request list;
        ASSERT_TRUE(server.WaitForRequest(Lumora::LBSUI::CMD_REPORT_LOCATION, &report));
        ASSERT_TRUE(server.WaitForRequest(Lumora::LBSUI::CMD_PLAYERS_NEARBY, &list));
        const CSProto::GetPlayerListByLocationReq& asked = list.body->stGetPlayerListByLocationReq;
        EXPECT_EQ(asked.bValue1, c.asked);
        EXPECT_EQ(asked.ullValue1, report.body->stReportScoreAndLocationReq.ullValue1);
        EXPECT_EQ(asked.ullValue2, report.body->stReportScoreAndLocationReq.ullValue2);
        ASSERT_TRUE(Pump([&] { return lbs->GetPendingRequest() == 0; }));
        EXPECT_TRUE(page->m_pmore_Button->m_bAcceptHits) << "the list has come";
    }
}

// Each gender button of the page's "more" panel is kept as the wanted
// gender and asks the next list for it: women 0, men 1, everybody 2.
TEST_P(NearbyWrapper, EachGenderButtonAsksTheNextListForItsGender)
{
    Lumora::LBSUIImp* page = lbs->GetPage();
    const struct
    {
        NPGUIButton* button;
        int gender;
    } cases[] = {{page->m_pMale_Button, 1}, {page->m_pFemale_Button, 0}, {page->m_pAll_Button, 2}};
    lbs->InitLBSUI();
    Frames(20); // the page's show animation, after which its buttons take taps
    Deliver(49);
    FakeGameServer::Request list;
    ASSERT_TRUE(server.WaitForRequest(Lumora::LBSUI::CMD_PLAYERS_NEARBY, &list));
    ASSERT_TRUE(Pump([&] { return lbs->GetPendingRequest() == 0 && page->m_pmore_Button->m_bAcceptHits; }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        ASSERT_NE(c.button, nullptr);
        Tap(page->m_pmore_Button);
        Tap(c.button);
        EXPECT_EQ(Lumora::GameSave::self->GetInt(Lumora::LBSUI::GENDER_KEY, -1), c.gender);
        Deliver(49);
        ASSERT_TRUE(server.WaitForRequest(Lumora::LBSUI::CMD_PLAYERS_NEARBY, &list));
        EXPECT_EQ(list.body->stGetPlayerListByLocationReq.bValue1, c.gender);
        ASSERT_TRUE(Pump([&] { return lbs->GetPendingRequest() == 0; }));
        Frames(20); // past the loading panel's least showing time
        ASSERT_TRUE(page->m_pmore_Button->m_bAcceptHits);
    }
}

// A gender chosen on the page is kept for the next openings, and the
// search starts again from its first.
TEST_P(NearbyWrapper, AChosenGenderIsKeptAndTheSearchStartsAgain)
{
    lbs->InitLBSUI();
    Deliver(50);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    ASSERT_EQ(lbs->GetRetryCount(), 3);
    lbs->RequestLBSAgainByGender(1);
    EXPECT_EQ(Lumora::GameSave::self->GetInt(Lumora::LBSUI::GENDER_KEY, -1), 1);
    EXPECT_EQ(lbs->GetRetryCount(), 1);
}

// Each confirmation below the limit locates again; the third only shows
// the box again.
TEST_P(NearbyWrapper, ThreeConfirmationsOfTheFailureBoxLocateTwice)
{
    lbs->InitLBSUI();
    EXPECT_EQ(lbs->GetRetryCount(), 1);
    const int counts[] = {3, 5, 5};
    for (int count : counts) {
        Deliver(50);
        ASSERT_NE(BoxProbe::Only(), nullptr);
        ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
        EXPECT_EQ(lbs->GetRetryCount(), count);
    }
    EXPECT_NE(BoxProbe::Only(), nullptr) << "the box shows again";
    PumpFor(50);
    EXPECT_TRUE(Commands().empty()) << "a failed fix sends nothing";
}

// The failure box names the search that failed (the first, the second of
// three), and after the last says that none is left; a search that fails
// at once leaves the page's loading sign up for its whole hold before the
// box comes, so the player sees it looking.
TEST_P(NearbyWrapper, EachFailedSearchIsNamedOnceTheLoadingSignHasShown)
{
    Lumora::TimerManager::Create();
    Lumora::LBSUIImp* page = lbs->GetPage();
    lbs->InitLBSUI();
    // The page comes in; its loading sign is up from then on.
    for (int i = 0; i < 40 && !page->IsReady(); ++i)
        Frames(1);
    ASSERT_TRUE(page->IsReady());
    const std::string searches[] = {"1", "2", "3"};
    for (const std::string& search : searches) {
        SCOPED_TRACE(search);
        ASSERT_GT(page->GetLoadingHold(), 0.0f) << "the page shows it is looking";
        Deliver(50);
        EXPECT_TRUE(BoxProbe::Open().empty()) << "no box while the loading sign holds";
        for (int i = 0; i < 30 && BoxProbe::Open().empty(); ++i) {
            Frames(1);
            Lumora::TimerManager::self->Update(0.1f);
        }
        ASSERT_NE(BoxProbe::Only(), nullptr);
        const std::string text = BoxProbe::LabelText(BoxProbe::Only()->m_pContent6_Label);
        EXPECT_EQ(text, Lumora::LBSUI::LocationFailText(lbs->GetRetryCount()));
        ASSERT_FALSE(text.empty());
        if (search != "3") {
            EXPECT_NE(text.find(search + " "), std::string::npos) << text;
            ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
        } else {
            EXPECT_NE(text, Lumora::LBSUI::LocationFailText(1)) << "none is left: " << text;
            EXPECT_EQ(text, Lumora::FormatText(Lumora::GetTranslation("location_fail_last"), {3}, 1024))
                << "none is left: " << text;
            EXPECT_NE(text.find("3"), std::string::npos) << text;
            EXPECT_EQ(text.find("%"), std::string::npos) << text;
        }
    }
    BoxProbe::CloseAll();
    lbs.reset();
    Lumora::TimerManager::Destroy();
}

// The location answers are the platform's entity events, and the wrapper
// acts on each: a page event of either number is no fix and no failure.
TEST_P(NearbyWrapper, OnlyThePlatformsEntityEventsAreLocationAnswers)
{
    lbs->InitLBSUI();
    for (int type : {49, 50}) {
        Vezaz::Event page(Vezaz::EVENT_CATEGORY_PAGE, type);
        lbs->OnEvent(&page);
    }
    PumpFor(50);
    EXPECT_TRUE(Commands().empty()) << "no fix reported";
    EXPECT_TRUE(BoxProbe::Open().empty()) << "no failure shown";
    EXPECT_EQ(lbs->GetRetryCount(), 1);

    // The platform's own answers are acted on.
    Vezaz::EventLedger::Reset();
    Deliver(49);
    Deliver(50);
    EXPECT_EQ(Vezaz::EventLedger::Of(10, 49).heard, 1u);
    EXPECT_EQ(Vezaz::EventLedger::Of(10, 50).heard, 1u);
    Vezaz::EventLedger::Reset();
}

TEST(NearbyLocation, CoordinatesTravelAsOffsetMillionthsOfADegree)
{
    EXPECT_EQ(Lumora::LBSUI::LocationValue(0.0), 1000000000u);
    EXPECT_EQ(Lumora::LBSUI::LocationValue(52.520008), 1052520008u);
    EXPECT_EQ(Lumora::LBSUI::LocationValue(-13.404954), 986595046u);
}

INSTANTIATE_TEST_SUITE_P(Forms, NearbyWrapper, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Binary" : "Xml"; });

// The pause timestamp is shared by every information wrapper; a resume
// turns it into whole seconds once.
TEST(InformationPause, ResumeGivesWholeSecondsOnceAfterAPause)
{
    Lumora::InformationUI::ms_iPauseTime = 0;
    EXPECT_EQ(Lumora::InformationUI::TakePauseSeconds(5000), -1) << "a resume without a pause gives nothing";
    Lumora::InformationUI::ms_iPauseTime = 10000;
    EXPECT_EQ(Lumora::InformationUI::TakePauseSeconds(12900), 2);
    EXPECT_EQ(Lumora::InformationUI::ms_iPauseTime, 0u);
    EXPECT_EQ(Lumora::InformationUI::TakePauseSeconds(20000), -1);

    Lumora::InformationUI wrapper;
    Vezaz::EventLedger::Reset();
    Vezaz::Event pause(10, 48);
    wrapper.OnEvent(&pause);
    EXPECT_NE(Lumora::InformationUI::ms_iPauseTime, 0u);
    Vezaz::Event animationEnd(10, 12);
    wrapper.OnEvent(&animationEnd);
    Vezaz::Event gameEvent(6, 47); // the resume's number in the game's events
    wrapper.OnEvent(&gameEvent);
    EXPECT_NE(Lumora::InformationUI::ms_iPauseTime, 0u) << "only the resume takes the pause";
    EXPECT_EQ(Vezaz::EventLedger::Of(10, 12).heard, 0u);
    EXPECT_EQ(Vezaz::EventLedger::Of(6, 47).heard, 0u);
    Vezaz::Event resume(10, 47);
    wrapper.OnEvent(&resume);
    EXPECT_EQ(Lumora::InformationUI::ms_iPauseTime, 0u);
    EXPECT_EQ(Vezaz::EventLedger::Of(10, 48).heard, 1u) << "the wrapper acts on the pause";
    EXPECT_EQ(Vezaz::EventLedger::Of(10, 47).heard, 1u) << "and on the resume";
    // An achievement cell's tap is the wrapper's too, with or without a page.
    Vezaz::Event cell(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ACHIEVE_CELL, nullptr);
    wrapper.OnEvent(&cell);
    EXPECT_EQ(Vezaz::EventLedger::Of(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ACHIEVE_CELL).heard, 1u);
    Vezaz::EventLedger::Reset();
}

} // namespace
