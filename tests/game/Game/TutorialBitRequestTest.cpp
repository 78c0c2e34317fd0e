/*
 * Checks which toggle-bit requests the tutorial manager sends when its steps change, as the fake
 * game server receives them. The fixture logs in, creates the stores and loads a record with every
 * setting clear. Each test then drives the manager, pumps the network until the expected number of
 * requests has arrived, and compares their setting and value pairs in order.
 */
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "PlayerData.h"
#include "StoreServerFixture.h"
#include "TutorialManager.h"

#include <utility>
#include <vector>

using Lumora::TutorialManager;

namespace {

constexpr uint16_t SET_TOGGLE_BIT = 134;

class TutorialBitRequestTest : public StoreServerFixture
{
protected:
    void SetUp() override
    {
        StoreServerFixture::SetUp();
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::ItemData::Create();
        TutorialManager::Create();
        Lumora::PlayerData::self->SetToggleSetting(Lumora::TOGGLE_SETTING, true); // every setting clear
        // Until this runs the steps all read as done, and the bomb reminder would never start
        // counting.
        TutorialManager::self->SetTutorialBits();
    }
    void TearDown() override
    {
        // Reverse order of creation; the login and GUI of the base fixture go last.
        TutorialManager::Destroy();
        Lumora::ItemData::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
        StoreServerFixture::TearDown();
    }

    std::vector<std::pair<int, int>> SentBits() const
    {
        std::vector<std::pair<int, int>> bits;
        for (const auto& request : RequestsOf(SET_TOGGLE_BIT))
            bits.emplace_back(request.body->stSetToggleBitReq.bBit, request.body->stSetToggleBitReq.bValue);
        return bits;
    }
};

TEST_F(TutorialBitRequestTest, BombReminderCountsThroughTheServerBits)
{
    // Settings 18 (high) and 19 (low) form a two-bit counter: 0 to 1 sends {19, 1}, 1 to 2 sends
    // {19, 0} and {18, 1}, 2 to 3 sends {19, 1}.
    for (int call = 0; call < 3; ++call)
        EXPECT_FALSE(TutorialManager::self->NeedRemindBomb()) << call;
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(SET_TOGGLE_BIT) == 4; }));
    const std::vector<std::pair<int, int>> expected = {{19, 1}, {19, 0}, {18, 1}, {19, 1}};
    EXPECT_EQ(SentBits(), expected);
    EXPECT_TRUE(TutorialManager::self->NeedRemindBomb());
}

TEST_F(TutorialBitRequestTest, InvertedSettingsAreSentInverted)
{
    TutorialManager::self->SetBitToServer(1, TutorialManager::TSB_Count, true);
    TutorialManager::self->SetBitToServer(16, TutorialManager::TSB_EndlessToggle, true);
    TutorialManager::self->SetBitToServer(40, 0, true); // no such setting: nothing sent
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(SET_TOGGLE_BIT) == 2; }));
    // Keeps pumping so that an unwanted third request would still show up.
    PumpFor(50);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {16, 1}};
    EXPECT_EQ(SentBits(), expected);
    EXPECT_TRUE(TutorialManager::self->GetTutorialSingleBit(TutorialManager::TSB_EndlessToggle));
}

// The toggle word has settings 0 to 31: both ends are sent, and a setting
// past either end sends nothing.
TEST_F(TutorialBitRequestTest, SettingsOfTheWholeWordAreSentAndNoneBeyond)
{
    for (int setting : {-1, 0, 31, 32})
        TutorialManager::self->SetBitToServer(setting, TutorialManager::TSB_Count, true);
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(SET_TOGGLE_BIT) == 2; }));
    PumpFor(50);
    // Setting 0 is among the inverted ones (0 to 2), so true goes out as 0; 31 goes out unchanged.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {31, 1}};
    EXPECT_EQ(SentBits(), expected);
}

} // namespace
