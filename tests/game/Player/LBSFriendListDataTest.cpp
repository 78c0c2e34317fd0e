/*
 * Tests the list of nearby players, built from a location reply handed straight to SetData, and
 * the lookup of strangers, which goes through the scripted server. For the list, the reply's score
 * rows point at its players by index, and the player's own row is filled from his local records.
 * Strangers wait in a limited queue until Update sends them, and the callback then reports the ids
 * that were answered. The fixture sets the player's id, name and score before it creates the list.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataServerFixture.h"
#include "FriendListData.h"
#include "GameData.h"
#include "LBSFriendListData.h"
#include "PlayerData.h"

using Lumora::LBSFriendListData;

namespace {

// A location reply: players by id and gender, then quick scores as
// (player index, score, last score).
struct ScoreRow
{
    // The place in the reply's player array, not an id; a value past its end makes a row that
    // cannot be matched.
    uint8_t player;
    uint32_t score;
    uint32_t last;
};
std::unique_ptr<CSProto::GetPlayerListByLocationRes> Nearby(const std::vector<std::pair<std::string, uint8_t>>& players,
                                                            const std::vector<ScoreRow>& quick)
{
    // make_unique zeroes the reply, so the copied strings stay terminated and the scores of the
    // second mode stay empty.
    auto reply = std::make_unique<CSProto::GetPlayerListByLocationRes>();
    reply->bPlayerCount = uint8_t(players.size());
    for (size_t i = 0; i < players.size(); ++i) {
        std::strcpy(reply->astPlayer[i].szPlayerID, players[i].first.c_str());
        std::strcpy(reply->astPlayer[i].szName, (players[i].first + " name").c_str());
        reply->astPlayer[i].bGender = players[i].second;
    }
    reply->bScoreCount1 = uint8_t(quick.size());
    for (size_t i = 0; i < quick.size(); ++i) {
        reply->astScore1[i].bValue1 = quick[i].player;
        reply->astScore1[i].dwScore = quick[i].score;
        reply->astScore1[i].dwValue3 = quick[i].last;
    }
    return reply;
}

// Row ids of a mode's list, "ME" for the own row.
std::vector<std::string> Ids(int mode)
{
    std::vector<std::string> ids;
    for (int i = 0; i < LBSFriendListData::self->GetCountByMode(mode); ++i) {
        const LBSFriendListData::LBSScoreData* row = LBSFriendListData::self->GetDataByIndex(i, mode);
        // The own row has no player record, and its null pointer is what tells it apart.
        ids.push_back(row->player != nullptr ? row->player->id : "ME");
    }
    return ids;
}

class NearbyPlayers : public DataServerFixture
{
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        Lumora::PlayerData::Create();
        Lumora::PlayerData::self->SetPlayerID("ME");
        Lumora::PlayerData::self->SetPlayerName("Me");
        Lumora::PlayerData::self->SetScoreQuickMode(50);
        Lumora::GameData::Create();
        Lumora::FriendListData::Create();
        LBSFriendListData::Create();
    }
    void TearDown() override
    {
        // Torn down in the reverse of the order of creation, so the list goes before the data it
        // was created after.
        LBSFriendListData::Destroy();
        Lumora::FriendListData::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        DataServerFixture::TearDown();
    }
    static LBSFriendListData& List() { return *LBSFriendListData::self; }
};

} // namespace

TEST_F(NearbyPlayers, ScoresRankedWithTheOwnRowFromThePlayersRecords)
{
    // The player's own entry carries 999 but the list shows his own 50.
    auto reply = Nearby({{"A", 1}, {"ME", 0}, {"B", 1}, {"C", 0}, {"D", 1}},
                        {{0, 50, 0}, {1, 999, 0}, {2, 0, 5}, {3, 80, 0}, {4, 0, 9}, {9, 1, 1}});
    List().SetData(reply.get(), LBSFriendListData::GENDER_ALL);
    EXPECT_EQ(Ids(1), (std::vector<std::string>{"C", "ME", "A", "D", "B"}))
        << "score, then last score, the own row before its equals; the bad index is skipped";
    EXPECT_EQ(List().GetSelfIndexByMode(1), 1);
    EXPECT_EQ(List().GetDataByIndex(1, 1)->score, 50u);
    EXPECT_EQ(Ids(2), (std::vector<std::string>{"ME"})) << "the own row joins a list that lacks it";
    EXPECT_EQ(List().GetSelfIndexByMode(2), 0);
    EXPECT_EQ(List().GetPlayerNameByID("C", "?"), "C name");
    // The reply calls this player "ME name", but the local record's name wins.
    EXPECT_EQ(List().GetPlayerNameByID("ME", "?"), "Me");
    EXPECT_EQ(List().GetPlayerNameByID("nobody", "?"), "?");
    EXPECT_EQ(List().GetDataByID("D", 1)->lastScore, 9u);
    // Five rows end at index 4, and an index past the end gives null, not a fault.
    EXPECT_EQ(List().GetDataByIndex(5, 1), nullptr);
    EXPECT_EQ(List().GetCountByMode(3), 0);
}

TEST_F(NearbyPlayers, AGenderFilterOfAnotherGenderLeavesTheOwnRowOut)
{
    auto reply = Nearby({{"A", 1}, {"ME", 0}}, {{0, 10, 0}, {1, 20, 0}});
    List().SetData(reply.get(), 1);
    // The own entry has gender 0 and the filter asks for 1, so neither his entry in the reply nor
    // the usual own row is shown.
    EXPECT_EQ(Ids(1), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Ids(2), (std::vector<std::string>{}));
    // Clears the filtered list, so the next result comes from the null reply alone.
    List().Init();
    List().SetData(nullptr, 0);
    EXPECT_EQ(Ids(1), (std::vector<std::string>{"ME"})) << "a failed location shows the player alone";
}

TEST_F(NearbyPlayers, StrangersAreAskedTenAtATimeAndOnlyASuccessIsKept)
{
    server.SetScript(LBSFriendListData::CMD_STRANGER,
                     [](const FakeGameServer::Request& request, FakeGameServer::Reply& reply) {
                         const CSProto::GetStrangerReq& asked = request.body->stGetStrangerReq;
                         CSProto::GetStrangerRes& out = reply.body->stGetStrangerRes;
                         out.wCount = asked.wCount;
                         for (int i = 0; i < asked.wCount; ++i) {
                             std::strcpy(out.astPlayer[i].szPlayerID, asked.aszPlayerID[i]);
                             std::strcpy(out.astPlayer[i].szName, "stranger");
                         }
                     });
    server.SetScript(LBSFriendListData::CMD_PLAYER_INFO,
                     [](const FakeGameServer::Request&, FakeGameServer::Reply& reply) {
                         // The reply claims one record but carries a failing result, so the client
                         // must check the result before it stores anything.
                         reply.body->stGetStrangerInfoRes.nResult = 2;
                         reply.body->stGetStrangerInfoRes.wCount = 1;
                     });
    std::vector<std::string> told;
    int object = 0;
    List().RegisterStrangerDataCallback(&object, [&told](void*, const std::vector<std::string>& ids) {
        told.insert(told.end(), ids.begin(), ids.end());
    });
    // The queue holds ten ids, so S10 pushes out S0 and S11 pushes out S1. Adding S11 again must
    // not queue it twice, or S2 would be lost as well.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(List().AddStrangerDataByID("S" + std::to_string(i)), nullptr);
    List().AddStrangerDataByID("S11");
    ASSERT_EQ(List().GetStrangerQueue().size(), 10u) << "the oldest queued ids make room";
    EXPECT_EQ(List().GetStrangerQueue().front(), "S2");
    // Player info is a separate lookup with its own command; S5 is also among the queued
    // strangers.
    EXPECT_EQ(List().AddPlayerInfoByID("S5"), nullptr);
    ASSERT_TRUE(Pump([&told] {
        LBSFriendListData::self->Update(0.016f);
        return told.size() == 10;
    }));
    ASSERT_NE(List().GetStrangerDataByID("S11"), nullptr);
    EXPECT_EQ(List().GetStrangerDataByID("S11")->name, "stranger");
    EXPECT_EQ(List().GetPlayerNameByID("S4", "?"), "stranger");
    // Gives the refused info reply time to arrive, as the wait above ends with the strangers.
    PumpFor(50);
    EXPECT_EQ(List().GetPlayerInfoByID("S5"), nullptr) << "a refused info list is not kept";
    EXPECT_EQ(RequestCount(LBSFriendListData::CMD_PLAYER_INFO), 1);
    List().Init();
    EXPECT_NE(List().GetStrangerDataByID("S11"), nullptr) << "strangers outlive a logout";
}
