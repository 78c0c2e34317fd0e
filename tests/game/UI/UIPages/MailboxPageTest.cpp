#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../BoundCount.h"
#include "FakeQueries.h"
#include "FriendListData.h"
#include "GameData.h"
#include "GameHelper.h"
#include "HeadlessGL.h"
#include "LBSFriendListData.h"
#include "LinuxPaths.h"
#include "MailHeartUIImp.h"
#include "MenuPageFixture.h"
#include "NP2DSLib.h"
#include "NPGUIButton.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPictureCondition.h"
#include "NPGUIRemotePicture.h"
#include "NPGUITabPage.h"
#include "NPImageLoader.h"
#include "TestHttpServer.h"
#include "TestPng.h"
#include "UserImageMgr.h"
#include "ScopedTimeZone.h"
#include "SystemUtil.h"
#include "TextFormat.h"
#include "TimeWraper.h"
#include "UserImageMgr.h"

namespace {

using Lumora::ActivityVisual;
using Lumora::GameData;
using Lumora::HeartVisual;
using Lumora::MailHeartUIImp;

constexpr uint64_t kMailboxDay = 86400;
constexpr uint64_t kMailboxHour = 3600;
// 2024-06-15 12:00 UTC, and 2024-01-01 00:30 UTC (just after New Year).
constexpr uint64_t kMailboxNoon = 1718452800;
constexpr uint64_t kMailboxNewYear = 1704069000;

// The mailbox over the fake game server with a fixed clock; the store is
// filled directly, the requests the page makes go to the fake.
class MailboxPage : public MenuPageFixture
{
protected:
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        clock.emplace();
        Lumora::PlayerData::self->SetLogin(true);
        SetNow(kMailboxNoon);
        Lumora::SystemUtil::SetWebOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        Lumora::SystemUtil::SetWebOpener(nullptr);
        clock.reset();
        MenuPageFixture::TearDown();
    }
    void SetNow(uint64_t seconds) { clock->serverTime = long(seconds); }
    static GameData& Data() { return *GameData::self; }
    // An empty store whose clock says now.
    void FreshStore(uint64_t now)
    {
        GameData::Destroy();
        GameData::Create();
        SetNow(now);
    }
    static void AddHeart(uint32_t id, uint64_t time)
    {
        CSProto::HeartRec heart{};
        heart.dwHeartID = id;
        heart.ullTime = time;
        std::strcpy(heart.szSenderID, "F");
        Data().AddHeart(&heart);
    }
    static void AddMail(uint64_t id, uint64_t time, int attachments, const std::string& title,
                        const std::string& content, bool read = false)
    {
        CSProto::MailEntry mail{};
        mail.ullMailID = id;
        mail.ullTime = time;
        mail.bMailType = 1;
        mail.bHasRead = read ? 1 : 0;
        mail.bAttachCount = uint8_t(attachments);
        std::strcpy(mail.szSenderID, "S");
        std::strncpy(mail.szText3, title.c_str(), sizeof(mail.szText3) - 1);
        std::strncpy(mail.szContent, content.c_str(), sizeof(mail.szContent) - 1);
        Data().AddMail(&mail);
    }
    static void AddNotice(uint64_t id, const std::string& link)
    {
        CSProto::NoticeEntry notice{};
        notice.ullNoticeID = id;
        std::strcpy(notice.szText1, "Notice");
        std::strcpy(notice.szContent, "Short");
        std::strncpy(notice.szPicUrl, link.c_str(), sizeof(notice.szPicUrl) - 1);
        std::strcpy(notice.szText4, "More");
        Data().AddNoticeMailInfo(&notice);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            NPGUIDesktop::sInstance->Update(0.1f);
            NPGUIDesktop::sInstance->ProcGUIMsg();
        }
    }
    // Opens the page as its wrapper does and lets the body fade in.
    MailHeartUIImp* OpenMailbox()
    {
        page = Open<MailHeartUIImp>(Lumora::PT_MAIL_HEART);
        if (page == nullptr)
            return nullptr;
        page->InitMailHeartUI();
        Frames(12);
        return page->IsLoaded() ? page : nullptr;
    }
    void ActivityTab()
    {
        page->m_pMail_TabPage2->Show(false);
        Frames(1);
    }
    HeartVisual* HeartRow(uint32_t position) const
    {
        return dynamic_cast<HeartVisual*>(page->m_pMail_ListBoxCol->GetItem(position));
    }
    ActivityVisual* ActivityRow(uint32_t position) const
    {
        return dynamic_cast<ActivityVisual*>(page->m_pActivity_ListBoxCol->GetItem(position));
    }

    ScopedTimeZone utc; // the page's dates are local
    std::optional<FakeStoreQueries> clock; // the server's, over the game's own answers
    MailHeartUIImp* page = nullptr;
    std::vector<std::string> opened;
};

// A player store and the picture manager with an empty picture cache, gone
// with the test however it ends: the mailbox page first, as it unregisters
// from the store.
template <class Store>
struct StoreAndPictures
{
    StoreAndPictures() : cache(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"))
    {
        std::filesystem::remove_all(cache);
        Store::Create();
        UserImageMgr::Create();
        UserImageMgr::self->Init("");
    }
    ~StoreAndPictures()
    {
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
        NPGUIDesktop::sInstance->ProcGUIMsg();
        UserImageMgr::Destroy();
        Store::Destroy();
        std::filesystem::remove_all(cache);
    }
    StoreAndPictures(const StoreAndPictures&) = delete;
    StoreAndPictures& operator=(const StoreAndPictures&) = delete;
    const std::string cache;
};

TEST_P(MailboxPage, LayoutBindsEveryControlAndBothRows)
{
    AddHeart(1, kMailboxNoon);
    AddMail(10, kMailboxNoon, 0, "Title", "Body");
    ASSERT_NE(OpenMailbox(), nullptr);
    BoundCount count;
    page->Members(count);
    EXPECT_EQ(count.bound, 21);
    HeartVisual* heart = HeartRow(0);
    ASSERT_NE(heart, nullptr);
    const std::vector<const NPGUIControl*> heartControls = {
        heart->m_pMail_Panel,   heart->m_pAccept_Button, heart->m_pDate_Label,    heart->m_pPlayer_Label,
        heart->m_pMessage_Label, heart->m_pPlayer_RemotePicture, heart->m_pReward_Panel, heart->m_pGet_Button,
        heart->m_pTitle_Label,  heart->m_pContent_Label, heart->m_pRewardDate_Label};
    for (size_t i = 0; i < heartControls.size(); ++i)
        EXPECT_NE(heartControls[i], nullptr) << i;
    EXPECT_NE(heart->m_pDate_Label, heart->m_pRewardDate_Label);
    EXPECT_NE(page->m_pMail_ListBoxCol->GetTailItem(), nullptr);

    ActivityTab();
    EXPECT_EQ(page->GetTab(), 1);
    ActivityVisual* row = ActivityRow(0);
    ASSERT_NE(row, nullptr);
    const std::vector<const NPGUIControl*> rowControls = {
        row->m_pOpen_Button,  row->m_pMoreButton,   row->m_pOpen_Panel,  row->m_pNotopen_Panel,
        row->m_pTitle_Label,  row->m_pContent_Label, row->m_pMail_Label, row->m_parrow_PictureCondition,
        row->m_pLBS_Panel,    row->m_pWelcome_Label, row->m_pLBS_Button};
    for (size_t i = 0; i < rowControls.size(); ++i)
        EXPECT_NE(rowControls[i], nullptr) << i;
    EXPECT_EQ(PageLabelText(row->m_pTitle_Label), "Title");
    EXPECT_NE(page->m_pActivity_ListBoxCol->GetTailItem(), nullptr);
    EXPECT_TRUE(PageVisible(page->m_pTitleactive1_Label));
    EXPECT_FALSE(PageVisible(page->m_pTitlemail1_Label));
}

// 30 entries show the expiry tip even when all came today, 29 do not; one
// entry of an earlier day does, also when that day was last year, and a
// reward mail counts as a heart does.
TEST_P(MailboxPage, ExpiryTipFromThirtyEntriesOrAnEarlierDay)
{
    struct Case
    {
        const char* name;
        uint64_t now;
        int today;
        uint64_t older; // 0: none
        bool tip;
        bool olderIsMail = false; // the older entry a reward mail, not a heart
    } const cases[] = {
        {"29 today", kMailboxNoon, 29, 0, false},
        {"30 today", kMailboxNoon, 30, 0, true},
        {"1 yesterday", kMailboxNoon, 1, kMailboxNoon - kMailboxDay, true},
        {"New Year's Eve", kMailboxNewYear, 1, kMailboxNewYear - kMailboxHour, true},
        {"reward mail yesterday", kMailboxNoon, 1, kMailboxNoon - kMailboxDay, true, true},
        {"reward mail today", kMailboxNoon, 1, kMailboxNoon - kMailboxHour, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshStore(c.now);
        for (int i = 0; i < c.today; ++i)
            AddHeart(uint32_t(100 + i), c.now - uint64_t(i));
        if (c.older != 0 && c.olderIsMail)
            AddMail(99, c.older, 1, "Gift", "Coins");
        else if (c.older != 0)
            AddHeart(99, c.older);
        ASSERT_NE(OpenMailbox(), nullptr);
        EXPECT_EQ(PageVisible(page->m_pValidity_Panel), c.tip);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The date and days-left texts of a heart by the local calendar: across New
// Year the heart of 31 December is yesterday's, not 365 days off.
TEST_P(MailboxPage, HeartRowsShowTheirDayAndTheDaysLeft)
{
    struct Case
    {
        const char* name;
        uint64_t now;
        uint64_t received;
        std::string date;
        int left;
    } const cases[] = {
        {"today", kMailboxNoon, kMailboxNoon - kMailboxHour, Lumora::GetTranslation(MailHeartUIImp::TEXT_TODAY), 7},
        {"yesterday", kMailboxNoon, kMailboxNoon - kMailboxDay, Lumora::GetTranslation(MailHeartUIImp::TEXT_YESTERDAY), 6},
        {"8 days ago", kMailboxNoon, kMailboxNoon - 8 * kMailboxDay,
         Lumora::FormatText(Lumora::GetTranslation(MailHeartUIImp::TEXT_DATE), {6, 7}, 64), 1},
        {"New Year's Eve", kMailboxNewYear, kMailboxNewYear - kMailboxHour,
         Lumora::GetTranslation(MailHeartUIImp::TEXT_YESTERDAY), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshStore(c.now);
        AddHeart(7, c.received);
        ASSERT_NE(OpenMailbox(), nullptr);
        HeartVisual* row = HeartRow(0);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->IsHeartFace());
        EXPECT_TRUE(PageVisible(row->m_pDate_Label));
        EXPECT_EQ(PageLabelText(row->m_pDate_Label), c.date);
        EXPECT_EQ(PageLabelText(row->m_pMessage_Label),
                  Lumora::FormatText(Lumora::GetTranslation(MailHeartUIImp::TEXT_DAYS_LEFT), {c.left}, 64));
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// A heart from a known friend names the friend and asks for the friend's
// picture for the row.
TEST_P(MailboxPage, HeartFromAFriendAsksForTheFriendsPicture)
{
    const StoreAndPictures<Lumora::FriendListData> stores;
    CSProto::CltFriendEntry friendRow{};
    std::strcpy(friendRow.szPlayerID, "F");
    friendRow.bHasBase = 1;
    std::strcpy(friendRow.stBase.szIconUrl, "http://127.0.0.1:9/F");
    friendRow.bHasName = 1;
    std::strcpy(friendRow.szName, "Fern");
    ASSERT_NE(Lumora::FriendListData::self->SyncFriend(friendRow), nullptr);
    AddHeart(1, kMailboxNoon - kMailboxHour);
    ASSERT_NE(OpenMailbox(), nullptr);
    HeartVisual* row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(PageVisible(row->m_pPlayer_Label));
    EXPECT_EQ(PageLabelText(row->m_pPlayer_Label), "Fern");
    EXPECT_EQ(UserImageMgr::self->GetTaskCount(), 1u) << "the friend's picture is asked for";
}

// A heart from a friend the game knows shows the friend's name, and the
// row asks for the friend's picture at the friend's address, under the
// friend's id.
TEST_P(MailboxPage, HeartFromAKnownFriendShowsTheNameAndFetchesThePicture)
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
            Lumora::FriendListData::Create();
        }
        ~Pictures()
        {
            Lumora::FriendListData::Destroy();
            UserImageMgr::Destroy();
            NPImageLoader::ShutDown();
            NP2DSLib::ShutDown();
            std::filesystem::remove_all(cache);
        }
        std::string cache;
    } pictures(cache);
    TestHttpServer http;
    // The small picture's address: the base and its size (on Wi-Fi or not).
    http.Route("/F/40", TestHttpReply::Ok(TestPng(20, 10), "image/png"));
    http.Route("/F/100", TestHttpReply::Ok(TestPng(20, 10), "image/png"));
    Lumora::FriendListData::FriendInfo* pal = Lumora::FriendListData::self->AddFriendIntoList("F");
    ASSERT_NE(pal, nullptr);
    pal->base.name = "Pal";
    pal->base.iconUrl = http.Url("/F");
    AddHeart(8, kMailboxNoon - kMailboxHour);
    ASSERT_NE(OpenMailbox(), nullptr);
    HeartVisual* row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(PageLabelText(row->m_pPlayer_Label), "Pal");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (http.Hits("/F/40") + http.Hits("/F/100") == 0 && std::chrono::steady_clock::now() < end) {
        UserImageMgr::self->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(http.Hits("/F/40") + http.Hits("/F/100"), 1) << "the friend's picture was never asked for";
    // The page and its textures go before the GL context.
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
    NPGUIDesktop::sInstance->ProcGUIMsg();
}

// A stranger's name that comes while the activity tab shows waits for the
// heart tab: the hidden heart rows are left alone and fetch no picture, and
// back on the heart tab the row names the stranger.
TEST_P(MailboxPage, StrangerNameArrivingOnTheActivityTabWaitsForTheHeartTab)
{
    const StoreAndPictures<Lumora::LBSFriendListData> stores;
    server.SetScript(Lumora::LBSFriendListData::CMD_STRANGER,
                     [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         const CSProto::GetStrangerReq& asked = request.body->stGetStrangerReq;
                         CSProto::GetStrangerRes& out = reply.body->stGetStrangerRes;
                         out.wCount = asked.wCount;
                         for (int i = 0; i < asked.wCount; ++i) {
                             std::strcpy(out.astPlayer[i].szPlayerID, asked.aszPlayerID[i]);
                             std::strcpy(out.astPlayer[i].szName, "Stray");
                             std::strcpy(out.astPlayer[i].szIconUrl, "http://127.0.0.1:9/S");
                         }
                     });
    AddHeart(1, kMailboxNoon - kMailboxHour);
    ASSERT_NE(OpenMailbox(), nullptr);
    HeartVisual* row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(PageVisible(row->m_pPlayer_Label)) << "the sender is not known yet";
    ASSERT_EQ(Lumora::LBSFriendListData::self->GetStrangerQueue(), std::vector<std::string>({"F"}));

    ActivityTab();
    ASSERT_EQ(page->GetTab(), 1);
    ASSERT_TRUE(Pump([] {
        Lumora::LBSFriendListData::self->Update(0.016f);
        return Lumora::LBSFriendListData::self->GetStrangerDataByID("F") != nullptr;
    }));
    EXPECT_FALSE(PageVisible(row->m_pPlayer_Label)) << "the hidden heart list was written";
    EXPECT_EQ(UserImageMgr::self->GetTaskCount(), 0u) << "a picture was asked for a row nobody sees";

    page->m_pMail_TabPage1->Show(false);
    Frames(1);
    ASSERT_EQ(page->GetTab(), 0);
    row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(PageVisible(row->m_pPlayer_Label));
    EXPECT_EQ(PageLabelText(row->m_pPlayer_Label), "Stray");
    EXPECT_EQ(UserImageMgr::self->GetTaskCount(), 1u) << "the shown row asks for the stranger's picture";
}

// The heart tab's badge counts the unread reward mails, and shows only
// when there is one.
TEST_P(MailboxPage, HeartTabBadgeCountsTheUnreadRewardMails)
{
    const struct
    {
        int unread;
        bool shown;
        const char* text;
    } cases[] = {{0, false, ""}, {1, true, "1"}, {2, true, "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unread);
        FreshStore(kMailboxNoon);
        AddMail(90, kMailboxNoon - kMailboxHour, 1, "Read", "Taken", true);
        for (int i = 0; i < c.unread; ++i)
            AddMail(uint64_t(100 + i), kMailboxNoon - kMailboxHour, 1, "Reward", "Coins");
        ASSERT_NE(OpenMailbox(), nullptr);
        EXPECT_EQ(PageVisible(page->m_pNumber1_Picture), c.shown);
        EXPECT_EQ(PageVisible(page->m_pNumber1_Label), c.shown);
        if (c.shown)
            EXPECT_EQ(PageLabelText(page->m_pNumber1_Label), c.text);
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The empty heart list says why it is empty: no heart came yet, or every
// heart that was there has just been taken (not "no hearts yet" right after
// one was accepted).
TEST_P(MailboxPage, EmptyHeartListSaysWhetherHeartsWereTaken)
{
    // The server's heart list came, empty.
    Data().RequestGetHeartDataList();
    ASSERT_TRUE(Pump([] { return !GameData::self->IsHeartDataGetFailed(); }));
    ASSERT_NE(OpenMailbox(), nullptr);
    EXPECT_TRUE(PageVisible(page->m_pEmpty_Label));
    EXPECT_EQ(PageLabelText(dynamic_cast<NPGUILabel*>(page->m_pEmpty_Label)), "No hearts yet.");
    Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
    NPGUIDesktop::sInstance->ProcGUIMsg();

    // One heart, accepted: the server answers for that heart.
    server.SetScript(GameData::CMD_ACCEPT_HEART, [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
        reply.body->stAcceptHeartRes.dwValue2 = uint32_t(request.body->stAcceptHeartReq.value);
    });
    AddHeart(7, kMailboxNoon - kMailboxHour);
    ASSERT_NE(OpenMailbox(), nullptr);
    EXPECT_FALSE(PageVisible(page->m_pEmpty_Panel));
    HeartVisual* row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    Tap(row->m_pAccept_Button);
    ASSERT_TRUE(Pump([&] {
        Frames(1);
        return Data().GetSystemMailNum() == 0 && PageVisible(page->m_pEmpty_Panel);
    }));
    EXPECT_TRUE(PageVisible(page->m_pEmpty_Label));
    EXPECT_EQ(PageLabelText(dynamic_cast<NPGUILabel*>(page->m_pEmpty_Label)),
              "All hearts taken.");
}

// A reward mail's row says its title, its words and its day.
TEST_P(MailboxPage, RewardMailRowsShowTitleWordsAndDay)
{
    const struct
    {
        uint64_t id;
        uint64_t time;
        const char* title;
        const char* content;
    } mails[] = {{31, kMailboxNoon, "Gift", "Ten coins for you"},
                 {32, kMailboxNoon - 3 * kMailboxDay, "Gift 2", "Two hearts"}};
    for (const auto& m : mails)
        AddMail(m.id, m.time, 1, m.title, m.content);
    ASSERT_NE(OpenMailbox(), nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        HeartVisual* row = HeartRow(i);
        ASSERT_NE(row, nullptr);
        ASSERT_FALSE(row->IsHeartFace());
        EXPECT_EQ(PageLabelText(row->m_pTitle_Label), mails[i].title);
        EXPECT_EQ(PageLabelText(row->m_pContent_Label), mails[i].content);
        EXPECT_EQ(PageLabelText(row->m_pRewardDate_Label), MailHeartUIImp::DateText(mails[i].time));
    }
}

// Accept all with reward mails and no hearts: no accept-heart request, one
// attachment request per reward mail; a row's own button takes its mail.
TEST_P(MailboxPage, AcceptAllWithoutHeartsAsksEachRewardMail)
{
    AddMail(21, kMailboxNoon, 1, "Gift", "Coins");
    AddMail(22, kMailboxNoon - 10, 1, "Gift 2", "Hearts");
    ASSERT_NE(OpenMailbox(), nullptr);
    HeartVisual* row = HeartRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->IsHeartFace());
    EXPECT_EQ(PageLabelText(row->m_pTitle_Label), "Gift");
    ASSERT_TRUE(PageVisible(page->m_pRecieve_Button));
    Tap(page->m_pRecieve_Button);
    ASSERT_TRUE(Pump([&] { return RequestCount(GameData::CMD_MAIL_ATTACH) == 2; }));
    PumpFor(200);
    EXPECT_EQ(RequestCount(GameData::CMD_ACCEPT_HEART), 0);
    EXPECT_EQ(RequestCount(GameData::CMD_MAIL_ATTACH), 2);
}

// A short unread mail: its button marks it read (172) and goes, the row
// stays shut. A long one opens and is marked read on its first opening.
TEST_P(MailboxPage, OpenButtonMarksAShortMailReadWithoutOpeningIt)
{
    AddMail(31, kMailboxNoon, 0, "Short", "Hi");
    AddMail(32, kMailboxNoon - 10, 0, "Long", std::string(270, 'w'));
    ASSERT_NE(OpenMailbox(), nullptr);
    ActivityTab();
    ActivityVisual* shortRow = ActivityRow(0);
    ASSERT_NE(shortRow, nullptr);
    ASSERT_FALSE(shortRow->m_bTruncated);
    ASSERT_TRUE(PageVisible(shortRow->m_pOpen_Button));
    Tap(shortRow->m_pOpen_Button);
    EXPECT_FALSE(PageVisible(shortRow->m_pOpen_Panel));
    EXPECT_FALSE(PageVisible(shortRow->m_pOpen_Button));
    EXPECT_EQ(page->GetOpenRow(), -1);
    ASSERT_TRUE(Pump([&] { return RequestCount(GameData::CMD_MAIL_FLAG) == 1; }));
    // The read mail's refresh does not open it either.
    Frames(2);
    shortRow = ActivityRow(0);
    ASSERT_NE(shortRow, nullptr);
    EXPECT_FALSE(PageVisible(shortRow->m_pOpen_Panel));
    EXPECT_EQ(page->GetOpenRow(), -1);

    ActivityVisual* longRow = ActivityRow(1);
    ASSERT_NE(longRow, nullptr);
    if (longRow->m_bTruncated) { // the text is measured only with a font
        page->ShowActivityOpenPanel(1);
        EXPECT_TRUE(PageVisible(longRow->m_pOpen_Panel));
        EXPECT_EQ(page->GetOpenMailId(), 32u);
        ASSERT_TRUE(Pump([&] { return RequestCount(GameData::CMD_MAIL_FLAG) == 2; }));
        page->ShowActivityOpenPanel(1);
        EXPECT_FALSE(PageVisible(longRow->m_pOpen_Panel));
        EXPECT_EQ(page->GetOpenRow(), -1);
    }
}

// An opened mail's row takes the height of its words in the list, so the
// rows below move down; shut, it gives the height back.
TEST_P(MailboxPage, OpenedMailRowTakesItsHeightInTheList)
{
    AddMail(31, kMailboxNoon, 0, "Long", std::string(270, 'w'));
    AddMail(32, kMailboxNoon - 10, 0, "Next", "Hi");
    ASSERT_NE(OpenMailbox(), nullptr);
    ActivityTab();
    NPGUIListBoxCol* list = page->m_pActivity_ListBoxCol;
    ActivityVisual* row = ActivityRow(0);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(list->GetItemInfo(0), nullptr);
    const NPRect shut = row->GetRenderRealRTAbs();
    // The words are measured only with a font: here the row is told they
    // overflow, as they do on a device.
    row->m_bTruncated = true;
    page->ShowActivityOpenPanel(0);
    ASSERT_TRUE(PageVisible(row->m_pOpen_Panel));
    const NPRect opened = row->GetRenderRealRTAbs();
    ASSERT_GT(opened.bottom - opened.top, shut.bottom - shut.top);
    EXPECT_EQ(list->GetItemInfo(0)->m_iPixel, int32_t(opened.bottom - opened.top));
    ActivityVisual* next = ActivityRow(1);
    ASSERT_NE(next, nullptr);
    EXPECT_GE(next->GetRenderRealRTAbs().top, opened.bottom);
    page->ShowActivityOpenPanel(0);
    EXPECT_FALSE(PageVisible(row->m_pOpen_Panel));
    EXPECT_EQ(list->GetItemInfo(0)->m_iPixel, int32_t(shut.bottom - shut.top));
}

// A notice link opens with "http://" put before it unless it has a scheme;
// a link of one character gives no button.
TEST_P(MailboxPage, NoticeLinksOpenWithAScheme)
{
    struct Case
    {
        const char* link;
        const char* opened; // null: no button
    } const cases[] = {{"example.com", "http://example.com"},
                       {"https://example.com/a", "https://example.com/a"},
                       {"x", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        Data().ClearNoticeMailInfo();
        AddNotice(41, c.link);
        ASSERT_NE(OpenMailbox(), nullptr);
        ActivityTab();
        ActivityVisual* row = ActivityRow(0);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->m_bNotice);
        EXPECT_EQ(PageVisible(row->m_pMoreButton), c.opened != nullptr);
        if (c.opened != nullptr) {
            Tap(row->m_pOpen_Button);
            EXPECT_EQ(page->GetOpenRow(), 0);
            EXPECT_TRUE(PageVisible(row->m_pOpen_Panel));
            Tap(row->m_pMoreButton);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.opened);
        }
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_MAIL_HEART);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// While the paper invitation shows it is row 0 and the mails follow it: no
// mail is hidden behind it, and an open row is found again at its place.
TEST_P(MailboxPage, PaperInvitationTakesTheFirstRowWithoutHidingAMail)
{
    AddMail(51, kMailboxNoon, 0, "First", "One", true);
    AddMail(52, kMailboxNoon - 10, 0, "Second", "Two", true);
    AddNotice(53, "example.com");
    Data().SetLBSPaperRemind(true);
    ASSERT_NE(OpenMailbox(), nullptr);
    ActivityTab();
    ASSERT_EQ(page->m_pActivity_ListBoxCol->GetItemCount(), 4u);
    ActivityVisual* remind = ActivityRow(0);
    ASSERT_NE(remind, nullptr);
    EXPECT_TRUE(PageVisible(remind->m_pLBS_Panel));
    const char* titles[] = {"First", "Second", "Notice"};
    for (uint32_t p = 1; p <= 3; ++p) {
        ActivityVisual* row = ActivityRow(p);
        ASSERT_NE(row, nullptr) << p;
        EXPECT_FALSE(PageVisible(row->m_pLBS_Panel)) << p;
        EXPECT_EQ(PageLabelText(row->m_pTitle_Label), titles[p - 1]) << p;
    }
    page->ShowActivityOpenPanel(3);
    ASSERT_EQ(page->GetOpenRow(), 3);
    EXPECT_EQ(page->GetOpenMailId(), 53u);
    // A new mail moves the notice down one row; the refresh finds it again.
    AddMail(54, kMailboxNoon + 10, 0, "Newest", "Three", true);
    Frames(1);
    EXPECT_EQ(page->GetOpenRow(), 4);
    ActivityVisual* reopened = ActivityRow(4);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(PageVisible(reopened->m_pOpen_Panel));

    // The invitation's button clears the reminder; the mails move up.
    remind = ActivityRow(0);
    ASSERT_NE(remind, nullptr);
    Tap(remind->m_pLBS_Button);
    EXPECT_FALSE(Data().IsLBSPaperRemind());
    Frames(1);
    EXPECT_EQ(page->GetOpenRow(), 3);
    ActivityVisual* first = ActivityRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PageLabelText(first->m_pTitle_Label), "Newest");
}

// Opening the activity tab counts the notices there as seen: they leave
// the count of new activity mails, and notices that come later join it.
TEST_P(MailboxPage, ActivityTabCountsItsNoticesAsSeen)
{
    AddNotice(81, "");
    AddNotice(82, "");
    EXPECT_EQ(Data().GetNewActivityMailNum(), 2);
    ASSERT_NE(OpenMailbox(), nullptr);
    ActivityTab();
    ASSERT_EQ(page->GetTab(), 1);
    EXPECT_EQ(Data().GetNewActivityMailNum(), 0);
    AddNotice(83, "");
    EXPECT_EQ(Data().GetNewActivityMailNum(), 1);
}

TEST_P(MailboxPage, TabChangesBeforeTheBodyShowedAreIgnored)
{
    AddMail(61, kMailboxNoon, 0, "Title", "Body");
    page = Open<MailHeartUIImp>(Lumora::PT_MAIL_HEART);
    ASSERT_NE(page, nullptr);
    page->InitMailHeartUI();
    page->m_pMail_TabPage2->Show(false);
    EXPECT_EQ(page->GetTab(), 0);
    EXPECT_FALSE(page->IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Layout, MailboxPage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Bin" : "Xml"; });

} // namespace
