#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "GameData.h"
#include "GameFixture.h"
#include "ItemData.h"
#include "ItemSelectUI.h"
#include "ItemSelectUIImp.h"
#include "LoginMessages.h"
#include "LumoraLoader.h"
#include "NPGUIWindow.h"
#include "PanelType.h"
#include "PlayerData.h"
#include "WrapperFixture.h"

namespace {

using GameTest::GameFixture;
using Lumora::LumoraLoader;

using ItemSelectEntries = GameFixture;
using ItemSelectPage = GameTest::WrapperFixture;

// The introduction lists one entry per item the player may use in the mode
// on show: unlocked at the player's level or below, and made for that mode
// or for both. The catalogue's items are for both modes but the second
// (quick only) and the last (endless only).
TEST_F(ItemSelectEntries, OneEntryPerItemUnlockedForTheMode)
{
    CSProto::ItemConfigInfo config{};
    config.wCount = Lumora::ITEM_TYPE_COUNT;
    const int unlock[Lumora::ITEM_TYPE_COUNT] = {0, 9, 4, 3, 9, 2};
    for (int i = 0; i < int(Lumora::ITEM_TYPE_COUNT); ++i)
        config.astItem[i].wUnlockLevel = unlock[i];
    Lumora::ItemData::self->DealItemConfig(config);
    const struct
    {
        int level;
        int mode;
        size_t entries;
    } cases[] = {
        {3, 1, 2}, // the first and the fourth (unlocked at the player's level)
        {3, 2, 3}, // and the last, for the endless mode
        {9, 1, 5}, // all but the endless mode's
        {9, 2, 5}, // all but the quick mode's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " mode " + std::to_string(c.mode));
        Lumora::PlayerData::self->SetLevel(c.level);
        Lumora::GameData::self->SetGameMode(c.mode);
        Lumora::ItemSelectUI wrapper;
        wrapper.InitItemSelectUI(nullptr, nullptr, nullptr, true);
        ASSERT_EQ(wrapper.GetIntroEntries().size(), c.entries);
        for (size_t i = 0; i < c.entries; ++i)
            EXPECT_EQ(wrapper.GetIntroEntries()[i].index, int(i));
    }
}

// The page tells its component as it goes, and the component then works
// without it; a call for any other page leaves the component its own.
TEST_F(ItemSelectPage, OnlyItsOwnPageIsForgotten)
{
    NPGUIWindow* caller = ShownCaller(Lumora::PT_SHOP);
    ASSERT_NE(caller, nullptr);
    Loader().EnterItemSelect(nullptr, nullptr, caller);
    auto* selection = Opened<Lumora::ItemSelectUI>(LumoraLoader::ITEM_SELECT);
    ASSERT_NE(selection, nullptr);
    Lumora::ItemSelectUIImp* page = selection->GetPage();
    ASSERT_NE(page, nullptr);
    selection->ForgetPage(nullptr);
    EXPECT_EQ(selection->GetPage(), page);
    selection->ForgetPage(page);
    EXPECT_EQ(selection->GetPage(), nullptr);
    page->SetComponent(nullptr); // the page's side of going, so that it does not call back later
}

} // namespace
