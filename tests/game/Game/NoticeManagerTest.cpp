/*
 * These tests run the notice manager against a fake game server and check how it sorts a notice
 * list, when it reports a notice's status and when the main menu opens the notice board. A test
 * scripts the server's answer, sends a request through the manager, then pumps until the request
 * ID is back to 0, and only then reads the lists. The manager, the game data and the player data
 * are singletons that the fixture creates and destroys around each test. The shell counts the
 * boards opened, and the recording pages log the calls made to them.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataServerFixture.h"
#include "GameData.h"
#include "NoticeManager.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "StoreShell.h"

using Lumora::NoticeManager;

namespace {

CSProto::NoticeEntry Notice(uint64_t id, uint8_t type)
{
    // Zeroed first, so the fields a test does not set are the same in every notice.
    CSProto::NoticeEntry notice{};
    notice.ullNoticeID = id;
    notice.bNoticeType = type;
    std::strcpy(notice.szText1, "title");
    return notice;
}

// The shell as the notices see it: the notice boards it is asked to enter.
class BoardCountingShell : public Lumora::StoreShell
{
public:
    // Installed for exactly its own lifetime: the null in the destructor keeps a dead shell from
    // staying registered.
    BoardCountingShell() { Install(this); }
    ~BoardCountingShell() override { Install(nullptr); }
    int FrameCount() const override { return 0; }
    void Resume() override {}
    void EnterLoginAfterLogout() override {}
    void EnterNoticeBoard() override { ++boards; }

    int boards = 0;
};

// The pages and the shell are members, so they exist before SetUp creates the manager and outlive
// its destruction in TearDown.
class Notices : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        Lumora::PlayerData::Create();
        // The level a list request carries: tests tell this player's requests by the 12.
        Lumora::PlayerData::self->SetLevel(12);
        Lumora::GameData::Create();
        NoticeManager::Create();
    }
    void TearDown() override
    {
        NoticeManager::Destroy();
        // A test may already have destroyed the game data itself, so this can be a second call.
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        DataServerFixture::TearDown();
    }
    static NoticeManager& Manager() { return *NoticeManager::self; }
    void ScriptList(uint16_t result, const std::vector<uint8_t>& types)
    {
        // The script runs after this function has returned, so it captures the result and the
        // types by value.
        server.SetScript(NoticeManager::CMD_NOTICE_LIST,
                         [result, types](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             CSProto::GetNoticeListRes& res = reply.body->stGetNoticeListRes;
                             // The entries are filled in for a refusal too, so a test can see that
                             // a refused list's notices are not taken over.
                             res.nResult = result;
                             res.wCount = uint16_t(types.size());
                             for (size_t i = 0; i < types.size(); ++i)
                                 res.astNotice[i] = Notice(100 + i, types[i]);
                         });
    }
    // True means the request has ended, not that it succeeded: the ID also returns to 0 after a
    // refusal or a lost connection, so callers check IsGetDataFailed() themselves.
    bool RequestAndWait()
    {
        Manager().RequestNoticeList(CSProto::GetNoticeReason_EnterGame);
        return Pump([] { return NoticeManager::self->GetRequestID() == 0; });
    }

    RecordingSocialPages pages;
    BoardCountingShell shell;
};

} // namespace

TEST_F(Notices, TypesGoToTheBannerThePopupsAndTheNoticeMails)
{
    // IDs count up from 100, so the type 4 entry at index 3 gets 103, the one ID expected among
    // the notice mails. The other three split into one for the banner and two popups.
    ScriptList(0, {0, 1, 3, 4});
    Manager().RequestNoticeList(CSProto::GetNoticeReason_EnterGame);
    Manager().RequestNoticeList(CSProto::GetNoticeReason_Refresh);
    EXPECT_TRUE(Manager().GetWaitingState());
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(NoticeManager::CMD_NOTICE_LIST, &request));
    EXPECT_EQ(request.body->stGetNoticeListReq.wReason, 0);
    EXPECT_EQ(request.body->stGetNoticeListReq.wLevel, 12);
    ASSERT_TRUE(Pump([] { return NoticeManager::self->GetRequestID() == 0; }));
    EXPECT_EQ(RequestCount(NoticeManager::CMD_NOTICE_LIST), 1) << "nothing more while one is outstanding";
    EXPECT_EQ(Manager().GetRollingNoticeListSize(), 1u);
    EXPECT_EQ(Manager().GetPopupNoticeListSize(), 2u);
    ASSERT_EQ(Lumora::GameData::self->GetNoticeMailCount(), 1u);
    EXPECT_EQ(Lumora::GameData::self->GetNoticeMailInfoByIndex(0)->id, 103u);
    EXPECT_FALSE(Manager().GetWaitingState());
    EXPECT_FALSE(Manager().IsGetDataFailed());
}

TEST_F(Notices, AListArrivingAfterTheGameDataIsGoneKeepsTheBannerAndThePopups)
{
    // The game data may go before the manager (a logout tearing the stores
    // down): the notice mails have nowhere to go, the rest is still sorted.
    ScriptList(0, {0, 1, 3, 4});
    Lumora::GameData::Destroy();
    ASSERT_TRUE(RequestAndWait());
    EXPECT_EQ(Manager().GetRollingNoticeListSize(), 1u);
    EXPECT_EQ(Manager().GetPopupNoticeListSize(), 2u);
    EXPECT_FALSE(Manager().IsGetDataFailed());
    EXPECT_FALSE(Manager().GetWaitingState());
}

TEST_F(Notices, ARefusedOrFailedListKeepsTheNoticesAndMarksTheFailure)
{
    ScriptList(0, {0, 1});
    ASSERT_TRUE(RequestAndWait());
    Lumora::GameData::self->SetInMailLayout(true); // reads the notice mails
    // Type 4 would become notice mails, and the first list held none, so a mail count still at 0
    // shows that nothing of this reply was applied.
    ScriptList(7, {4, 4, 4});
    ASSERT_TRUE(RequestAndWait());
    EXPECT_TRUE(Manager().IsGetDataFailed());
    EXPECT_EQ(Manager().GetRollingNoticeListSize(), 1u) << "a refused list is not applied";
    EXPECT_EQ(Manager().GetPopupNoticeListSize(), 1u);
    EXPECT_EQ(Lumora::GameData::self->GetNoticeMailCount(), 0u);
    EXPECT_EQ(Lumora::GameData::self->GetReadActivityNoticeNum(), 0);

    server.CloseOnRequest(NoticeManager::CMD_NOTICE_LIST);
    ASSERT_TRUE(RequestAndWait());
    EXPECT_TRUE(Manager().IsGetDataFailed());
    EXPECT_EQ(Manager().GetRollingNoticeListSize(), 1u);
    // Three requests have ended by now, one accepted, one refused and one cut off, and each must
    // take the waiting page down.
    EXPECT_GE(pages.Count("HideWaitingPage"), 3);
}

// A list asked for while the connection is down waits for the next login;
// a logout before it withdraws it, so the server never hears the old
// player's request (the next login's own follow-up asks at level 0).
TEST_F(Notices, AListWaitingForTheConnectionIsWithdrawnAtALogout)
{
    service->Close(false);
    Manager().RequestNoticeList(CSProto::GetNoticeReason_EnterGame);
    // A nonzero ID shows the request is held rather than dropped, so there is something for Init()
    // to withdraw.
    ASSERT_NE(Manager().GetRequestID(), 0u);
    Manager().Init();
    ASSERT_TRUE(Pump([this] { return service->GetLoginState() == NPSocketService::LOGIN_AUTHENTICATED; }));
    // The login's follow-up requests must be through before the server's record is copied, or the
    // list among them could be missed.
    ASSERT_TRUE(Pump(GameServiceLogin::AllAnswered));
    const std::vector<FakeGameServer::Request> requests = server.Requests();
    int lists = 0;
    // Requests recorded before requestBase are not judged.
    for (size_t i = requestBase; i < requests.size(); ++i) {
        if (requests[i].head.wCmd != NoticeManager::CMD_NOTICE_LIST)
            continue;
        ++lists;
        EXPECT_EQ(requests[i].body->stGetNoticeListReq.wLevel, 0) << "the withdrawn request went out";
    }
    EXPECT_GE(lists, 1) << "the login's own follow-up";
}

TEST_F(Notices, OnlyNoticesWithAStatusAreReported)
{
    // The IDs sent are 12, 14, 11 and 10. The server must see 11 first and then 10, so types 2 and
    // 4 send nothing, though they were handed over earlier.
    for (uint8_t type : {2, 4, 1, 0})
        Manager().SendNoticeStatus(Notice(type + 10, type));
    FakeGameServer::Request first;
    ASSERT_TRUE(server.WaitForRequest(NoticeManager::CMD_NOTICE_STATUS, &first));
    EXPECT_EQ(first.body->stSetNoticeStatusReq.value, 11u);
    FakeGameServer::Request second;
    ASSERT_TRUE(server.WaitForRequest(NoticeManager::CMD_NOTICE_STATUS, &second));
    EXPECT_EQ(second.body->stSetNoticeStatusReq.value, 10u);
    // Leaves time for a surplus report to arrive before the count is taken.
    PumpFor(50);
    EXPECT_EQ(RequestCount(NoticeManager::CMD_NOTICE_STATUS), 2);
}

TEST_F(Notices, MainMenuWaitsUpToThreeSecondsForTheFirstList)
{
    struct Case
    {
        const char* name;
        float waitBeforeReply; // seconds of main-menu frames before the reply
        bool boardOpens;
    };
    const Case cases[] = {{"reply in time", 2.5f, true}, {"reply too late", 3.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh login, since the case before it has used up the first one.
        Manager().Init();
        pages.calls.clear();
        shell.boards = 0;
        ScriptList(0, {1});
        // Real time, unlike the frame times below: it keeps the reply outstanding while the
        // simulated frames run.
        server.SetReplyDelay(std::chrono::milliseconds(200));
        Manager().RequestNoticeList(CSProto::GetNoticeReason_EnterGame);
        Manager().OnMainMenuBuilt();
        EXPECT_TRUE(Manager().GetUIWaitingState());
        // Steps of 0.5 s: five make 2.5 s, inside the three-second limit, and seven make 3.5 s,
        // beyond it.
        for (float t = 0; t < c.waitBeforeReply; t += 0.5f)
            Manager().OnMainMenuUpdate(0.5f);
        ASSERT_TRUE(Pump([] { return NoticeManager::self->GetRequestID() == 0; }));
        // One more frame after the reply, so the menu can act on it before the boards are counted.
        Manager().OnMainMenuUpdate(0.5f);
        EXPECT_EQ(shell.boards, c.boardOpens ? 1 : 0);
        EXPECT_FALSE(Manager().IsFirstLogin());
        Manager().OnMainMenuUpdate(0.5f);
        EXPECT_LE(shell.boards, 1) << "once a login";
        server.SetReplyDelay(std::chrono::milliseconds(0));
    }
    Manager().Init();
    Manager().SetWaitingTime(0.5f);
    // The calls add up rather than overwrite: from the 0 that Init() leaves, 0.5 + 0.5 gives 1.0.
    Manager().SetWaitingTime(0.5f);
    EXPECT_FLOAT_EQ(Manager().GetWaitingTime(), 1.0f);
}
