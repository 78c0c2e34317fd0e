/*
 * Turns each request from the rules into a call on the matching visual component, found through
 * shared lookup templates that yield null when the entity or component is gone. Bind runs once the
 * entities exist and wires tiles, companions, link line and stars together; the later calls rely
 * on that wiring. Tile state is written to both the base class and the visual but read back from
 * the visual first, while types, attachments, links and fever go to the visuals alone. Stars form
 * a fixed pool, and an idle one is picked per launch.
 */
#include "PairlinkEntityView.h"

#include <utility>

#include "Entity.h"
#include "EntityManager.h"
#include "ItemShow.h"
#include "LumoraVisualComponent.h"
#include "PairlinkAI.h"
#include "PairlinkItemVisual.h"
#include "PairlinkLinkVisual.h"
#include "PairlinkStarVisual.h"
#include "PairlinkVisual.h"
#include "ScreenMetrics.h"

namespace Lumora {

namespace {

// Where the stars fly to: the score, at 46 % of the long screen side and
// 1/15 of the short one.
constexpr float kStarTargetAlongLong = 0.46f;
constexpr float kStarTargetShortDivisor = 15.0f;

// Id 0 means "no entity" and is rejected before the manager is asked. An entity that is already
// dead but not yet freed counts as missing too.
template <class T>
T* VisualOf(unsigned int id)
{
    Vezaz::EntityManager* entities = Vezaz::EntityManager::self;
    Vezaz::Entity* entity = entities != nullptr && id != 0 ? entities->GetEntity(id) : nullptr;
    if (entity == nullptr || entity->IsDead())
        return nullptr;
    // The cast also gives null when the entity's visual is of another class, so callers have a
    // single null check for every kind of absence.
    return dynamic_cast<T*>(entity->GetComponent(LumoraVisualComponent::FAMILY));
}

template <class T>
T* VisualAt(const std::vector<unsigned int>& ids, int index)
{
    // The sign test comes first: a negative index cast to size_t would become a huge value.
    return index >= 0 && static_cast<size_t>(index) < ids.size() ? VisualOf<T>(ids[static_cast<size_t>(index)])
                                                                 : nullptr;
}

Vezaz::Vec2D<int> ToVec(const PairlinkBoardView::Pos& pos)
{
    return Vezaz::Vec2D<int>(pos.x, pos.y);
}

} // namespace

PairlinkEntityView::PairlinkEntityView(PairlinkAI& rules, Entities entities)
    : m_Rules(rules), m_Entities(std::move(entities))
{}

PairlinkItemVisual* PairlinkEntityView::Item(int index) const
{
    return VisualAt<PairlinkItemVisual>(m_Entities.items, index);
}

ItemShow* PairlinkEntityView::Show(int index) const
{
    return VisualAt<ItemShow>(m_Entities.shows, index);
}

PairlinkLinkVisual* PairlinkEntityView::Link() const
{
    return VisualOf<PairlinkLinkVisual>(m_Entities.link);
}

PairlinkVisual* PairlinkEntityView::Board() const
{
    return VisualOf<PairlinkVisual>(m_Entities.game);
}

void PairlinkEntityView::Bind(const PairlinkCellGeometry& geometry, const std::vector<Pos>& positions, float scale)
{
    m_Geometry = geometry;
    // The item list sets the loop's length. A shorter show or position list is allowed: those
    // tiles still get InitItem, but their companion is not linked or not placed.
    for (int index = 0; index < static_cast<int>(m_Entities.items.size()); ++index) {
        PairlinkItemVisual* item = Item(index);
        if (item == nullptr)
            continue;
        ItemShow* show = Show(index);
        if (show != nullptr)
            show->SetRelatedItem(item);
        // The visual receives the address of the rules, so the rules object has to outlive its use
        // there.
        item->InitItem(index, 0.0f, &m_Rules);
        if (show != nullptr && static_cast<size_t>(index) < positions.size()) {
            const Pos& at = positions[static_cast<size_t>(index)];
            show->InitItemShow(static_cast<float>(at.x), static_cast<float>(at.y), scale);
        }
    }
    if (PairlinkLinkVisual* link = Link()) {
        link->SetGeometry(geometry);
        // The score bonus item's game draws its links with the second art.
        link->SetLinkType(m_Rules.IsItemInUse(PairlinkAI::ITEM_SCORE_BONUS) ? 1 : 0);
    }
    Vezaz::EntityManager* entities = Vezaz::EntityManager::self;
    Vezaz::Entity* game = entities != nullptr ? entities->GetEntity(m_Entities.game) : nullptr;
    for (unsigned int id : m_Entities.stars)
        if (PairlinkStarVisual* star = VisualOf<PairlinkStarVisual>(id)) {
            star->SetGeometry(geometry);
            star->SetSoundEntity(game);
        }
}

// Returns -1 for an index the base considers invalid. The base's own copy of the state answers
// only when the visual is missing.
int PairlinkEntityView::GetItemState(int index) const
{
    if (!IsItemValid(index))
        return -1;
    const PairlinkItemVisual* item = Item(index);
    return item != nullptr ? item->GetItemState() : PairlinkBoardView::GetItemState(index);
}

// The base is updated before the validity test, so its copy is current even if the visual cannot
// be reached.
void PairlinkEntityView::SetItemState(int index, int state, int eventId)
{
    PairlinkBoardView::SetItemState(index, state, eventId);
    if (!IsItemValid(index))
        return;
    // A new state replaces the message of the animation it cuts short: the
    // rules asked for that one with the state they have now left.
    if (PairlinkItemVisual* item = Item(index))
        item->SetItemState(state, eventId, false);
}

void PairlinkEntityView::InvalidateItem(int index)
{
    PairlinkBoardView::InvalidateItem(index);
    if (PairlinkItemVisual* item = Item(index))
        item->InvalideItem();
}

// The base is not told of the type, so a call made while the visual is missing leaves no record in
// this view.
void PairlinkEntityView::SetItemType(int index, int type, int attach)
{
    if (PairlinkItemVisual* item = Item(index))
        item->SetType(type, attach);
}

void PairlinkEntityView::SetItemStar(int index)
{
    if (PairlinkItemVisual* item = Item(index))
        item->SetStar();
}

void PairlinkEntityView::SetItemBomb(int index)
{
    if (PairlinkItemVisual* item = Item(index))
        item->SetBomb();
}

// The attachment is read from the rules' block, so the block must be changed before this call.
void PairlinkEntityView::RefreshItemAttach(int index)
{
    PairlinkItemVisual* item = Item(index);
    const Block* block = m_Rules.GetBlockByIndex(index);
    if (item != nullptr && block != nullptr)
        item->UpdateAttach(block->attach);
}

void PairlinkEntityView::PlayItemAttachEffect(int index, const std::string& action)
{
    if (PairlinkItemVisual* item = Item(index))
        item->PlayAttachEffect(action);
}

void PairlinkEntityView::DrawPathEx(const Pos& a, const Pos& b)
{
    if (PairlinkLinkVisual* link = Link())
        link->DrawPathEx(ToVec(a), ToVec(b));
}

void PairlinkEntityView::DrawGlow(const Pos& a, const Pos& b)
{
    if (PairlinkLinkVisual* link = Link())
        link->DrawGlow(ToVec(a), ToVec(b));
}

void PairlinkEntityView::SetTimeOver(bool over)
{
    if (PairlinkVisual* board = Board())
        board->SetTimeOver(over);
}

void PairlinkEntityView::SetFever(bool on)
{
    if (PairlinkVisual* board = Board())
        board->SetFever(on);
}

// Launches the first idle star in list order; when all are busy or missing, the request is
// dropped.
void PairlinkEntityView::LaunchStar(int index, float wait)
{
    for (unsigned int id : m_Entities.stars) {
        PairlinkStarVisual* star = VisualOf<PairlinkStarVisual>(id);
        if (star == nullptr || !star->m_bIdle)
            continue;
        // The index becomes a board cell first, then that cell becomes the position the star
        // starts from.
        const Pos from = m_Rules.GetPosByVec(m_Rules.GetPosByIndex(index), false);
        // Picking sides by orientation gives one target for both: with sides of 1200 and 600, x is
        // 1200 * 0.46 = 552 and y is 600 / 15 = 40, whichever side is the width.
        const float longSide = g_LANDSCAPE ? g_SCREEN_W : g_SCREEN_H;
        const float shortSide = g_LANDSCAPE ? g_SCREEN_H : g_SCREEN_W;
        star->SetStart(Vezaz::Vec2D<float>(static_cast<float>(from.x), static_cast<float>(from.y)),
                       Vezaz::Vec2D<float>(longSide * kStarTargetAlongLong, shortSide / kStarTargetShortDivisor), wait);
        // Without this return, every idle star would fly for a single request.
        return;
    }
}

} // namespace Lumora
