/*
 * Tests the achievement manager: thresholds, unlock bits, the holder of each achievement in the
 * quick mode (1) and the endless mode (2), and what survives a reset. The player's records first
 * create the list of a mode with the player as holder, and friends or new results can then take
 * single places over. Identity and picture come from PlayerData, so it exists for as long as the
 * manager does.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AchieveManager.h"
#include "PlayerData.h"
#include "RecordingSocialPages.h"

using Lumora::AchieveManager;
using Lumora::AchieveTopData;

namespace {

class Achievements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        Lumora::PlayerData::self->SetPlayerID("ME");
        Lumora::PlayerData::self->SetPlayerName("Me");
        AchieveManager::Create();
    }
    void TearDown() override
    {
        AchieveManager::Destroy();
        Lumora::PlayerData::Destroy();
    }
    static AchieveManager& Manager() { return *AchieveManager::self; }

    // Builds a candidate as a friend's data would give it. The level 9 is a mark that shows later
    // whether the snapshot was copied along with the value.
    static AchieveTopData Friend(const std::string& id, int value)
    {
        AchieveTopData holder;
        CSProto::CltCommFriend common{};
        common.wLevel = 9;
        holder.SetAchieveTopData(false, common, CSProto::QuickPlayInfo{}, CSProto::EndlessInfo{}, nullptr, id, value,
                                 id + " name", "icon");
        return holder;
    }
};

} // namespace

TEST_F(Achievements, ThresholdsOfScoreAchievementsCountInTenThousands)
{
    // The first number, 7, is no threshold; the four after it are the levels. For achievements 0
    // and 3 they are divided by 10000, so 50000 becomes 5 and 1000000 becomes 100, while
    // achievement 1 keeps them as they are.
    const CSProto::AchieveConfig config{7, 50000, 120000, 300000, 1000000};
    for (int index : {0, 1, 3})
        Manager().InitAchieveConfig(index, &config);
    const std::vector<int> scaled{5, 12, 30, 100};
    const std::vector<int> plain{50000, 120000, 300000, 1000000};
    for (int level = 0; level < AchieveManager::ACHIEVE_LEVELS; ++level) {
        EXPECT_EQ(Manager().GetAchieveConfigData(3, level), scaled[size_t(level)]);
        EXPECT_EQ(Manager().GetAchieveConfigData(0, level), scaled[size_t(level)]);
        EXPECT_EQ(Manager().GetAchieveConfigData(1, level), plain[size_t(level)]) << "the first value is not used";
    }
    // Out of range in every direction answers 0 and changes nothing.
    Manager().InitAchieveConfig(6, &config);
    Manager().InitAchieveConfig(-1, &config);
    // Without a config achievement 2 keeps its zeros, which the reads below confirm.
    Manager().InitAchieveConfig(2, nullptr);
    EXPECT_EQ(Manager().GetAchieveConfigData(6, 0), 0);
    EXPECT_EQ(Manager().GetAchieveConfigData(2, 4), 0);
    EXPECT_EQ(Manager().GetAchieveConfigData(2, 0), 0);
    // The level must be checked by itself. With four levels stored in a row for each achievement,
    // (1, -1) would otherwise land on the last level of achievement 0, which is 100 here.
    EXPECT_EQ(Manager().GetAchieveConfigData(1, -1), 0) << "not the level before it, of the achievement before";
    EXPECT_EQ(Manager().GetAchieveConfigData(-1, 3), 0);
}

TEST_F(Achievements, UnlockBitsListTheAchievementsInOrder)
{
    // Bit n stands for achievement n, so 0b100101 has bits 0, 2 and 5 set, and the list runs from
    // the lowest bit up.
    Manager().DealAchieveUnlock(0b100101);
    const std::vector<CSProto::AchieveID> expected{CSProto::AchieveID(0), CSProto::AchieveID(2), CSProto::AchieveID(5)};
    EXPECT_EQ(Manager().GetUnlockAchieveVec(), expected);
    EXPECT_TRUE(Manager().IsUnlocked(2));
    EXPECT_FALSE(Manager().IsUnlocked(1));
    Manager().DealAchieveUnlock(0);
    EXPECT_TRUE(Manager().GetUnlockAchieveVec().empty()) << "each game replaces the list";
}

TEST_F(Achievements, ThePlayerHoldsEveryAchievementWithTheRecordsValues)
{
    // The values all differ, so a field read into the wrong place shows up.
    CSProto::QuickPlayInfo quick{};
    quick.dwBestPlay = 11;
    quick.bBestStage = 4;
    quick.wBestCombo = 33;
    quick.dwBestScore = 440000;
    quick.wGoldMedal = 3;
    quick.wSilverMedal = 2;
    quick.wBronzeMedal = 1;
    quick.wBestRank = 250;
    CSProto::EndlessInfo endless{};
    endless.wMaxClear = 17;
    Lumora::PlayerData::self->SetPlayerIconUrl("http://127.0.0.1/me.png");
    Manager().DealQuickAchieveData(&quick);
    Manager().DealEndlessAchieveData(&endless);
    // The first four are the record's fields as they stand. The fifth adds up the medals: 3 gold,
    // 2 silver and 1 bronze make 6.
    const std::vector<int> values{11, 4, 33, 440000, 6, 2};
    for (int index = 0; index < AchieveManager::ACHIEVE_COUNT; ++index) {
        const AchieveTopData* holder = Manager().GetAchieveTopData(1, index);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->value, values[size_t(index)]) << index;
        EXPECT_EQ(holder->playerId, "ME");
        EXPECT_EQ(holder->name, "Me");
        EXPECT_EQ(holder->iconUrl, "http://127.0.0.1/me.png") << "the card shows the player's own picture";
    }
    ASSERT_NE(Manager().GetAchieveTopData(2, 1), nullptr);
    EXPECT_EQ(Manager().GetAchieveTopData(2, 1)->value, 17) << "max clear in the endless mode";
    // A value of 0 does not keep the player from being the holder, unlike a friend, whose 0 makes
    // no candidate at all.
    EXPECT_EQ(Manager().GetAchieveTopData(2, 0)->playerId, "ME") << "the player holds it with 0 too";
    // A mode without a list and an index past the last achievement both answer null, so callers
    // have to check the result.
    EXPECT_EQ(Manager().GetAchieveTopData(3, 0), nullptr);
    EXPECT_EQ(Manager().GetAchieveTopData(1, 6), nullptr);
}

TEST_F(Achievements, OnlyAStrictlyBetterCandidateTakesTheHolderOver)
{
    CSProto::QuickPlayInfo quick{};
    quick.dwBestPlay = 10;
    Manager().DealQuickAchieveData(&quick);
    // The value to beat moves from 10 to 12 to 13. A friend with 10 fails against 10 and wins with
    // 12; the player then fails with 12 and takes the place back with 13.
    Manager().SetAchieveTopDataByModeIndex(1, 0, Friend("F1", 10));
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->playerId, "ME") << "an equal value keeps the holder";
    Manager().SetAchieveTopDataByModeIndex(1, 0, Friend("F1", 12));
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->playerId, "F1");
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->common.wLevel, 9) << "the snapshot comes along";

    // This call enters a result of the player, so it needs a value and no candidate.
    Manager().CompareWithAchieveTopData(1, 0, 12);
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->playerId, "F1");
    Manager().CompareWithAchieveTopData(1, 0, 13);
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->playerId, "ME");
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0)->value, 13);
    Manager().CompareWithAchieveTopData(2, 0, 99); // no endless list yet: ignored
    // An unknown mode is ignored like one whose list does not exist yet; neither call may create a
    // list.
    Manager().SetAchieveTopDataByModeIndex(7, 0, Friend("F1", 99));
    EXPECT_EQ(Manager().GetAchieveTopData(2, 0), nullptr);
}

TEST_F(Achievements, AFriendWithoutAValueIsNoHolder)
{
    // With the value 0 the setter leaves the object in its default state, even though an id, a
    // name and a level were passed.
    const AchieveTopData none = Friend("F2", 0);
    EXPECT_EQ(none.playerId, "");
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.common.wLevel, 0) << "nothing else is copied";
}

TEST_F(Achievements, HolderByIdLooksAtTheQuickModeFirst)
{
    // Records of zeros are enough to create both lists. Without them the candidates below would be
    // ignored.
    const CSProto::QuickPlayInfo quick{};
    const CSProto::EndlessInfo endless{};
    Manager().DealQuickAchieveData(&quick);
    Manager().DealEndlessAchieveData(&endless);
    // The endless entry is set first and has the larger value, 50 against 7. Finding 7 shows that
    // neither the time of entry nor the value decides, but the mode searched first.
    Manager().SetAchieveTopDataByModeIndex(2, 3, Friend("F3", 50));
    Manager().SetAchieveTopDataByModeIndex(1, 5, Friend("F3", 7));
    const AchieveTopData* found = Manager().GetTopDataByID("F3");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 7);
    EXPECT_EQ(Manager().GetTopDataByID("nobody"), nullptr);
}

TEST_F(Achievements, LogoutKeepsOnlyTheCallbacks)
{
    int calls = 0;
    // The address serves as key and is also what the callback receives, so the entry must be
    // removed before the local variable goes.
    Manager().RegisterAchieveInfoCallback(&calls, [](void* key) { ++*static_cast<int*>(key); });
    const uint8_t bonus[6] = {1, 2, 3, 4, 5, 6};
    Manager().DealAchieveAddition(bonus);
    const CSProto::QuickPlayInfo quick{};
    Manager().DealQuickAchieveData(&quick);
    // Bonus and holder lists are cleared as if nobody had logged in, but screens registered for
    // news stay registered.
    Manager().Init();
    EXPECT_EQ(Manager().GetMyselfAchieveAdditionByInex(5), 0);
    EXPECT_EQ(Manager().GetAchieveTopData(1, 0), nullptr);
    // The test calls the entries itself, which proves that key and function both survived the
    // reset.
    for (auto& entry : Manager().GetAchieveInfoCallback())
        entry.second(entry.first);
    EXPECT_EQ(calls, 1);
    Manager().UnregisterAchieveInfoCallback(&calls);
    EXPECT_TRUE(Manager().GetAchieveInfoCallback().empty());
}

TEST_F(Achievements, TheBannerIsTheTutorialPages)
{
    // Has to exist before the two calls, since it is what records them.
    RecordingSocialPages pages;
    Manager().AchieveShow();
    Manager().AchieveStop();
    EXPECT_EQ(pages.calls, (std::vector<std::string>{"AchieveShow", "AchieveStop"}));
}

// A threshold as the texts write it: a score achievement's as the score,
// grouped as every score is; the others as the number itself.
TEST_F(Achievements, ThresholdTextsWriteScoresGrouped)
{
    const CSProto::AchieveConfig config{7, 50000, 120000, 300000, 1000000};
    // 0 and 3 are the score achievements; 1 and 4 stand for the plain ones.
    for (int index : {0, 1, 3, 4})
        Manager().InitAchieveConfig(index, &config);
    // Data and text differ for scores: 50000 is kept as 5, yet the text says "50,000", the full
    // score. Plain achievements hand over a number and leave the formatting to the text. A level
    // past the last keeps the kind of its achievement, so for a score it is the text "0".
    struct Case
    {
        int index, level;
        bool isText;
        const char* text;
        int number;
    } cases[] = {
        {0, 0, true, "50,000", 0},     {0, 3, true, "1,000,000", 0}, {3, 1, true, "120,000", 0},
        {1, 2, false, "", 300000},     {4, 0, false, "", 50000},     {3, 4, true, "0", 0}, // past the levels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.level));
        const Lumora::TextArg arg = Manager().GetAchieveConfigText(c.index, c.level);
        EXPECT_EQ(arg.isText, c.isText);
        if (c.isText)
            EXPECT_EQ(arg.text, c.text);
        else
            EXPECT_EQ(arg.number, c.number);
    }
}
