/*
 * Exercises the followed group and its editor against a scripted game server. Both server scripts
 * read one shared GroupServer, so a test sets up the group there first, lets the client ask for
 * it, and pumps until the recorded page calls show that the reply was handled. Edits stay in the
 * client until the edit is finished, and only then does the net difference go out as a change
 * request. Getters and the captured requests show the outcome from both sides.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FocusListData.h"
#include "FriendListData.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"
#include "SocialListFixture.h"

using Lumora::FocusListData;
using Lumora::FriendListData;

namespace {

CSProto::CltFriendEntry FollowedEntry(const std::string& id, uint32_t score)
{
    // Zeroing the entry matters because strncpy stops one byte short of the field, so the last
    // byte stays the terminator even for an id that is too long.
    CSProto::CltFriendEntry entry{};
    std::strncpy(entry.szPlayerID, id.c_str(), sizeof(entry.szPlayerID) - 1);
    entry.bHasQuick = 1;
    entry.stQuick.dwScore = score;
    return entry;
}

// The server's side of the followed group: the followed-list form of 206
// answers the group, the ranking form a page of all friends; 225 changes
// the group.
struct GroupServer
{
    std::vector<std::string> followed;
    std::vector<std::string> friends;
    uint8_t state = FocusListData::FOLLOW_EXISTS;
    // Zero is the answer of a change that worked; the single-add test sets 8 to have one refused.
    int32_t changeResult = 0;
};

class FocusGroup : public SocialListFixture
{
protected:
    void SetUp() override
    {
        SocialListFixture::SetUp();
        FocusListData::self->SetFocusDataMaxNum(10);
        FocusListData::self->SetFocusDataMinNum(5);
        group = std::make_shared<GroupServer>();
        // The scripts capture this local copy of the pointer, not the fixture, so the group lives
        // as long as a script holds it, while tests keep changing it through the member.
        std::shared_ptr<GroupServer> state = group;
        server.SetScript(FriendListData::CMD_RANK_LIST,
                         [state](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                             const CSProto::GetRankListReq& asked = request.body->stGetRankListReq;
                             CSProto::GetRankListRes& out = reply.body->stGetRankListRes;
                             const bool focus = asked.bValue1 == FriendListData::KIND_FOCUS;
                             const std::vector<std::string>& ids = focus ? state->followed : state->friends;
                             // The followed form asks with the list number raised by 3 and is
                             // answered with the plain one: 3 comes back as 0.
                             out.bValue1 = focus ? uint8_t(asked.bValue2 - 3) : asked.bValue2;
                             out.bValue3 = asked.bPage;
                             out.bValue4 = asked.bPage;
                             // The total counts all friends in both forms, so Follow(10) reports
                             // 15 even when ten followed rows are sent.
                             out.wTotalCount = uint16_t(state->friends.size());
                             out.bCount = uint8_t(ids.size());
                             // Scores fall from 100 by one for each row, so the order of the ids
                             // is already the ranking order.
                             for (size_t i = 0; i < ids.size(); ++i)
                                 out.astFriend[i] = FollowedEntry(ids[i], uint32_t(100 - i));
                             out.bValue8 = uint8_t(state->followed.size());
                             out.bValue9 = state->state;
                         });
        server.SetScript(FocusListData::CMD_SET_FOCUS,
                         [state](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                             reply.body->stSetFocusGroupMemberRes.value = uint32_t(state->changeResult);
                         });
    }
    static FocusListData& Focus() { return *FocusListData::self; }
    void Follow(int count)
    {
        group->followed.clear();
        group->friends.clear();
        for (int i = 0; i < count; ++i)
            group->followed.push_back("F" + std::to_string(i));
        // The friends are the followed ones plus N0 to N4, which leaves five who can still be
        // added: Follow(10) makes 15 friends.
        group->friends = group->followed;
        for (int i = 0; i < 5; ++i)
            group->friends.push_back("N" + std::to_string(i));
    }
    // Opens the editor and waits for its first page of friends.
    bool OpenEditor()
    {
        Focus().EnterFocusEdit(1);
        // The count covers the whole test, so this waits only if no RefreshFocusEdit was recorded
        // before.
        return Pump([this] { return pages.Count("RefreshFocusEdit") > 0; });
    }

    std::shared_ptr<GroupServer> group;
    RecordingSocialPages pages;
};

} // namespace

TEST_F(FocusGroup, TheMaximumRefusesAndReAddingAFollowedFriendSendsNothingForHim)
{
    // Ten followed friends fill the maximum set in SetUp, so the editor opens with no room left.
    Follow(10);
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(Focus().GetSelectedNum(), 10);
    ASSERT_GE(Focus().GetEditListNum(), 15);
    EXPECT_EQ(Focus().GetEditDataByIndex(0), "F0") << "the followed first";
    EXPECT_EQ(Focus().GetEditDataByIndex(10).substr(0, 1), "N");
    EXPECT_EQ(Focus().GetEditDataByIndex(99), "");

    EXPECT_FALSE(Focus().AddEditFocusDataToList("N0")) << "an eleventh is refused";
    // Two removals bring the selection from 10 to 8. F3 returns as kept, not as a new addition,
    // which makes 9, and N0 fills the tenth place, so N1 is refused again.
    Focus().DelEditFocusDataFromList("F3");
    Focus().DelEditFocusDataFromList("F4");
    EXPECT_FALSE(Focus().IsInEditFocusList("F3"));
    EXPECT_TRUE(Focus().AddEditFocusDataToList("F3"));
    EXPECT_EQ(Focus().GetEditSet().at("F3"), FocusListData::EDIT_KEPT);
    EXPECT_TRUE(Focus().AddEditFocusDataToList("N0"));
    EXPECT_FALSE(Focus().AddEditFocusDataToList("N1"));
    EXPECT_EQ(Focus().FinishEditFocusList(), 1);
    FakeGameServer::Request request;
    ASSERT_TRUE(server.WaitForRequest(FocusListData::CMD_SET_FOCUS, &request));
    const CSProto::SetFocusGroupMemberReq& change = request.body->stSetFocusGroupMemberReq;
    // F3 left and came back, so he is in neither list; the change holds just N0 added and F4
    // removed.
    ASSERT_EQ(change.bAddCount, 1);
    ASSERT_EQ(change.bDelCount, 1);
    EXPECT_STREQ(change.aszAddID[0], "N0");
    EXPECT_STREQ(change.aszDelID[0], "F4");
    ASSERT_TRUE(Pump([this] { return pages.Count("GotoFocusRank") == 1; })) << "the list reloads, the editor leaves";
    EXPECT_EQ(Focus().GetEditListNum(), 0);
}

TEST_F(FocusGroup, AnUnchangedEditSendsNothing)
{
    Follow(6);
    ASSERT_TRUE(OpenEditor());
    // Each pair of calls cancels itself, once for a followed friend and once for a new one, so no
    // difference remains to be sent.
    Focus().DelEditFocusDataFromList("F1");
    Focus().AddEditFocusDataToList("F1");
    Focus().AddEditFocusDataToList("N2");
    Focus().DelEditFocusDataFromList("N2");
    EXPECT_EQ(Focus().FinishEditFocusList(), 0);
    // A request sent by mistake needs time to reach the server before its absence means anything.
    PumpFor(50);
    EXPECT_EQ(RequestCount(FocusListData::CMD_SET_FOCUS), 0);
    EXPECT_EQ(Focus().GetSelectedNum(), 6);
}

TEST_F(FocusGroup, EnteringTheViewChoosesTheRankingOrTheEditor)
{
    struct Case
    {
        const char* name;
        int followed;
        uint8_t state;
        const char* opens;
    };
    // The first case sits exactly on the minimum of 5, which still opens the ranking.
    const Case cases[] = {
        {"a group of at least the minimum", 5, FocusListData::FOLLOW_EXISTS, "EnterFocusMode"},
        {"fewer than the minimum", 3, FocusListData::FOLLOW_EXISTS, "EnterFocusEdit"},
        {"a dissolved group", 0, FocusListData::FOLLOW_DISMISSED, "EnterFocusEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case must start without a loaded list, or EnterFocus would answer at once with 0
        // and send no request. The limits are set again after the reset.
        Focus().Reset();
        Focus().SetFocusDataMaxNum(10);
        Focus().SetFocusDataMinNum(5);
        Follow(c.followed);
        group->state = c.state;
        pages.calls.clear();
        EXPECT_EQ(Focus().EnterFocus(1), 1) << "the list is asked first";
        FakeGameServer::Request request;
        ASSERT_TRUE(server.WaitForRequest(FriendListData::CMD_RANK_LIST, &request));
        EXPECT_EQ(request.body->stGetRankListReq.bValue1, FriendListData::KIND_FOCUS);
        EXPECT_EQ(request.body->stGetRankListReq.bValue2, 3);
        EXPECT_EQ(request.body->stGetRankListReq.bPageSize, FocusListData::FOCUS_PAGE_SIZE);
        EXPECT_EQ(request.body->stGetRankListReq.bPage, 1);
        ASSERT_TRUE(Pump([this, &c] { return pages.Count(c.opens) == 1; }));
        EXPECT_EQ(Focus().IsFocusListExist(), c.state == FocusListData::FOLLOW_EXISTS);
        EXPECT_EQ(pages.Count("ShowFocusGroupDismissTip"), c.state == FocusListData::FOLLOW_DISMISSED ? 1 : 0);
        EXPECT_EQ(Focus().EnterFocus(1), 0) << "the loaded list answers at once";
        // The second entry opens the same page again without waiting for a reply, so the count
        // goes from 1 to 2.
        EXPECT_EQ(pages.Count(c.opens), 2);
        PumpFor(50);
        // Requests left over from this case, such as the editor's page of friends, are taken off
        // the queue; otherwise the next case would examine one of them as its own.
        while (server.WaitForRequest(FriendListData::CMD_RANK_LIST, nullptr, 0)) {}
    }
}

TEST_F(FocusGroup, FollowedIdsAreInRankingOrderWithTheOwnRowBeforeItsEquals)
{
    // A and C both have score 0, so their last scores decide: C with 60 goes before A with 40,
    // although A was added first and has the lower id. ME and B tie at 90.
    FriendListData::FriendInfo* a = FriendListData::self->AddFriendIntoList("A");
    a->quick.score = 0;
    a->quick.lastScore = 40;
    FriendListData::FriendInfo* b = FriendListData::self->AddFriendIntoList("B");
    b->quick.score = 90;
    FriendListData::FriendInfo* c = FriendListData::self->AddFriendIntoList("C");
    c->quick.score = 0;
    c->quick.lastScore = 60;
    Lumora::PlayerData::self->SetScoreQuickMode(90);
    FriendListData::self->SyncSelfData(true);
    for (const char* id : {"A", "B", "C", "ME"})
        Focus().AddQuick(id);
    EXPECT_EQ(Focus().GetFocusIds(1), (std::vector<std::string>{"ME", "B", "C", "A"}));
    Focus().DelQuick("B");
    EXPECT_EQ(Focus().GetFocusIds(1), (std::vector<std::string>{"ME", "C", "A"}));
}

TEST_F(FocusGroup, ASingleAddTellsTheInformationPage)
{
    EXPECT_EQ(Focus().ReqAddFocusData("X"), 1);
    // Y is refused only while X is unanswered; the same call is accepted below once the reply has
    // been handled.
    EXPECT_EQ(Focus().ReqAddFocusData("Y"), 0) << "one change at a time";
    ASSERT_TRUE(Pump([this] { return pages.Count("SetAddFocusGroupRes 1") == 1; }));
    // Changed only after the first reply arrived, so X cannot be answered with the failure.
    group->changeResult = 8;
    EXPECT_EQ(Focus().ReqAddFocusData("Y"), 1);
    ASSERT_TRUE(Pump([this] { return pages.Count("SetAddFocusGroupRes 0") == 1; }));
}

TEST_F(FocusGroup, LogoutLeavesNothingOfThePlayersGroup)
{
    Follow(6);
    ASSERT_TRUE(OpenEditor());
    // Makes sure there is a group to lose, since the checks after the logout would pass on an
    // empty one too.
    ASSERT_FALSE(Focus().GetFocusIds(1).empty());
    Lumora::PlayerData::self->Logout();
    EXPECT_TRUE(Focus().GetFocusIds(1).empty());
    EXPECT_FALSE(Focus().IsFocusListExist());
    EXPECT_EQ(Focus().GetEditListNum(), 0);
    EXPECT_EQ(Focus().GetFollowedCount(), 0);
    // The next player's group is asked for again.
    Follow(2);
    group->state = FocusListData::FOLLOW_DISMISSED;
    pages.calls.clear();
    // A return of 1 means that the list is requested, so the logout also dropped the mark that it
    // was loaded.
    EXPECT_EQ(Focus().EnterFocus(1), 1);
    ASSERT_TRUE(Pump([this] { return pages.Count("EnterFocusEdit") == 1; }));
}
