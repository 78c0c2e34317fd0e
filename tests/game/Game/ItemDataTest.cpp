/*
 * Checks the item catalogue against the records and player state it is fed: configuration, owned
 * counts, unlocks, and the items picked before a game. The fixture builds the stores as
 * singletons, ItemData last, and starts in the quick mode. Tests pick items by index and read them
 * back by slot, which is the position in the selection and not the item's index. Selections belong
 * to the current game mode, so switching it changes what the same query returns.
 */
#include "GameData.h"
#include "GameSave.h"
#include "ItemData.h"
#include "PlayerData.h"
#include "TutorialManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Lumora::ItemData;
using Lumora::ItemInfo;

namespace {

constexpr int QUICK = 1;
constexpr int ENDLESS = 2;

class ItemDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lumora::PlayerData::Create();
        Lumora::GameData::Create();
        Lumora::GameSave::Create();
        Lumora::TutorialManager::Create();
        ItemData::Create();
        Lumora::GameData::self->SetGameMode(QUICK);
    }
    void TearDown() override
    {
        ItemData::Destroy();
        Lumora::TutorialManager::Destroy();
        Lumora::GameSave::Destroy();
        Lumora::GameData::Destroy();
        Lumora::PlayerData::Destroy();
    }

    static ItemData& Items() { return *ItemData::self; }

    // Item i unlocks at levels[i] for 10 * (i + 1) coins with the effect text.
    static void Configure(const std::vector<int>& levels, const char* effect = "1")
    {
        CSProto::ItemConfigInfo config{};
        // A list shorter than the six items is allowed; wCount then keeps the zeroed rest of the
        // record from being applied.
        config.wCount = uint16_t(levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            config.astItem[i].wUnlockLevel = uint16_t(levels[i]);
            config.astItem[i].wGoldPrice = uint16_t(10 * (i + 1));
            std::strncpy(config.astItem[i].szEffectIndex, effect, sizeof(config.astItem[i].szEffectIndex) - 1);
        }
        Items().DealItemConfig(config);
    }
    static void Own(uint16_t item, uint16_t count)
    {
        CSProto::ItemInfoWire record{};
        record.shCount = 1;
        record.astItem[0] = {item, count};
        Items().DealItemRemaining(record);
    }
    static std::vector<uint32_t> Types(const std::vector<ItemInfo>& items)
    {
        std::vector<uint32_t> types;
        for (const ItemInfo& item : items)
            types.push_back(item.type);
        return types;
    }
};

TEST_F(ItemDataTest, QuickSelectionIsSavedAsBitsAndRestoredFromDigits)
{
    for (int index : {0, 2, 5})
        Items().SetSelectedItem(index);
    Items().SaveSelectedToLocalFile();
    // Bit i stands for item i: 1 + 4 + 32 = 37 for items 0, 2 and 5. The endless key still gives
    // the default -1, as saving touches just the current mode's key.
    EXPECT_EQ(Lumora::GameSave::self->GetInt(ItemData::QUICK_SAVE_KEY, -1), 37);
    EXPECT_EQ(Lumora::GameSave::self->GetInt(ItemData::ENDLESS_SAVE_KEY, -1), -1);

    ItemData::Destroy();
    ItemData::Create();
    // The restored form is a text, not the number: the character at position i is 1 where item i
    // was picked, so 101001 names 0, 2 and 5 again.
    Items().InitQuickLastSelect("101001");
    EXPECT_EQ(Types(Items().GetLastTimeSelectItems()), (std::vector<uint32_t>{0, 2, 5}));
    EXPECT_TRUE(Items().GetItemSelectEnterGame());
    Lumora::GameData::self->SetGameMode(ENDLESS);
    EXPECT_TRUE(Items().GetLastTimeSelectItems().empty()) << "each mode keeps its own selection";
    EXPECT_FALSE(Items().GetItemSelectEnterGame());
    Items().InitEndlessLastSelect("011");
    EXPECT_EQ(Types(Items().GetLastTimeSelectItems()), (std::vector<uint32_t>{1, 2}));
    Lumora::GameData::self->SetGameMode(QUICK);
    EXPECT_EQ(Types(Items().GetLastTimeSelectItems()), (std::vector<uint32_t>{0, 2, 5}));
}

TEST_F(ItemDataTest, OwnedItemsAllPendingArePaidWithCoins)
{
    Configure({1, 1, 1, 1, 1, 1});
    Own(3, 2);
    Items().SetSelectedItem(3);
    EXPECT_EQ(Items().GetSelectedItemPriceType(0), 2) << "an owned item is used";
    EXPECT_EQ(Items().GetSelectedItemDisplayNum(0), 2);
    // Both owned pieces are now pending. The number shown is owned minus pending, 2 - 2 = 0, so
    // the price type moves from 2 (owned) to 1 (coins), at 10 * (3 + 1) = 40 for item 3.
    Items().SetUseItemNum(3, 2);
    EXPECT_EQ(Items().GetItemByTypeIndex(3).GetDisplayNum(), 0);
    EXPECT_EQ(Items().GetSelectedItemPriceType(0), 1);
    EXPECT_EQ(Items().GetSelectedItemGoldPrice(0), 40);
    EXPECT_EQ(Items().GetSelectedItemID(0), 3);
}

TEST_F(ItemDataTest, SlotsOutsideTheSelectionOrModeAreNeutral)
{
    Configure({1, 1, 1, 1, 1, 1});
    Items().SetSelectedItem(1);
    // One item is picked, so slot 0 is the only filled one; -1 lies before it and 1 is the first
    // past the end.
    for (int slot : {-1, 1, 2}) {
        EXPECT_EQ(Items().GetSelectedItemID(slot), -1) << slot;
        EXPECT_EQ(Items().GetSelectedItemGoldPrice(slot), 0) << slot;
        EXPECT_EQ(Items().GetSelectedItemPriceType(slot), -1) << slot;
        EXPECT_EQ(Items().GetSelectedItemDisplayNum(slot), 0) << slot;
    }
    // In mode 0 a pick finds no list to join, and saving leaves the quick key unwritten even
    // though item 1 was picked in that mode.
    Lumora::GameData::self->SetGameMode(0);
    Items().SetSelectedItem(2);
    EXPECT_EQ(Items().GetSelectedItemID(0), -1);
    Items().SaveSelectedToLocalFile();
    EXPECT_EQ(Lumora::GameSave::self->GetInt(ItemData::QUICK_SAVE_KEY, -1), -1);
}

TEST_F(ItemDataTest, PicksOfNoItemTakeNoSlot)
{
    Configure({1, 1, 1, 1, 1, 1});
    // The bad indices, one below and one past the six items, come first: if either took a slot,
    // item 2 would not be in slot 0.
    for (int index : {-1, 6, 2}) {
        Items().SetSelectedItem(index);
        Items().SetCasualSelectedItem(index);
    }
    EXPECT_EQ(Items().GetSelectedItemID(0), 2);
    EXPECT_EQ(Items().GetSelectedItemID(1), -1);
    EXPECT_FALSE(Items().IsItemInUse(-1));
    EXPECT_TRUE(Items().GetItemValues(-1).empty());
}

TEST_F(ItemDataTest, DebugMoneyTypeBlocksCoinsInTheQuickModeOnly)
{
    Configure({1, 1, 1, 1, 1, 1});
    EXPECT_FALSE(Items().SetItemMoneyType(6, 1));
    EXPECT_FALSE(Items().SetItemMoneyType(0, 2));
    ASSERT_TRUE(Items().SetItemMoneyType(4, 1));
    Items().SetSelectedItem(4);
    // Nothing is owned, so coins would be the only way to pay; with them blocked no price type is
    // left.
    EXPECT_EQ(Items().GetSelectedItemPriceType(0), -1);
    Lumora::GameData::self->SetGameMode(ENDLESS);
    Items().SetSelectedItem(4);
    EXPECT_EQ(Items().GetSelectedItemPriceType(0), 1);
}

TEST_F(ItemDataTest, ConfigurationSetsEffectsModeTypesAndOrder)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> effects;
    };
    // Commas split the text into numbers, and an empty text gives a single 0 rather than an empty
    // list. Configuring again replaces the values: were they appended, the second case would see 7
    // first.
    const Case cases[] = {{"7", {7}}, {"3,14,15", {3, 14, 15}}, {"", {0}}};
    for (const Case& c : cases) {
        Configure({2, 3}, c.text);
        EXPECT_EQ(Items().GetItemByTypeIndex(0).effectValues, c.effects) << c.text;
        EXPECT_EQ(Items().GetItemByTypeIndex(1).effectValues, c.effects) << c.text;
    }
    EXPECT_EQ(Items().GetMinUnlockItemLevel(), 2);
    EXPECT_TRUE(Items().GetItemByTypeIndex(2).effectValues.empty()) << "missing entries keep their values";
    // Mode types and order hold for all six items although the record covered two, so they do not
    // come from it.
    const uint32_t modeTypes[] = {2, 0, 2, 2, 2, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Items().GetItemByTypeIndex(i).gameModeType, modeTypes[i]) << i;
        EXPECT_EQ(Items().GetItemByTypeIndex(i).orderValue, 10 * (i + 1)) << i;
    }
}

TEST_F(ItemDataTest, ConfigurationCountBeyondTheRecordIsBounded)
{
    CSProto::ItemConfigInfo config{};
    config.wCount = 60000;
    config.astItem[5].wGoldPrice = 99;
    Items().DealItemConfig(config);
    EXPECT_EQ(Items().GetItemByTypeIndex(5).goldPrice, 99);
    EXPECT_EQ(Items().GetItems().size(), 6u);
}

TEST_F(ItemDataTest, OwnedCountsFollowEveryRecord)
{
    CSProto::ItemInfoWire record{};
    record.shCount = 3;
    record.astItem[0] = {1, 4};
    record.astItem[1] = {1, 6};
    record.astItem[2] = {9, 5};
    Items().DealItemRemaining(record);
    EXPECT_EQ(Items().GetItemByTypeIndex(1).ownedCount, 6) << "a later entry of the same item wins";
    EXPECT_EQ(Items().GetItemByTypeIndex(0).ownedCount, 0);

    // A count of zero or less empties every item's owned count. Each round first deals the record
    // with 3 entries, so there is something to clear.
    for (int16_t count : {int16_t(0), int16_t(-3)}) {
        Items().DealItemRemaining(record);
        record.shCount = count;
        Items().DealItemRemaining(record);
        for (const ItemInfo& item : Items().GetItems())
            EXPECT_EQ(item.ownedCount, 0) << count;
        record.shCount = 3;
    }
    record.shCount = 500;
    Items().DealItemRemaining(record);
    EXPECT_EQ(Items().GetItemByTypeIndex(1).ownedCount, 6) << "a count past the record reads only the record";

    // The record's last entry is read; what lies after the record is not.
    struct
    {
        CSProto::ItemInfoWire record{};
        CSProto::ItemCountInfo after[2]{{4, 99}, {4, 99}};
    } trapped;
    // Entry 15 is the last of the record's 16. A count of 17 would reach after[0] and give item 4
    // a count of 99.
    trapped.record.astItem[15] = {2, 7};
    for (int16_t count : {int16_t(16), int16_t(17)}) {
        trapped.record.shCount = count;
        Items().DealItemRemaining(trapped.record);
        EXPECT_EQ(Items().GetItemByTypeIndex(2).ownedCount, 7) << count;
        EXPECT_EQ(Items().GetItemByTypeIndex(4).ownedCount, 0) << count;
    }
}

TEST_F(ItemDataTest, ItemUnlockingAtThePlayersLevelIsListedOnce)
{
    Configure({9, 9, 9, 5, 9, 9});
    Lumora::PlayerData::self->SetLevel(5);
    Lumora::PlayerData::self->SetToggleSetting(0, true);
    Lumora::TutorialManager::self->SetTutorialBits(); // every tutorial bit clear
    for (int round = 0; round < 3; ++round)
        Items().UpdateUnlockItems();
    ASSERT_EQ(Items().GetUnlockItems().size(), 1u);
    EXPECT_EQ(Items().GetUnlockItems()[0].itemId, 3);
    EXPECT_EQ(Items().GetUnlockItems()[0].gameModeType, 2u);

    std::vector<ItemInfo> atLevel;
    EXPECT_TRUE(Items().GetUnlockedItemsByLevel(5, atLevel));
    EXPECT_EQ(Types(atLevel), (std::vector<uint32_t>{3}));
    // The level is matched exactly: at 6 nothing is found, although item 3 unlocked at 5.
    EXPECT_FALSE(Items().GetUnlockedItemsByLevel(6, atLevel));
}

TEST_F(ItemDataTest, ShownUnlockTutorialListsNothing)
{
    Configure({1, 1, 1, 1, 1, 1});
    Lumora::PlayerData::self->SetLevel(5);
    Items().UpdateUnlockItems(); // the tutorial bits start as all done
    EXPECT_TRUE(Items().GetUnlockItems().empty());
}

TEST_F(ItemDataTest, LogoutRebuildsTheCatalogueButKeepsTheSelection)
{
    Configure({1, 1, 1, 1, 1, 1});
    Own(0, 3);
    Items().SetSelectedItem(0);
    Items().SetSameAsLastTime(true);
    // Logging out drops what the server sent, here the count of 3 and the price of 10, while the
    // player's own choices stay.
    Items().Logout();
    EXPECT_EQ(Items().GetItemByTypeIndex(0).ownedCount, 0);
    EXPECT_EQ(Items().GetItemByTypeIndex(0).goldPrice, 0);
    EXPECT_EQ(Types(Items().GetLastTimeSelectItems()), (std::vector<uint32_t>{0}));
    EXPECT_TRUE(Items().GetSameAsLastTime());
}

TEST_F(ItemDataTest, CasualListServesWhenNotEnteringTheGame)
{
    Items().SetSelectedItem(1);
    Items().SetCasualSelectedItem(4);
    // SetSelectedItem does not raise the enter-game flag, so the casual list is the one returned
    // until the flag is set.
    EXPECT_EQ(Types(Items().GetLastTimeWhateverSelectItems()), (std::vector<uint32_t>{4}));
    Items().SetItemSelectEnterGame(true);
    EXPECT_EQ(Types(Items().GetLastTimeWhateverSelectItems()), (std::vector<uint32_t>{1}));
    // Clearing reaches past the quick list: item 4, picked through the casual list alone, must not
    // be left marked as selected.
    Items().ClearSelectedItems();
    EXPECT_TRUE(Items().GetLastTimeSelectItems().empty());
    EXPECT_FALSE(Items().GetItemByTypeIndex(4).selected);
}

} // namespace
