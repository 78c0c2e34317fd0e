/*
 * Drives the rank change page and the show score page against a fake game server and checks what
 * they display, send and close. A shared fixture sets up the player, one ordinary friend and one
 * built-in one, stores the result of the last game, and opens the page from that stored result.
 * The tests then read labels and button states directly from the page, tap its buttons, and look
 * at the message boxes and the requests the server received. Pages, friend list and player data
 * are reached through global objects, so tests that open a page several times remove it after each
 * turn.
 */
#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../BoundCount.h"
#include "FriendListData.h"
#include "GameHelper.h"
#include "LinuxPaths.h"
#include "MenuPageFixture.h"
#include "NPGUIButton.h"
#include "NPGUIEventArgs.h"
#include "NPGUILabel.h"
#include "NPGUIListBoxCol.h"
#include "NPGUIPicture.h"
#include "TextFormat.h"
#include "PairlinkUIShowScoreImp.h"
#include "RankChangeUIImp.h"
#include "UserImageMgr.h"

namespace {

using Lumora::FriendListData;
using Lumora::PairlinkUIShowScoreImp;
using Lumora::RankChangeUIImp;

// The rank change and show score pages over the fake game server: the
// player (rank 3 in quick mode) has overtaken the friend "f1" (or the
// built-in NPC) in the last game.
class RankChangePage : public MenuPageFixture
{
protected:
    // The base fixture goes first, because the player and game data used below are not created
    // here. The friend list must exist before AddFriend, which reaches it through its global
    // pointer.
    void SetUp() override
    {
        MenuPageFixture::SetUp();
        FriendListData::Create();
        Lumora::PlayerData::self->SetPlayerID("me");
        Lumora::PlayerData::self->SetPlayerName("Ann");
        Lumora::PlayerData::self->SetLevel(12);
        Lumora::PlayerData::self->SetScoreQuickMode(12345);
        Lumora::PlayerData::self->SetRankQuickMode(3);
        Lumora::GameData::self->SetGameMode(1);
        AddFriend("f1", "Bob", false);
        AddFriend(FriendListData::NPC_ID_1, "Helper", true);
    }
    // Undoes SetUp in reverse: open boxes go first, then the friend list, and the base fixture
    // last.
    void TearDown() override
    {
        BoxProbe::CloseAll();
        FriendListData::Destroy();
        MenuPageFixture::TearDown();
    }
    // Level 7 and score 12000 are the values the friend's side shows later as "Lv.7" and "Score
    // 12,000". A failed ASSERT here only leaves this helper, not the test that called it.
    static void AddFriend(const std::string& id, const std::string& name, bool npc)
    {
        FriendListData::FriendInfo* info = FriendListData::self->AddFriendIntoList(id);
        ASSERT_NE(info, nullptr);
        info->base.name = name;
        info->level = 7;
        info->isNPC = npc;
        info->quick.score = 12000;
    }
    // Stores a finished mode 1 game that the page reads later. The flag after improved, for a new
    // best score of the mode, stays false in all these tests.
    static void Record(const std::string& friendId, bool overtaken, bool improved)
    {
        Lumora::GameData::self->SetGameScoreData(nullptr, 1, 0, overtaken, improved, false, friendId, 0, 0, 0, 0);
    }
    // Opens the page as the game screen does, then lets its key frames run
    // out so that its buttons show.
    RankChangeUIImp* OpenRankChange(const std::string& friendId)
    {
        // The result has to be stored before the page refreshes, since the friend and the texts
        // come from it.
        Record(friendId, true, true);
        auto* page = Open<RankChangeUIImp>(Lumora::PT_RANK_CHANGE);
        // Null tells the caller that the page did not open, so callers check the result before
        // using it.
        if (page == nullptr)
            return nullptr;
        page->Reset();
        page->SetComponent(nullptr);
        page->RefreshUI();
        // 30 steps of 0.1 advance the desktop by 3.0 in all, in small steps so that the animation
        // passes through its key frames.
        for (int i = 0; i < 30; ++i)
            NPGUIDesktop::sInstance->Update(0.1f);
        return page;
    }
    // Returns copies in the order of arrival, so back() is the newest share. Counting starts at
    // requestBase, which leaves out whatever the server had received before that point.
    std::vector<FakeGameServer::Request> ShareRequests() const
    {
        std::vector<FakeGameServer::Request> found;
        std::vector<FakeGameServer::Request> requests = server.Requests();
        for (size_t i = requestBase; i < requests.size(); ++i)
            if (requests[i].head.wCmd == RankChangeUIImp::CMD_P2P_SHARE)
                found.push_back(requests[i]);
        return found;
    }
};

// BoundCount is handed to Members and counts the controls that were found. The totals 20 and 4 are
// fixed, so adding or removing a bound control means changing them here too.
TEST_P(RankChangePage, LayoutsBindEveryControl)
{
    auto* rank = Open<RankChangeUIImp>(Lumora::PT_RANK_CHANGE);
    ASSERT_NE(rank, nullptr);
    BoundCount rankCount;
    rank->Members(rankCount);
    EXPECT_EQ(rankCount.bound, 20);
    auto* show = Open<PairlinkUIShowScoreImp>(Lumora::PT_SHOW_SCORE);
    ASSERT_NE(show, nullptr);
    BoundCount showCount;
    show->Members(showCount);
    EXPECT_EQ(showCount.bound, 4);
}

// The page says what happened in its title (the friend passed) and what
// each number counts: score, level and place, in both languages.
TEST_P(RankChangePage, TitleNamesTheFriendAndEachNumberItsCaption)
{
    // The same score 12345 is grouped with a comma in language 0 and with a point in language 1,
    // while the level caption is the same in both.
    const struct
    {
        int language;
        const char* title;
        const char* score;
        const char* level;
        const char* place;
    } cases[] = {
        {0, "You passed Bob!", "Score 12,345", "Lv.12", "Place 3"},
        {1, "Du hast Bob \u00fcberholt!", "Punkte 12.345", "Lv.12", "Platz 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the page opens, because the texts are composed while it refreshes.
        NPConfig::mGlobalLang = c.language;
        RankChangeUIImp* page = OpenRankChange("f1");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(PageLabelText(page->m_pTitle_Label), c.title);
        EXPECT_TRUE(PageVisible(page->m_pTitle_Label));
        EXPECT_EQ(PageLabelText(page->m_pPlayerScore2_Label), c.score);
        EXPECT_EQ(PageLabelText(page->m_pLabLVPan2), c.level);
        EXPECT_EQ(PageLabelText(page->m_pLabRank1), c.place);
        // Removing the page and working off the desktop's messages makes the next turn start with
        // a new page instead of the one already filled.
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RANK_CHANGE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
    // The language is a global setting that outlives the page, and other tests here compare
    // English texts.
    NPConfig::mGlobalLang = 0;
}

TEST_P(RankChangePage, ShowsBothSidesAndTheButtonsTheFriendAllows)
{
    const struct
    {
        const char* friendId;
        const char* name;
        bool send; // "btnSend" and "btnCancel", else "Cancel2_Button" alone
    } cases[] = {
        {"f1", "Bob", true},
        {FriendListData::NPC_ID_1, "Helper", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.friendId);
        RankChangeUIImp* page = OpenRankChange(c.friendId);
        ASSERT_NE(page, nullptr);
        // The numbering of the labels is not uniform: for the place, 1 is the player and 2 the
        // friend, but for name, score and level the player has the 2. The friend's place is one
        // behind the player's: 3 + 1 = 4.
        EXPECT_EQ(PageLabelText(page->m_pLabRank1), "Place 3");
        EXPECT_EQ(PageLabelText(page->m_pLabRank2), "Place 4");
        EXPECT_EQ(PageLabelText(page->m_pPlayerName2_Label), "Ann");
        EXPECT_EQ(PageLabelText(page->m_pPlayerName_Label), c.name);
        EXPECT_EQ(PageLabelText(page->m_pPlayerScore2_Label), "Score 12,345");
        EXPECT_EQ(PageLabelText(page->m_pPlayerScore_Label), "Score 12,000");
        EXPECT_EQ(PageLabelText(page->m_pLabLVPan2), "Lv.12");
        EXPECT_EQ(PageLabelText(page->m_pLabLVPan1), "Lv.7");
        // The built-in friend cannot be sent a message, so the pair of send and cancel gives way
        // to the single cancel button.
        EXPECT_EQ(page->IsFriendNPC(), !c.send);
        EXPECT_EQ(PageVisible(page->m_pbtnSend), c.send);
        EXPECT_EQ(PageVisible(page->m_pbtnCancel), c.send);
        EXPECT_EQ(PageVisible(page->m_pCancel2_Button), !c.send);
        // The rank-up picture gave way to the lit one and the stars.
        EXPECT_FALSE(PageVisible(page->m_pPicRankUp));
        EXPECT_TRUE(PageVisible(page->m_pRankActive_Picture));
        EXPECT_TRUE(PageVisible(page->m_pStar_Panel));
    }
}

// A picture download's answer that names no player, while the page is
// open, is ignored: nothing is looked up and the page stays.
TEST_P(RankChangePage, PictureAnswerNamingNoPlayerIsIgnored)
{
    RankChangeUIImp* page = OpenRankChange("f1");
    ASSERT_NE(page, nullptr);
    EXPECT_NO_THROW(RankChangeUIImp::UserImageMgrCallback(nullptr, 0));
    // With false as its second argument GetPanel only looks the page up; it gives null for a
    // closed page, as the next test relies on.
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, false), page);
}

// SetUp adds no friend "gone", so opening still works and it is RefreshUI that closes the page.
// The page pointer is not used after that call; the check goes through the panel centre.
TEST_P(RankChangePage, AFriendGoneFromTheListClosesThePage)
{
    Record("gone", true, false);
    auto* page = Open<RankChangeUIImp>(Lumora::PT_RANK_CHANGE);
    ASSERT_NE(page, nullptr);
    page->Reset();
    page->RefreshUI();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, false), nullptr);
}

TEST_P(RankChangePage, SendingTellsTheFriendOnceAndRepliesPickTheText)
{
    // Result 0 counts as sent and leaves the button disabled, so the friend is told once. Another
    // result, here 5, enables it again for a new try.
    const struct
    {
        uint32_t result;
        int text;
        bool sendEnabled;
    } cases[] = {
        {0, RankChangeUIImp::TEXT_SENT, false},
        {5, RankChangeUIImp::TEXT_SEND_FAILED, true},
    };
    std::string title;
    std::string message;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // The script keeps a reference to an element of cases, not to a copy, so each turn's reply
        // carries that turn's result.
        server.SetScript(RankChangeUIImp::CMD_P2P_SHARE,
                         [&c](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             reply.body->stP2PShareRes.value = c.result;
                         });
        RankChangeUIImp* page = OpenRankChange("f1");
        ASSERT_NE(page, nullptr);
        // The server keeps the requests of earlier turns, so each turn compares with the count
        // taken just before its tap.
        const size_t before = ShareRequests().size();
        Tap(page->m_pbtnSend);
        // The question comes first; nothing is sent until it is confirmed.
        ASSERT_NE(BoxProbe::Only(), nullptr);
        EXPECT_EQ(ShareRequests().size(), before);
        // It shows the rank-up message (text 223) the friend will get.
        Lumora::GameData::self->GetCurrentShowScoreMessage(title, message, 1);
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(BoxProbe::LabelText(BoxProbe::Only()->m_pEnContent10_Label), message);
        ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
        // Both conditions are needed: the pending number is also 0 before anything is sent, and
        // the box shows that the reply has been handled.
        ASSERT_TRUE(Pump([&] { return page->GetPendingSend() == 0 && !BoxProbe::Open().empty(); }));

        const std::vector<FakeGameServer::Request> sent = ShareRequests();
        ASSERT_EQ(sent.size(), before + 1);
        const CSProto::P2PShareReq& request = sent.back().body->stP2PShareReq;
        // The friend's id first, the friend's name second.
        EXPECT_STREQ(request.szText1, "f1");
        EXPECT_STREQ(request.szPlayerID, "Bob");
        EXPECT_EQ(request.dwValue, 0u);
        Lumora::GameData::self->GetCurrentShowScoreMessage(title, message, 1);
        EXPECT_EQ(std::string(request.szText2), message);

        Lumora::MessageBoxUI* box = BoxProbe::Only();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(BoxProbe::Text(box), Lumora::GetTranslation(c.text));
        EXPECT_EQ(BoxProbe::Buttons(box), 1);
        EXPECT_EQ(page->m_pbtnSend->m_bEnable, c.sendEnabled);
        BoxProbe::CloseAll();
        Lumora::PanelCenter::self->DelPanel(Lumora::PT_RANK_CHANGE);
        NPGUIDesktop::sInstance->ProcGUIMsg();
    }
}

// The reply is held back for 300 ms so that the page can be closed while its request is still
// waiting.
TEST_P(RankChangePage, AReplyAfterThePageClosedShowsNoBox)
{
    server.SetReplyDelay(std::chrono::milliseconds(300));
    RankChangeUIImp* page = OpenRankChange("f1");
    ASSERT_NE(page, nullptr);
    Tap(page->m_pbtnSend);
    ASSERT_TRUE(BoxProbe::Press(Lumora::MessageBoxUI::RESULT_CONFIRM));
    // Makes sure a request really is waiting when the page closes; without one the test would pass
    // for the wrong reason.
    ASSERT_NE(page->GetPendingSend(), 0u);
    Tap(page->m_pbtnCancel);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, false), nullptr);
    // Shows that the share did reach the server, so the missing box is due to the closed page. The
    // 700 ms that follow leave 400 ms beyond the delayed reply.
    ASSERT_TRUE(server.WaitForRequest(RankChangeUIImp::CMD_P2P_SHARE, nullptr));
    PumpFor(700);
    EXPECT_TRUE(BoxProbe::Open().empty());
}

// The page asks for both faces it shows: the player's and the friend's.
TEST_P(RankChangePage, AsksForThePlayersAndTheFriendsPictures)
{
    // The picture manager, gone with the test however it ends (the page
    // first).
    struct Pictures
    {
        Pictures() : cache(LinuxPaths::Join(LinuxPaths::UserDir(), "Library/Caches/UserImage"))
        {
            // Starts from an empty cache folder, so that no picture kept from an earlier run can
            // stand in for a download and lower the task count.
            std::filesystem::remove_all(cache);
            UserImageMgr::Create();
            UserImageMgr::self->Init("");
        }
        // Runs on an early return from a failed ASSERT as well. The page is removed while the
        // picture manager still exists, and the folder is deleted only after the manager is gone.
        ~Pictures()
        {
            Lumora::PanelCenter::self->DelPanel(Lumora::PT_RANK_CHANGE);
            NPGUIDesktop::sInstance->ProcGUIMsg();
            UserImageMgr::Destroy();
            std::filesystem::remove_all(cache);
        }
        std::string cache;
    } pictures;
    // Both picture addresses must be set before the page opens, as it asks for the pictures while
    // opening.
    Lumora::PlayerData::self->SetPlayerIconUrl("http://127.0.0.1:9/me");
    FriendListData::self->GetFriendInfo("f1")->base.iconUrl = "http://127.0.0.1:9/f1";
    ASSERT_NE(OpenRankChange("f1"), nullptr);
    EXPECT_EQ(UserImageMgr::self->GetTaskCount(), 2u) << "one picture each";
}

TEST_P(RankChangePage, ShowScoreMessageFollowsTheRecord)
{
    // Overtaking a friend takes precedence: with both flags set the text is the overtaken one, and
    // the improved text appears only without it.
    const struct
    {
        bool overtaken;
        bool improved;
        int text; // 0: the title's text
    } cases[] = {
        {true, true, PairlinkUIShowScoreImp::TEXT_OVERTAKEN},
        {true, false, PairlinkUIShowScoreImp::TEXT_OVERTAKEN},
        {false, true, PairlinkUIShowScoreImp::TEXT_IMPROVED},
        {false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.overtaken << c.improved);
        Record("f1", c.overtaken, c.improved);
        std::string title;
        std::string text;
        // Composes from the stored result alone, so no page needs to be open.
        PairlinkUIShowScoreImp::ComposeMessage("Bob", title, text);
        EXPECT_EQ(title, Lumora::FormatText(Lumora::GetTranslation(PairlinkUIShowScoreImp::TEXT_TITLE), {"Bob"}, 255));
        // Guards against a title that ignores its argument, which the comparison above would
        // accept because both sides would be equally unfilled.
        EXPECT_NE(title.find("Bob"), std::string::npos);
        if (c.text == 0) {
            EXPECT_EQ(text, title);
        } else {
            // The language's texts take other arguments than these (the
            // share messages use them too): they are shown as they stand.
            EXPECT_EQ(text, Lumora::GetTranslation(c.text));
        }
    }
}

// The rank change page is opened first and the show score page laid over it, so that closing the
// upper one can be seen to remove both.
TEST_P(RankChangePage, ShowScoreOKWithoutARowDoesNothingAndCloseEndsBothPages)
{
    ASSERT_NE(OpenRankChange("f1"), nullptr);
    auto* page = Open<PairlinkUIShowScoreImp>(Lumora::PT_SHOW_SCORE);
    ASSERT_NE(page, nullptr);
    page->SetComponent(nullptr);
    page->RefreshUI();
    page->BringToFront();
    // Nothing fills the friend list.
    ASSERT_NE(page->m_pFriendList_BoxCol, nullptr);
    EXPECT_EQ(page->m_pFriendList_BoxCol->GetItemCount(), 0u);
    Tap(page->m_pOK_Button);
    EXPECT_TRUE(BoxProbe::Open().empty());
    Tap(page->m_pClose_Button);
    NPGUIDesktop::sInstance->ProcGUIMsg();
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_SHOW_SCORE, false), nullptr);
    EXPECT_EQ(Lumora::PanelCenter::self->GetPanel(Lumora::PT_RANK_CHANGE, false), nullptr);
}

// Runs each test above twice, with false and with true. No test here reads the value itself; it is
// there for the base fixture.
INSTANTIATE_TEST_SUITE_P(XmlAndBinary, RankChangePage, ::testing::Bool());

} // namespace
