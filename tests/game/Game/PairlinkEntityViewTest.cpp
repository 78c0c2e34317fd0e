#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "Event.h"
#include "EventDefs.h"
#include "GameFixture.h"
#include "GameEvents.h"
#include "ItemShow.h"
#include "PairlinkBoardView.h"
#include "PairlinkEntityView.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkVisual.h"
#include "PlayTestMode.h"

namespace {

using Lumora::PairlinkAI;
using Lumora::PairlinkEntityView;
using Lumora::PairlinkItemVisual;
using Pos = Lumora::PairlinkMap::Pos;

class PairlinkEntityViewTest : public GameTest::GameFixture
{
protected:
    // A tile entity of the game's template, tied to the rules like a stage's.
    unsigned int MakeTile()
    {
        Vezaz::Entity* tile = Entities().CreateEntity("PairlinkItem", "PairlinkItem");
        return tile != nullptr ? tile->id : 0;
    }

    // The rules of a quick stage started as the loader starts it, drawing
    // through the entities they make; null when they made none.
    PairlinkEntityView* StartRules()
    {
        rules.StartStage(Lumora::PAIRLINK_MODE_QUICK, 0, 1);
        Vezaz::Event loaded(Vezaz::EVENT_CATEGORY_ENTITY, Vezaz::EVENT_ENTITY_SCREEN_LOADED);
        rules.OnEvent(&loaded);
        Vezaz::Event start(Vezaz::EVENT_CATEGORY_GAME, Lumora::EVENT_START_GAME);
        rules.OnEvent(&start);
        return dynamic_cast<PairlinkEntityView*>(&rules.GetBoardView());
    }

    PlayTest::PlayTestMode rules;
};

// A tile's state is its visual's, which moves on by itself; the base keeps
// only what the rules set.
TEST_F(PairlinkEntityViewTest, StateIsReadBackFromTheTileVisual)
{
    PairlinkEntityView::Entities ids;
    ids.items = {MakeTile()};
    ASSERT_NE(ids.items[0], 0u);
    PairlinkEntityView view(rules, ids);
    view.Resize(1);
    view.Bind({}, {{100, 100}}, 1.0f);
    PairlinkItemVisual* tile = view.Item(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetHost(), &rules);
    EXPECT_EQ(view.GetItemState(0), PairlinkItemVisual::HIDDEN);

    view.SetItemType(0, 2, 0);
    view.SetItemState(0, PairlinkAI::ITEM_NORMAL, 0);
    EXPECT_EQ(tile->GetItemState(), PairlinkItemVisual::STAY);
    // A square tile's removal moves it on at once: it is hidden.
    view.SetItemState(0, PairlinkAI::ITEM_REMOVED_LINK, Lumora::EVENT_REMOVE_ENDED);
    EXPECT_EQ(view.GetItemState(0), PairlinkItemVisual::HIDDEN);
    view.InvalidateItem(0);
    EXPECT_FALSE(view.IsItemValid(0));
    EXPECT_EQ(view.GetItemState(0), -1);
}

// The plain view keeps a state for each of its tiles only: an index off
// either end is no tile, whose state is -1 and is never set.
TEST(PairlinkBoardView, AnIndexOutsideTheTilesIsNoTile)
{
    Lumora::PairlinkBoardView view;
    view.Resize(3);
    for (int index : {-1, 3, 4, 64}) {
        view.SetItemState(index, PairlinkAI::ITEM_SELECTED, 0);
        EXPECT_FALSE(view.IsItemValid(index)) << index;
        EXPECT_EQ(view.GetItemState(index), -1) << index;
    }
    view.SetItemState(2, PairlinkAI::ITEM_SELECTED, 0);
    EXPECT_EQ(view.GetItemState(2), PairlinkAI::ITEM_SELECTED);
}

// Entities freed under the rules (a screen change) or never made leave
// the drawing out; the base still keeps the tiles' states.
TEST_F(PairlinkEntityViewTest, FreedOrMissingEntitiesLeaveTheDrawingOut)
{
    PairlinkEntityView::Entities ids;
    ids.items = {MakeTile(), 0, 4242};
    ids.shows = {0};
    ids.link = 4243;
    ids.stars = {4244};
    ids.game = 4245;
    Entities().RemoveEntity(ids.items[0]);
    PairlinkEntityView view(rules, ids);
    view.Resize(4);
    view.Bind({}, {}, 1.0f);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(view.Item(index), nullptr) << index;
        view.SetItemType(index, 1, 0);
        view.SetItemState(index, PairlinkAI::ITEM_SELECTED, Lumora::EVENT_SELECT_ENDED);
        EXPECT_EQ(view.GetItemState(index), PairlinkAI::ITEM_SELECTED) << index;
        view.SetItemStar(index);
        view.SetItemBomb(index);
        view.RefreshItemAttach(index);
        view.PlayItemAttachEffect(index, "Addcoin");
        view.LaunchStar(index, 0.01f);
    }
    view.DrawPathEx({1, 1}, {1, 3});
    view.DrawGlow({1, 1}, {1, 3});
    view.SetTimeOver(true);
    EXPECT_EQ(view.Link(), nullptr);
    EXPECT_EQ(view.Board(), nullptr);
    EXPECT_EQ(view.GetItemState(-1), -1);
    EXPECT_EQ(view.GetItemState(4), -1);
}

// A game with the score bonus item draws its links with the link visual's
// second art, any other with the first.
TEST_F(PairlinkEntityViewTest, TheScoreBonusGameDrawsItsLinksWithTheSecondArt)
{
    Vezaz::Entity* link = Entities().CreateEntity("PairlinkLink", "PairlinkLink");
    ASSERT_NE(link, nullptr);
    PairlinkEntityView::Entities ids;
    ids.link = link->id;
    for (bool bonus : {true, false}) {
        SetItem(PairlinkAI::ITEM_SCORE_BONUS, bonus, {10});
        PairlinkEntityView view(rules, ids);
        view.Bind({}, {}, 1.0f);
        ASSERT_NE(view.Link(), nullptr);
        EXPECT_EQ(view.Link()->GetLinkType(), bonus ? 1 : 0) << bonus;
    }
}

// The rules' fever reaches the game screen's board visual: on starts its
// fever, off plays its way out.
TEST_F(PairlinkEntityViewTest, FeverReachesTheBoardVisual)
{
    Vezaz::Entity* game = Entities().CreateEntity("PairlinkQuick", "PairlinkQuick");
    ASSERT_NE(game, nullptr);
    PairlinkEntityView::Entities ids;
    ids.game = game->id;
    PairlinkEntityView view(rules, ids);
    Lumora::PairlinkVisual* board = view.Board();
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->GetFeverIn().IsShown());
    view.SetFever(true);
    EXPECT_TRUE(board->GetFeverIn().IsShown());
    view.SetFever(false);
    EXPECT_FALSE(board->GetFeverIn().IsShown());
    EXPECT_TRUE(board->GetFeverOut().IsShown());
}

// The rules hand the link line the cells' centres, where the tiles stand
// (GetPosByVec(cell, true)): a link's ends lie on its two tiles.
TEST_F(PairlinkEntityViewTest, TheRulesDrawALinkFromCentreToCentreOfItsTiles)
{
    PairlinkEntityView* view = StartRules();
    ASSERT_NE(view, nullptr) << "the rules build the board's entities";
    Lumora::PairlinkLinkVisual* link = view->Link();
    ASSERT_NE(link, nullptr);
    const Pos first(1, 1), last(1, 3);
    view->DrawPathEx(first, last);
    const auto& points = link->GetSegment(0).points;
    ASSERT_GE(points.size(), 2u);
    for (const auto& [end, cell] : {std::pair{points.front(), first}, std::pair{points.back(), last}}) {
        const Pos centre = rules.GetPosByVec(cell, true);
        EXPECT_EQ(end.x, centre.x) << cell.y;
        EXPECT_EQ(end.y, centre.y) << cell.y;
    }
}

// The base view keeps a tile for each board index only: any other index,
// negative ones too, has none, and what is asked of it changes nothing.
TEST_F(PairlinkEntityViewTest, IndicesOffTheBoardHaveNoTile)
{
    for (int count : {0, 3}) {
        Lumora::PairlinkBoardView base;
        base.Resize(count);
        for (int index : {-1, -2, count}) {
            base.SetItemState(index, PairlinkAI::ITEM_NORMAL, 0);
            base.InvalidateItem(index);
            EXPECT_FALSE(base.IsItemValid(index)) << count << " tiles, index " << index;
            EXPECT_EQ(base.GetItemState(index), -1) << count << " tiles, index " << index;
        }
        EXPECT_EQ(base.GetItemCount(), count);
    }
}

// The rules place each tile's companion, where its removal plays, on the
// tile's cell centre at the tiles' scale.
TEST_F(PairlinkEntityViewTest, TheRulesPlaceEachCompanionOnItsTile)
{
    PairlinkEntityView* view = StartRules();
    ASSERT_NE(view, nullptr) << "the rules build the board's entities";
    ASSERT_GT(view->GetItemCount(), 0);
    for (int index = 0; index < view->GetItemCount(); ++index) {
        Lumora::ItemShow* show = view->Show(index);
        ASSERT_NE(show, nullptr) << index;
        ASSERT_NE(show->GetActor(), nullptr) << index;
        const Pos centre = rules.GetPosByVec(rules.GetPosByIndex(index), true);
        EXPECT_EQ(show->GetActor()->LocalTrans.x, static_cast<float>(centre.x)) << index;
        EXPECT_EQ(show->GetActor()->LocalTrans.y, static_cast<float>(centre.y)) << index;
        EXPECT_EQ(show->GetActor()->LocalScale.x, rules.GetItemScale()) << index;
    }
}

} // namespace
