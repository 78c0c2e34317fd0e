#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BoxProbe.h"
#include "GameData.h"
#include "GameHelper.h"
#include "GameSave.h"
#include "GsHead.h"
#include "HeadlessGL.h"
#include "LBSFriendListData.h"
#include "LBSPaperUIImp.h"
#include "LBSUIImp.h"
#include "LinuxPaths.h"
#include "MenuPageFixture.h"
#include "MessageBoxUI.h"
#include "NPGUIButton.h"
#include "NPGUIEvent.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NP2DSLib.h"
#include "NPImageLoader.h"
#include "TestHttpServer.h"
#include "TestPng.h"
#include "TextFormat.h"
#include "UserImageMgr.h"

namespace {

using Lumora::LBSPaperUIImp;
using Lumora::LBSPaperVisual;
using Lumora::LBSUIImp;
using Lumora::LBSVisual;

TEST(NearbyRowDistance, LabelIndexFollowsTheDistanceBands)
{
    const struct
    {
        uint32_t metres;
        unsigned long index;
    } cases[] = {{1, 0}, {100, 0}, {101, 1}, {1000, 9}, {1001, 10}, {2000, 10}, {2001, 11}, {0, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(LBSVisual::DistanceIndex(c.metres), c.index) << c.metres;
}

// Body bytes of a request as it reached the server.
size_t NearbyBodyLength(const FakeGameServer::Request& r)
{
    const size_t head = CSProto::kHeadFixedSize + strnlen(r.head.szOpenID, CSProto::kOpenIdSize) + 1;
    return r.head.wPkgLen >= head ? r.head.wPkgLen - head : 0;
}

// Both pages over the fake server, from the XML or binary layouts.
class NearbyPages : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        Lumora::LBSFriendListData::Create();
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::PlayerData::self->SetPlayerName("Myself");
        server.SetScript(LBSUIImp::CMD_CLEAR_LOCATION, [this](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
            r.body->stClearLocationRes.value = clearResult;
        });
        server.SetScript(LBSPaperUIImp::CMD_REMOVE_MAILS,
                         [this](const FakeGameServer::Request&, FakeGameServer::Reply& r) {
                             r.send = answerDeletes;
                             r.body->stRemoveMailByTypeRes.nResult = deleteResult;
                             r.body->stRemoveMailByTypeRes.bMailType = LBSPaperUIImp::MAIL_TYPE_PAPER;
                         });
    }
    void TearDown() override
    {
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_PAPER);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        Lumora::LBSFriendListData::Destroy();
        MenuPageFixture::TearDown();
    }
    // The nearby list with `others` players of the quick mode besides the
    // own row, each of the gender byte given; with `oddAreFriends` the
    // players of odd index carry the friend mark.
    static void FillNearby(int others, uint8_t gender = 0, bool oddAreFriends = false)
    {
        auto reply = std::make_unique<CSProto::GetPlayerListByLocationRes>();
        reply->bPlayerCount = uint8_t(others);
        reply->bScoreCount1 = uint8_t(others);
        for (int i = 0; i < others; ++i) {
            const std::string id = "p" + std::to_string(i);
            std::strcpy(reply->astPlayer[i].szPlayerID, id.c_str());
            std::strcpy(reply->astPlayer[i].szName, id.c_str());
            reply->astPlayer[i].bGender = gender;
            reply->astPlayer[i].bValue1 = uint8_t(oddAreFriends ? i % 2 : 0);
            reply->astScore1[i].bValue1 = uint8_t(i);
            reply->astScore1[i].dwScore = uint32_t(1000 - i);
        }
        Lumora::LBSFriendListData::self->SetData(reply.get(), 2);
    }
    LBSUIImp* OpenNearby()
    {
        LBSUIImp* page = Open<LBSUIImp>(Lumora::PT_LBS);
        if (page == nullptr)
            return nullptr;
        page->InitUI(1);
        Frames(20);
        return page;
    }

    // One received paper from `sender`, unread, of the time given.
    static void AddPaper(uint64_t id, const char* sender, uint64_t time)
    {
        CSProto::MailEntry paper{};
        paper.ullMailID = id;
        paper.ullTime = time;
        paper.bMailType = LBSPaperUIImp::MAIL_TYPE_PAPER;
        std::strcpy(paper.szSenderID, sender);
        std::strcpy(paper.szSenderName, sender);
        std::strcpy(paper.szContent, "hello");
        ASSERT_TRUE(Lumora::GameData::self->AddPaper(&paper));
    }
    LBSPaperUIImp* OpenPapers()
    {
        LBSPaperUIImp* page = Open<LBSPaperUIImp>(Lumora::PT_LBS_PAPER);
        if (page == nullptr)
            return nullptr;
        page->BringToFront();
        page->Show(false);
        page->InitUI(1);
        Frames(20);
        return page;
    }

    uint16_t clearResult = 0;
    bool answerDeletes = true;
    uint16_t deleteResult = 0;
};

TEST_P(NearbyPages, LayoutsHoldRowsTailsAndKeyFrames)
{
    LBSUIImp* nearby = Open<LBSUIImp>(Lumora::PT_LBS);
    ASSERT_NE(nearby, nullptr);
    for (NPGUIListBoxCol* list : {nearby->m_pRankBox1_ListBoxCol, nearby->m_pRankBox2_ListBoxCol}) {
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->GetItemTemplate(), nullptr);
        EXPECT_NE(list->GetTailItem(), nullptr);
    }
    ASSERT_NE(nearby->m_pNPanel, nullptr);
    EXPECT_FALSE(nearby->m_pNPanel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(nearby->m_pNPanel->m_HideAnimData.IsEmpty());

    LBSPaperUIImp* papers = Open<LBSPaperUIImp>(Lumora::PT_LBS_PAPER);
    ASSERT_NE(papers, nullptr);
    ASSERT_NE(papers->m_ppaper_ListBoxCol, nullptr);
    EXPECT_NE(papers->m_ppaper_ListBoxCol->GetItemTemplate(), nullptr);
    ASSERT_NE(papers->m_ppaper_Panel, nullptr);
    EXPECT_FALSE(papers->m_ppaper_Panel->m_ShowAnimData.IsEmpty());
    EXPECT_FALSE(papers->m_ppaper_Panel->m_HideAnimData.IsEmpty());
}

// The page's cat pops up on the background once the page has shown (its
// show animation ended), not while the page is still coming in.
TEST_P(NearbyPages, CatPopsUpOnceThePageHasShown)
{
    LBSUIImp* page = Open<LBSUIImp>(Lumora::PT_LBS);
    ASSERT_NE(page, nullptr);
    NPGUIControl* cat = page->RecChildByName("Cat_Panel");
    ASSERT_NE(cat, nullptr);
    page->InitUI(1);
    EXPECT_FALSE(cat->m_bVisible) << "the page is still coming in";
    bool seen = false;
    for (int frame = 0; frame < 40 && !seen; ++frame) {
        Frames(1);
        seen = cat->m_bVisible;
    }
    EXPECT_TRUE(seen);
}

TEST_P(NearbyPages, FewPlayersNoticeAndMedalsFollowTheListLength)
{
    const struct
    {
        int others;
        bool notice;
        bool medals;
    } cases[] = {{2, true, false}, {3, false, false}, {4, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        FillNearby(c.others);
        LBSUIImp* page = OpenNearby();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->IsReady());
        page->ShowLoading(false, false);
        page->RefreshUI();
        Frames(3);
        NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
        ASSERT_EQ(list->GetItemCount(), uint32_t(c.others + 1));
        EXPECT_EQ(PageVisible(page->m_pfewpeople_Panel), c.notice);
        // The first four rows are in view, so they are live rows of ours.
        for (uint32_t i = 0; i < 4 && i < list->GetItemCount(); ++i) {
            auto* row = dynamic_cast<LBSVisual*>(list->GetItem(i));
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(PageVisible(row->m_pLBSMedal_PictureCondition), c.medals && i < 3) << i;
        }
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The gender mark shows the byte's frame for the three the marks have; a
// byte beyond them shows no mark rather than a frame that is not there.
TEST_P(NearbyPages, GenderMarkShowsOnlyForTheKnownValues)
{
    const struct
    {
        uint8_t gender;
        bool shown;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gender));
        FillNearby(1, c.gender);
        LBSUIImp* page = OpenNearby();
        ASSERT_NE(page, nullptr);
        page->ShowLoading(false, false);
        page->RefreshUI();
        Frames(3);
        auto* row = dynamic_cast<LBSVisual*>(page->m_pRankBox1_ListBoxCol->GetItem(0));
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(PageVisible(row->m_pOther_Panel)) << "row 0 is the other player's";
        ASSERT_NE(row->m_pGender_PictureCondition, nullptr);
        EXPECT_EQ(PageVisible(row->m_pGender_PictureCondition), c.shown);
        if (c.shown)
            EXPECT_EQ(row->m_pGender_PictureCondition->GetIndex(), c.gender);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The friend mark shows on another player's row only when the server marks
// that player a friend, and never on the own row.
TEST_P(NearbyPages, FriendMarkShowsOnlyOnFriendsRows)
{
    FillNearby(3, 0, true); // p0, p2 strangers, p1 a friend; the own row last
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->ShowLoading(false, false);
    page->RefreshUI();
    Frames(3);
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_EQ(list->GetItemCount(), 4u);
    const bool friendRow[] = {false, true, false, false};
    for (uint32_t i = 0; i < 4; ++i) {
        auto* row = dynamic_cast<LBSVisual*>(list->GetItem(i));
        ASSERT_NE(row, nullptr) << i;
        ASSERT_NE(row->m_pFriend_Label, nullptr);
        EXPECT_EQ(PageVisible(row->m_pOther_Panel), i < 3) << i;
        EXPECT_EQ(PageVisible(row->m_pFriend_Label), friendRow[i]) << i;
    }
}

// The own row shows second from the top: indexes 0 and 1 leave the list at
// the top, index 7 scrolls six row pitches plus the top inset, never past
// the list's range.
TEST_P(NearbyPages, OwnRowScrollsToSecondFromTheTop)
{
    FillNearby(11); // the own row, without a score, comes last
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->ShowLoading(false, false);
    page->RefreshUI();
    Frames(3);
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_EQ(list->GetItemCount(), 12u);
    ASSERT_NE(list->GetItemTemplate(), nullptr);
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 0), 0);
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 1), 0);
    NPRect r = const_cast<NPGUIListBoxAdvItem*>(list->GetItemTemplate())->GetRenderRealRTAbs();
    const long pitch = long(r.bottom - r.top) + list->m_iVertGrap;
    ASSERT_GT(pitch, 0);
    const long range = list->GetVScrollMax();
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 7), std::min(6 * pitch + long(list->m_ClientPD.top), range));
    EXPECT_LE(LBSUIImp::SelfScroll(list, 11), range);
    // The list itself rests where its own row (the last) shows.
    EXPECT_EQ(list->GetVScrollValue(), LBSUIImp::SelfScroll(list, 11));
}

// A list with a top inset: the own row first or second still leaves the
// list at its top, inset shown; from the third on the inset scrolls away
// with the rows above the one before it.
TEST_P(NearbyPages, OwnRowNearTheTopKeepsTheTopInsetInView)
{
    FillNearby(11);
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->ShowLoading(false, false);
    page->RefreshUI();
    Frames(3);
    NPGUIListBoxCol* list = page->m_pRankBox1_ListBoxCol;
    ASSERT_EQ(list->GetItemCount(), 12u);
    list->m_ClientPD.top = 10;
    list->UpdateScrollRange();
    ASSERT_GT(list->GetVScrollMax(), 10);
    NPRect r = const_cast<NPGUIListBoxAdvItem*>(list->GetItemTemplate())->GetRenderRealRTAbs();
    const long pitch = long(r.bottom - r.top) + list->m_iVertGrap;
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 0), 0);
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 1), 0);
    EXPECT_EQ(LBSUIImp::SelfScroll(list, 2), std::min(pitch + 10, long(list->GetVScrollMax())));
}

// Two information taps in quick succession: the first row's card opens,
// the second tap (during the hide animation) does nothing.
TEST_P(NearbyPages, SecondInformationTapIsIgnored)
{
    FillNearby(3);
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->ShowLoading(false, false);
    page->RefreshUI();
    Frames(3);
    for (uint32_t i : {1u, 2u}) {
        auto* row = dynamic_cast<LBSVisual*>(page->m_pRankBox1_ListBoxCol->GetItem(i));
        ASSERT_NE(row, nullptr) << i;
        NPGUIEventArgs args(row->m_pInformation_Button);
        row->OnEventButtonClick(args);
    }
    EXPECT_EQ(page->GetSelectedRow(), 1);
    EXPECT_EQ(page->GetNextStep(), LBSUIImp::STEP_INFORMATION);
}

TEST_P(NearbyPages, DataDuringTheLoadingHoldShowsWhenItEnds)
{
    FillNearby(2);
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->ShowLoading(true, false);
    EXPECT_TRUE(PageVisible(page->m_pLoading_Panel));
    page->ShowLoading(false, false);
    page->RefreshUI();
    page->Update(0.5f);
    EXPECT_EQ(page->m_pRankBox1_ListBoxCol->GetItemCount(), 0u);
    EXPECT_TRUE(PageVisible(page->m_pLoading_Panel));
    page->Update(0.6f);
    EXPECT_FALSE(PageVisible(page->m_pLoading_Panel));
    EXPECT_EQ(page->m_pRankBox1_ListBoxCol->GetItemCount(), 3u);
}

TEST_P(NearbyPages, WithdrawalRetriesFiveTimesThenWithdrawsHereAndAgainAfterLogin)
{
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    clearResult = 3;
    Tap(page->m_pmore_Button);
    Tap(page->m_pClear_Button);
    for (int attempt = 1; attempt <= LBSUIImp::MAX_CLEAR_PROMPTS; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(Pump([&] { return BoxProbe::Open().size() == 1; }));
        Lumora::MessageBoxUI* box = BoxProbe::Open()[0];
        EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(LBSUIImp::TEXT_RETRY_TITLE));
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(LBSUIImp::TEXT_RETRY));
        ASSERT_TRUE(BoxProbe::Press(box, Lumora::MessageBoxUI::RESULT_CONFIRM));
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
    ASSERT_TRUE(Pump([&] { return page->GetNextStep() == LBSUIImp::STEP_MAIN_MENU; }));
    const std::vector<FakeGameServer::Request> sent = RequestsOf(LBSUIImp::CMD_CLEAR_LOCATION);
    ASSERT_EQ(sent.size(), size_t(LBSUIImp::MAX_CLEAR_PROMPTS + 1));
    for (const FakeGameServer::Request& r : sent)
        EXPECT_EQ(NearbyBodyLength(r), 0u);
    // Withdrawn here, and sent again on the next login.
    EXPECT_EQ(Lumora::GameSave::self->GetInt(LBSUIImp::LOCATION_KEY, -1), 0);
    EXPECT_TRUE(service->HasAfterNextLogin("LBSUIImp.clear"));
    // The player is told that the server still lists him until then.
    const std::vector<Lumora::MessageBoxUI*> boxes = BoxProbe::Open();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxProbe::Text(boxes[0]), Lumora::GetTranslation(std::string(LBSUIImp::TEXT_CLEAR_LATER)));
    // It waits for its one button: a tap beside it does not close it.
    EXPECT_EQ(BoxProbe::Buttons(boxes[0]), 1);
    BoxProbe::TapBody(boxes[0]);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(BoxProbe::Open().size(), 1u);
    EXPECT_TRUE(BoxProbe::Press(boxes[0], Lumora::MessageBoxUI::RESULT_CONFIRM));
}

TEST_P(NearbyPages, WithdrawalDoneShowsTheBoxWhoseAnswerLeaves)
{
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    Tap(page->m_pmore_Button);
    Tap(page->m_pClear_Button);
    ASSERT_TRUE(Pump([&] { return BoxProbe::Open().size() == 1; }));
    Lumora::MessageBoxUI* box = BoxProbe::Open()[0];
    EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(LBSUIImp::TEXT_CLEARED));
    ASSERT_TRUE(BoxProbe::Press(box, Lumora::MessageBoxUI::RESULT_CONFIRM));
    EXPECT_EQ(page->GetNextStep(), LBSUIImp::STEP_MAIN_MENU);
    EXPECT_EQ(page->GetClearRetries(), 0);
}

TEST(NearbyPaperDate, FifthOfMarchFillsTextThirtyOneWithThreeAndFive)
{
    std::tm day{};
    day.tm_year = 2024 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 5;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    const std::time_t t = std::mktime(&day);
    EXPECT_EQ(LBSPaperUIImp::DateText(uint64_t(t)),
              Lumora::FormatText(Lumora::GetTranslation(LBSPaperUIImp::TEXT_DATE), {3, 5}, 64));
}

TEST_P(NearbyPages, DeleteAllSendsTypeThreeAndBackDuringItCancelsIt)
{
    LBSPaperUIImp* page = Open<LBSPaperUIImp>(Lumora::PT_LBS_PAPER);
    ASSERT_NE(page, nullptr);
    page->InitUI(1);
    Frames(20);
    answerDeletes = false;
    page->RequestDelPaperAll();
    ASSERT_NE(page->GetPendingRequest(), 0u);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(LBSPaperUIImp::CMD_REMOVE_MAILS, &request));
    EXPECT_EQ(NearbyBodyLength(request), 1u);
    ASSERT_TRUE(request.body);
    EXPECT_EQ(request.body->stRemoveMailByTypeReq.value, 3);
    NPGUIEventArgs args(page->m_pback_Button);
    page->OnEventButtonClick(args);
    EXPECT_EQ(page->GetPendingRequest(), 0u);
}

// Opening an unread paper: its marks go at once and 172 flags it read on
// the server; the sender's card opens over the list.
TEST_P(NearbyPages, OpeningAnUnreadPaperFlagsItReadAndHidesItsMarks)
{
    AddPaper(41, "pal", uint64_t(std::time(nullptr)));
    LBSPaperUIImp* page = OpenPapers();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_ppaper_ListBoxCol->GetItemCount(), 1u);
    auto* row = dynamic_cast<LBSPaperVisual*>(page->m_ppaper_ListBoxCol->GetItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(PageVisible(row->m_pNew_Label));
    EXPECT_TRUE(PageVisible(row->m_ppaperwords_Label));

    NPGUIEventArgs args(row->m_parrow_Button);
    row->OnEventButtonClick(args);
    EXPECT_FALSE(PageVisible(row->m_pNew_Label));
    EXPECT_FALSE(PageVisible(row->m_ppaperwords_Label));
    EXPECT_TRUE(Lumora::GameData::self->GetPaperInfoByIndex(0)->HasRead());
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(Lumora::GameData::CMD_MAIL_FLAG, &request));
    ASSERT_TRUE(request.body);
    EXPECT_EQ(request.body->stSetMailFlagReq.ullMailID, 41u);
    EXPECT_NE(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LBS_INFORMATION, false), nullptr);
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_INFORMATION);
}

// An empty paper list says so; a paper's row names its sender and its day,
// and the notice goes.
TEST_P(NearbyPages, PaperRowsNameSenderAndDayAndAnEmptyListSaysSo)
{
    LBSPaperUIImp* page = OpenPapers();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_ppaper_ListBoxCol->GetItemCount(), 0u);
    EXPECT_TRUE(PageVisible(page->m_pNoPaper_Label));
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_PAPER);
    NPGUIDesktop::sInstance->ProcGUIMsg();

    const uint64_t now = uint64_t(std::time(nullptr));
    AddPaper(61, "pal", now);
    page = OpenPapers();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(PageVisible(page->m_pNoPaper_Label));
    ASSERT_EQ(page->m_ppaper_ListBoxCol->GetItemCount(), 1u);
    auto* row = dynamic_cast<LBSPaperVisual*>(page->m_ppaper_ListBoxCol->GetItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(PageLabelText(row->m_pPlayer_Label), "pal");
    EXPECT_EQ(PageLabelText(row->m_pDate_Label), LBSPaperUIImp::DateText(now));
}

// A paper's row shows its sender's picture once the picture has come.
TEST_P(NearbyPages, PaperRowShowsTheSendersPictureOnceItComes)
{
    HeadlessGL gl{64, 64};
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    const std::string cache = LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage");
    struct Pictures
    {
        explicit Pictures(const std::string& dir) : cache(dir)
        {
            NP2DSLib::Init();
            NPImageLoader::Init();
            std::filesystem::remove_all(cache);
            UserImageMgr::Create();
            UserImageMgr::self->Init("");
        }
        ~Pictures()
        {
            UserImageMgr::Destroy();
            NPImageLoader::ShutDown();
            NP2DSLib::ShutDown();
            std::filesystem::remove_all(cache);
        }
        std::string cache;
    } pictures(cache);
    TestHttpServer http;
    // The small picture's address: the base and its size (on Wi-Fi or not).
    http.Route("/pal/40", TestHttpReply::Ok(TestPng(20, 10), "image/png"));
    http.Route("/pal/100", TestHttpReply::Ok(TestPng(20, 10), "image/png"));
    CSProto::MailEntry paper{};
    paper.ullMailID = 71;
    paper.ullTime = uint64_t(std::time(nullptr));
    paper.bMailType = LBSPaperUIImp::MAIL_TYPE_PAPER;
    std::strcpy(paper.szSenderID, "pal");
    std::strcpy(paper.szSenderName, "pal");
    std::snprintf(paper.szSenderIconUrl, sizeof(paper.szSenderIconUrl), "%s", http.Url("/pal").c_str());
    ASSERT_TRUE(Lumora::GameData::self->AddPaper(&paper));
    LBSPaperUIImp* page = OpenPapers();
    ASSERT_NE(page, nullptr);
    auto* row = dynamic_cast<LBSPaperVisual*>(page->m_ppaper_ListBoxCol->GetItem(0));
    ASSERT_NE(row, nullptr);
    NPGUIRemotePicture* picture = row->m_pPlayer_RemotePicture;
    ASSERT_NE(picture, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (picture->GetTextureID() == NPGUIRemotePicture::kNoTexture && std::chrono::steady_clock::now() < end) {
        UserImageMgr::self->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_NE(picture->GetTextureID(), NPGUIRemotePicture::kNoTexture) << "the picture never reached the row";
    EXPECT_EQ(picture->GetSrcRT(), NPRect(0, 0, 20, 10));
    EXPECT_EQ(http.Hits("/pal/40") + http.Hits("/pal/100"), 1);
    // The page and its textures go before the GL context.
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_PAPER);
    NPGUIDesktop::sInstance->ProcGUIMsg();
}

// The nearby page's paper marks count the unread papers and stay hidden
// while none is unread; papers that come while the page is up show at its
// next frame.
TEST_P(NearbyPages, PaperMarksCountTheUnreadPapersAndHideAtNone)
{
    LBSUIImp* page = OpenNearby();
    ASSERT_NE(page, nullptr);
    page->Show(false);
    for (NPGUILabel* label : {page->m_ppaper_Label, page->m_ppaper1_Label}) {
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(PageVisible(label));
    }
    const uint64_t now = uint64_t(std::time(nullptr));
    AddPaper(71, "pal", now);
    AddPaper(72, "bud", now);
    Frames(1);
    for (NPGUILabel* label : {page->m_ppaper_Label, page->m_ppaper1_Label}) {
        EXPECT_TRUE(PageVisible(label));
        EXPECT_EQ(PageLabelText(label), "2");
    }
}

// The paper button: once the nearby panel has slid out, the papers page
// opens in its place, in the nearby page's mode.
TEST_P(NearbyPages, PaperButtonOpensThePapersPageInTheSameMode)
{
    LBSUIImp* page = Open<LBSUIImp>(Lumora::PT_LBS);
    ASSERT_NE(page, nullptr);
    page->InitUI(2);
    Frames(20);
    NPGUIEventArgs args(page->m_pPaper_Button);
    page->OnEventButtonClick(args);
    EXPECT_EQ(page->GetNextStep(), LBSUIImp::STEP_PAPERS);
    Frames(20);
    auto* papers = dynamic_cast<LBSPaperUIImp*>(Lumora::PanelCenter::self->GetPanel(Lumora::PT_LBS_PAPER, false));
    ASSERT_NE(papers, nullptr);
    EXPECT_TRUE(PageVisible(papers));
    EXPECT_EQ(papers->GetMode(), 2);
    EXPECT_FALSE(PageVisible(page));
}

// A delete that fails keeps the papers and says so (62/63); a refusal
// leaves the delete button disabled, a failure on the way enables it again.
TEST_P(NearbyPages, FailedDeleteKeepsThePapersAndTellsThePlayer)
{
    struct Case
    {
        const char* name;
        bool refused; // else the connection closes on the request
        bool clearEnabled;
    };
    for (const Case& c : {Case{"refused", true, false}, Case{"connection closed", false, true}}) {
        SCOPED_TRACE(c.name);
        Lumora::GameData::self->RequestDelPaperInfoAll();
        AddPaper(51, "pal", uint64_t(std::time(nullptr)));
        LBSPaperUIImp* page = OpenPapers();
        ASSERT_NE(page, nullptr);
        deleteResult = c.refused ? 5 : 0;
        server.CloseOnRequest(LBSPaperUIImp::CMD_REMOVE_MAILS, !c.refused);
        page->RequestDelPaperAll();
        ASSERT_TRUE(Pump([] { return BoxProbe::Open().size() == 1; }));
        Lumora::MessageBoxUI* box = BoxProbe::Open()[0];
        EXPECT_EQ(BoxProbe::Title(box), Lumora::GetTranslation(LBSPaperUIImp::TEXT_FAILED_TITLE));
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(LBSPaperUIImp::TEXT_FAILED));
        EXPECT_EQ(page->GetPendingRequest(), 0u);
        EXPECT_FALSE(PageVisible(page->m_pLoading_Panel));
        Frames(2);
        EXPECT_EQ(Lumora::GameData::self->GetPaperCount(), 1);
        EXPECT_EQ(page->m_ppaper_ListBoxCol->GetItemCount(), 1u);
        ASSERT_NE(page->m_pclear_Button, nullptr);
        EXPECT_TRUE(PageVisible(page->m_pclear_Button));
        EXPECT_EQ(page->m_pclear_Button->m_bEnable, c.clearEnabled);
        server.CloseOnRequest(LBSPaperUIImp::CMD_REMOVE_MAILS, false);
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_LBS_PAPER);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, NearbyPages, ::testing::Bool());

} // namespace
