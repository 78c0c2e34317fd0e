#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entity.h"
#include "Event.h"
#include "EventDefs.h"
#include "GameEvents.h"
#include "InformationManager.h"
#include "InformationUI.h"
#include "InformationUIImp.h"
#include "LumoraLoader.h"
#include "NPGUIPanel.h"
#include "PanelType.h"
#include "PlayerData.h"
#include "WrapperFixture.h"

namespace {

using GameTest::WrapperFixture;
using Lumora::InformationManager;
using Lumora::LumoraLoader;

void EmptyStack(InformationManager& stack)
{
    while (stack.GetSize() > 0)
        stack.Pop();
}

// Outside a game a card closes without opening another: the look at the
// thief stays pending for the card a game would open. Closing with pop
// drops the newest player of the stack, without it the stack is kept.
TEST(InformationBack, WithoutAGameTheThiefWaitsAndPopDropsTheNewest)
{
    ASSERT_EQ(InformationManager::self, nullptr);
    ASSERT_EQ(Lumora::PlayerData::self, nullptr);
    InformationManager::Create();
    Lumora::PlayerData::Create();
    Lumora::PlayerData::self->SetPlayerID("me");
    InformationManager& stack = *InformationManager::self;
    stack.Push("me");
    stack.SetThiefInfo(Lumora::THIEF_LOOKING, "thief");

    Lumora::InformationUI own;
    own.Back(false);
    EXPECT_EQ(stack.GetSize(), 1);
    EXPECT_EQ(stack.GetThiefStatus(), Lumora::THIEF_LOOKING);
    EXPECT_EQ(stack.GetThiefID(), "thief");

    stack.Push("friend");
    Lumora::InformationUI popped;
    popped.Back(true);
    EXPECT_EQ(stack.GetSize(), 1);
    EXPECT_EQ(stack.Top(), "me");

    Lumora::PlayerData::Destroy();
    InformationManager::Destroy();
}

using InformationThief = WrapperFixture;

// Leaving the player's own card, the only one open, while the heart thief
// is being looked for opens the thief's card, which leads back to the own
// card; any other card, or no look in progress, opens nothing.
TEST_F(InformationThief, OnlyTheOwnCardLeadsToTheThiefsWhileItIsLookedFor)
{
    const struct
    {
        const char* card;
        Lumora::Thief_Status status;
        bool thiefOpens;
    } cases[] = {
        {"me", Lumora::THIEF_LOOKING, true},
        {"me", Lumora::THIEF_NONE, false},
        {"me", Lumora::THIEF_LOOKED, false},
        {"friend", Lumora::THIEF_LOOKING, false},
    };
    Lumora::PlayerData::self->SetPlayerID("me");
    InformationManager& stack = *InformationManager::self;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.card) + " status " + std::to_string(c.status));
        EmptyStack(stack);
        stack.SetThiefInfo(c.status, "thief");
        Loader().EnterInformation(c.card);
        const std::vector<Vezaz::Entity*> opened = Alive(LumoraLoader::INFORMATION);
        ASSERT_EQ(opened.size(), 1u);
        const auto openedId = opened.front()->id;
        auto* card = Opened<Lumora::InformationUI>(LumoraLoader::INFORMATION);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(stack.GetSize(), 1) << "the card puts its player on the stack";

        card->Back(false);
        const std::vector<Vezaz::Entity*> after = Alive(LumoraLoader::INFORMATION);
        if (!c.thiefOpens) {
            EXPECT_TRUE(after.empty());
            EXPECT_EQ(stack.GetThiefStatus(), c.status);
            continue;
        }
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NE(after.front()->id, openedId);
        EXPECT_EQ(stack.GetThiefStatus(), Lumora::THIEF_LOOKED);
        EXPECT_EQ(stack.Top(), "thief");
        auto* thiefs = dynamic_cast<Lumora::InformationUIImp*>(Page(Lumora::PT_INFORMATION));
        ASSERT_NE(thiefs, nullptr);
        EXPECT_EQ(thiefs->GetNextState(), Lumora::InformationUIImp::NEXT_SELF_INFO);
        Opened<Lumora::InformationUI>(LumoraLoader::INFORMATION)->Back(false);
    }
}

using InformationCells = WrapperFixture;

// A tap on an achievement cell opens that achievement's detail on the card.
TEST_F(InformationCells, ACellOpensItsAchievementsDetail)
{
    Loader().EnterInformation("me");
    auto* card = Opened<Lumora::InformationUI>(LumoraLoader::INFORMATION);
    ASSERT_NE(card, nullptr);
    Lumora::InformationUIImp* page = card->GetPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->m_pAchive_Panel, nullptr);
    ASSERT_FALSE(page->m_pAchive_Panel->m_bVisible);
    int slot = 1;
    Vezaz::Event cell(Vezaz::EVENT_CATEGORY_PAGE, Lumora::EVENT_ACHIEVE_CELL, &slot);
    card->OnEvent(&cell);
    EXPECT_TRUE(page->m_pAchive_Panel->m_bVisible);
}

} // namespace
