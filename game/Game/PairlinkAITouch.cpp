// Touch input, selection, links and removals, hints and the dead-board
// reshuffle of the rules component.
#include <algorithm>
#include <cmath>

#include "ComboEffectManager.h"
#include "Debug.h"
#include "GameData.h"
#include "PairlinkAI.h"
#include "PairlinkConfig.h"
#include "ScreenMetrics.h"
#include "SoundManager.h"
#include "System.h"

namespace Lumora {

// A tile accepts touches while its view state is neither -1 nor at ITEM_TOUCHABLE_LIMIT or beyond,
// and it is not an end of a pending link. The last test matters because SelectIndex takes a linked
// pair off the map at once, while its tiles stay on screen until LinkEnded.
bool PairlinkAI::IsTouchable(int index) const
{
    const int state = m_pView->GetItemState(index);
    return m_pView->IsItemValid(index) && state != -1 && state < ITEM_TOUCHABLE_LIMIT && !IsIndexInRemoveData(index);
}

bool PairlinkAI::IsIndexInRemoveData(int index) const
{
    return std::any_of(m_RemoveData.begin(), m_RemoveData.end(),
                       [index](const RemoveData& r) { return r.first == index || r.second == index; });
}

// Turns a screen point into a board index by whole-cell division: with an offset of 10 and cells
// 40 wide, x = 95 gives column (95 - 10) / 40 = 2. Points before the offset are refused first,
// because integer division rounds towards zero and would put a point just left of the board into
// column 0.
int PairlinkAI::GetIndexByPos(int x, int y) const
{
    const int offsetX = Map().GetOffsetX(false);
    const int offsetY = Map().GetOffsetY(false);
    const int w = ItemSide(true);
    const int h = ItemSide(false);
    // The board starts at its offsets and ends where its cells end: its far
    // margins need not mirror the near ones (the quick board's last row lies
    // lower than the screen height less the top offset), and a first tap on
    // that row must find its tile. Points past the last cell give -1 below.
    if (w <= 0 || h <= 0 || x < offsetX || y < offsetY)
        return -1;
    return GetIndexByVec(PairlinkMap::Pos((x - offsetX) / w, (y - offsetY) / h));
}

// Distance from a point to the tile's rectangle, 0 inside it or on its edge. For a tile spanning
// 100 to 140 both ways, the point (146, 148) is 6 past the right edge and 8 past the bottom, so
// the result is 10.
float PairlinkAI::GetDistanceFromBlock(int x, int y, int index) const
{
    const PairlinkMap::Pos corner = GetPosByVec(GetPosByIndex(index), false);
    const float left = static_cast<float>(corner.x);
    const float top = static_cast<float>(corner.y);
    const float right = left + static_cast<float>(ItemSide(true));
    const float bottom = top + static_cast<float>(ItemSide(false));
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    const float dx = px < left ? left - px : (px > right ? px - right : 0.0f);
    const float dy = py < top ? top - py : (py > bottom ? py - bottom : 0.0f);
    return std::sqrt(dx * dx + dy * dy);
}

// Collects the tiles near a touch by probing the four corners of a tolerance box around it,
// clockwise from the top left. With a cell 40 wide and a tolerance of 0.25 the box reaches 10
// pixels to each side. The same neighbour may come up twice, which does no harm as HandleTouch
// goes by the first one that serves.
std::vector<int> PairlinkAI::GetCheckIndex(int x, int y) const
{
    std::vector<int> found;
    if (PairlinkConfig::self == nullptr)
        return found;
    const GameplayInfo& gameplay = PairlinkConfig::self->GetGameplay();
    const int dx = static_cast<int>(static_cast<float>(ItemSide(true)) * gameplay.touchTolerance1);
    const int dy = static_cast<int>(static_cast<float>(ItemSide(false)) * gameplay.touchTolerance2);
    const int corners[4][2] = {{x - dx, y - dy}, {x + dx, y - dy}, {x + dx, y + dy}, {x - dx, y + dy}};
    for (const auto& corner : corners) {
        const int index = GetIndexByPos(corner[0], corner[1]);
        // The tile under the touch lies at distance 0 and is left out, so what remains are
        // neighbours.
        if (index >= 0 && GetDistanceFromBlock(x, y, index) > 0.0f)
            found.push_back(index);
    }
    return found;
}

// Picks the tile a touch means and passes it on as EVENT_SELECT; the selection itself changes in
// SelectIndex. Touches are dropped while updates are off, while RemoveBlocks is working through
// its list, after a loss, and on a quick board without normal tiles.
void PairlinkAI::HandleTouch(int x, int y)
{
    if (!CanUpdate() || !m_RemovingIndices.empty() || m_iState == STATE_LOST ||
        (m_iMode == PAIRLINK_MODE_QUICK && Map().NormalBlocksEmpty()))
        return;
    // Touches that hit nothing use up the frame's allowance too, since the counter rises before a
    // tile is looked for.
    if (m_iTouchesThisFrame >= TOUCHES_PER_FRAME)
        return;
    ++m_iTouchesThisFrame;

    const int touched = GetIndexByPos(x, y);
    int chosen = -1;
    // SelectIndex resolves a second selection before it returns, so finding one here means that
    // the selection state is broken.
    if (m_iSelectB >= 0) {
        Debug::Assert(false, "PairlinkAI::OnEvent");
        return;
    }
    if (m_iSelectA < 0) {
        if (touched < 0)
            return;
        if (IsTouchable(touched)) {
            chosen = touched;
        } else {
            // On the first tap there is nothing to link to, so the first touchable neighbour in
            // probe order wins.
            for (int candidate : GetCheckIndex(x, y))
                if (candidate != touched && IsTouchable(candidate)) {
                    chosen = candidate;
                    break;
                }
        }
    } else {
        const PairlinkMap::Pos first = GetPosByIndex(m_iSelectA);
        // Only a TestBlocks result of 3 counts as a link between the selected tile and a
        // candidate.
        auto links = [&](int index) { return Map().TestBlocks(first, GetPosByIndex(index)) == 3; };
        // The second tap prefers, in order, a touched tile that links, a near tile that links, and
        // the touched tile itself if it is touchable. A touchable selected tile tapped again is
        // therefore chosen when no neighbour links, and SelectIndex then deselects it.
        if (touched >= 0 && IsTouchable(touched) && touched != m_iSelectA && links(touched)) {
            chosen = touched;
        } else {
            // A touchable touched tile stays the choice unless a near tile links.
            if (touched >= 0 && IsTouchable(touched))
                chosen = touched;
            // A near tile that does not link is accepted just when the touched cell exists but
            // cannot be touched, and then the first such tile is kept. A tap off the board gives
            // touched = -1 and takes a neighbour only if it links.
            bool fallback = touched >= 0 && !IsTouchable(touched);
            for (int candidate : GetCheckIndex(x, y)) {
                if (candidate == m_iSelectA || !IsTouchable(candidate))
                    continue;
                if (links(candidate)) {
                    chosen = candidate;
                    break;
                }
                if (fallback) {
                    chosen = candidate;
                    fallback = false;
                }
            }
        }
    }
    if (chosen >= 0 && IsTouchable(chosen)) {
        int index = chosen;
        // The event carries a pointer to this local variable, which ends with the block, so the
        // handler has to read it during the send.
        SendToSelf(EVENT_SELECT, &index);
    }
}

// Acts on one chosen tile. As the first selection a magnet or bomb fires at once, a fever tap
// shoots a pair, and any other tile is just shown as selected. As the second selection the same
// tile deselects, a magnet or bomb fires, and otherwise the map is asked to link the two.
void PairlinkAI::SelectIndex(int index)
{
    const Block* block = GetBlockByIndex(index);
    if (block == nullptr)
        return;
    if (m_iSelectA >= 0 && m_iSelectB >= 0) {
        Debug::Assert(false, "PairlinkAI::OnEvent");
        return;
    }
    if (m_iSelectA < 0) {
        m_iSelectA = index;
        switch (block->attribute) {
        case BLOCK_ATTRIBUTE_MAGNET: {
            ++m_iSpecialsTapped;
            GetSafeCheckInfo().UseItem(ITEM_MAGNET);
            PlaySound(SOUND_MAGNET);
            std::vector<Block> removed;
            // No other tile is selected here, so the magnet works with (0, 0) as its centre; a
            // magnet tapped second uses the cell of the first tile instead.
            const int result = Map().Magnetize({GetPosByIndex(index)}, PairlinkMap::Pos(0, 0), removed);
            Debug::Trace("[Endless mode] Use magnet, remove %d blocks, result %d\n", static_cast<int>(removed.size()),
                         result);
            RemoveBlocks(result, removed, result == PairlinkMap::RESULT_NO_MOVE, REMOVE_MAGNET);
            m_iSelectA = m_iSelectB = -1;
            break;
        }
        case BLOCK_ATTRIBUTE_BOMB: {
            ++m_iSpecialsTapped;
            GetSafeCheckInfo().UseItem(ITEM_BOMB_STRENGTH);
            std::vector<Block> removed;
            const int result = Map().Bomb(GetPosByIndex(index), removed, GetBombStrength(), BOMB_TYPE_AT_POSITION);
            if (result != PairlinkMap::RESULT_REFUSED) {
                RemoveBlocks(1, removed, result == PairlinkMap::RESULT_NO_MOVE, REMOVE_BOMB);
                m_fComboWindow += 0.5f;
                m_iSelectA = -1;
            }
            break;
        }
        default:
            if (m_bFever) {
                // m_iSelectA already holds the tapped tile, which ShowFeverEffect relies on and
                // clears itself.
                ShowFeverEffect(index);
                m_iTapResult = -1;
                PlaySound(SOUND_FEVER_SHOT);
                break;
            }
            ShowSelect(index, false);
            m_iTapResult = 0;
            PlaySound(SOUND_SELECT);
            break;
        }
        return;
    }
    if (index == m_iSelectA) {
        CancelSelect(index, false);
        m_iSelectA = -1;
        m_iTapResult = -1;
        PlaySound(SOUND_SELECT);
        return;
    }
    const int first = m_iSelectA;
    m_iSelectB = index;
    if (block->attribute == BLOCK_ATTRIBUTE_MAGNET) {
        ++m_iSpecialsTapped;
        GetSafeCheckInfo().UseItem(ITEM_MAGNET);
        const Block* firstBlock = GetBlockByIndex(first);
        std::vector<PairlinkMap::Pos> magnets{GetPosByIndex(index)};
        // A normal tile selected first gives the pull its centre. If the first tile is a magnet
        // too, both are spent in one call and the centre goes back to (0, 0).
        PairlinkMap::Pos centre = GetPosByIndex(first);
        if (firstBlock != nullptr && firstBlock->attribute == BLOCK_ATTRIBUTE_MAGNET) {
            magnets.push_back(GetPosByIndex(first));
            centre = PairlinkMap::Pos(0, 0);
        }
        std::vector<Block> removed;
        const int result = Map().Magnetize(magnets, centre, removed);
        RemoveBlocks(result, removed, result == PairlinkMap::RESULT_NO_MOVE, REMOVE_MAGNET);
        CancelSelect(first, false);
        m_iSelectA = m_iSelectB = -1;
        return;
    }
    if (block->attribute == BLOCK_ATTRIBUTE_BOMB) {
        ++m_iSpecialsTapped;
        GetSafeCheckInfo().UseItem(ITEM_BOMB_STRENGTH);
        std::vector<Block> removed;
        const int result = Map().Bomb(GetPosByIndex(index), removed, GetBombStrength(), BOMB_TYPE_AT_POSITION);
        // A refused bomb leaves the first selection standing, and only the second slot is emptied
        // below.
        if (result != PairlinkMap::RESULT_REFUSED) {
            RemoveBlocks(1, removed, result == PairlinkMap::RESULT_NO_MOVE, REMOVE_BOMB);
            m_fComboWindow += 0.5f;
            CancelSelect(first, false);
            m_iSelectA = -1;
        }
        m_iSelectB = -1;
        return;
    }
    PairlinkMap::Path path;
    std::vector<Block> removed;
    // The map gives up the pair here, ahead of the screen. The kill and its effects follow in
    // LinkEnded, when the second tile's animation is over.
    const int result = Map().RemoveBlocks(GetPosByIndex(first), GetPosByIndex(index), path, removed);
    if (removed.size() >= 2)
        SetScoreBonus(removed[0], removed[1]);
    if ((result == PairlinkMap::RESULT_DONE || result == PairlinkMap::RESULT_NO_MOVE) && removed.size() >= 2) {
        const bool shake = result == PairlinkMap::RESULT_NO_MOVE;
        // The record keeps copies of both blocks, because new tiles can fill their cells before
        // the animation ends.
        m_RemoveData.push_back(
            {first, index, removed[0], removed[1], shake, shake ? REMOVE_LINK_NO_PAIR : REMOVE_LINK});
        ShowSelect(index, true);
        DrawPath(path);
        m_iTapResult = -1;
        // Both slots are freed at once, so the player can start the next pair while this one still
        // animates; m_RemoveData may thus hold several links.
        m_iSelectA = m_iSelectB = -1;
        GetSafeCheckInfo().AddCheck();
        return;
    }
    // The two tiles do not link, so the selection moves on: after tapping 12 and then 30 without a
    // link, 30 is the new first selection and 12 is released.
    CancelSelect(first, false);
    CancelSelect(index, true);
    m_iSelectA = index;
    m_iSelectB = -1;
    // The value 1 marks a failed pairing. The endless mode's update takes one step of fever
    // progress for it and then sets 2.
    m_iTapResult = 1;
    PlaySound(SOUND_SELECT);
}

// The item's value list is expected to hold two strengths, the plain one and the one for a chosen
// item. A list of any other length gives strength 2.
int PairlinkAI::GetBombStrength() const
{
    const std::vector<int>& values = ItemValues(ITEM_BOMB_STRENGTH);
    if (values.size() != 2)
        return 2;
    return ItemChosen(ITEM_BOMB_STRENGTH) ? values[1] : values[0];
}

void PairlinkAI::ShowSelect(int index, bool second)
{
    // Being part of the shown hint outranks being the second tile: a hinted tile gets
    // ITEM_SELECTED_HINTED in either slot.
    const bool hinted = index == m_iHintA || index == m_iHintB;
    SetItemVisualState(index, hinted ? ITEM_SELECTED_HINTED : (second ? ITEM_SELECTED_SECOND : ITEM_SELECTED),
                       EVENT_SELECT_ENDED);
}

// Takes a tile out of its selected look; keep picks the ITEM_CANCEL_KEEP states, used for a second
// tile that stays selected. A negative index is ignored, while an invalid tile asserts.
void PairlinkAI::CancelSelect(int index, bool keep)
{
    if (index < 0)
        return;
    if (!m_pView->IsItemValid(index)) {
        Debug::Assert(false, "cancel selected item is NULL\n");
        return;
    }
    const int state = m_pView->GetItemState(index);
    // Locked tiles and states above ITEM_CANCEL_KEEP_HINTED are left as they are, so a late cancel
    // does not overwrite them.
    if (m_pView->IsItemLocked(index) || state > ITEM_CANCEL_KEEP_HINTED || state == -1)
        return;
    const bool hinted = index == m_iHintA || index == m_iHintB;
    const int next =
        keep ? (hinted ? ITEM_CANCEL_KEEP_HINTED : ITEM_CANCEL_KEEP) : (hinted ? ITEM_CANCEL_HINTED : ITEM_CANCEL);
    SetItemVisualState(index, next, 0);
}

// Draws one segment between each two neighbouring points, so a path of three points gives two
// segments, with a glow at its two ends. Without GameData the line effect counts as switched on.
void PairlinkAI::DrawPath(const PairlinkMap::Path& points)
{
    if (points.size() < 2 || (GameData::self != nullptr && !GameData::self->IsLineEffectOn()))
        return;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        m_pView->DrawPathEx(points[i], points[i + 1]);
    m_pView->DrawGlow(points.front(), points.back());
}

// Completes a link that SelectIndex recorded: it shows both tiles as removed, counts the kill and
// plays the effects. The record is found by its second tile alone, so a call for the first tile,
// or for a link already finished, does nothing.
void PairlinkAI::LinkEnded(int index)
{
    auto it = std::find_if(m_RemoveData.begin(), m_RemoveData.end(),
                           [index](const RemoveData& r) { return r.second == index; });
    if (it == m_RemoveData.end())
        return;
    // The copy is needed because erase destroys the record. Erasing before the calls below also
    // keeps a nested call from finishing the same link twice.
    const RemoveData record = *it;
    m_RemoveData.erase(it);
    m_iBonusGain = 0;
    RemoveSelect(record.first, record.second, record.shake, ITEM_REMOVED_LINK);
    KilledItem(record.first, record.second, REMOVE_LINK);
    SetComboEffect(&record.blockA, &record.blockB, true);
    if (ItemChosen(ITEM_SCORE_BONUS)) {
        m_pView->PlayItemAttachEffect(record.first, "baozhaPro");
        m_pView->PlayItemAttachEffect(record.second, "baozhaPro");
    }
}

// Completes links early when new tiles have already landed on one of their cells, rather than
// leaving them to the animation's end. The second ends are gathered first, since LinkEnded erases
// from m_RemoveData and would break a loop over it.
void PairlinkAI::FinishLinksUnderNewTiles()
{
    const auto filled = [this](int index) {
        const Block* block = GetBlockByIndex(index);
        return block != nullptr && block->attribute != BLOCK_ATTRIBUTE_ROAD;
    };
    std::vector<int> ends;
    for (const RemoveData& record : m_RemoveData)
        if (filled(record.first) || filled(record.second))
            ends.push_back(record.second);
    // LinkEnded may place a magnet, which shows the board again: each
    // record is looked up afresh.
    for (int second : ends)
        LinkEnded(second);
    // A cell that holds a tile again must no longer count among the removed ones.
    m_RemovedList.remove_if(filled);
}

void PairlinkAI::RemoveSelect(int first, int second, bool shake, int state)
{
    // This has to come first: it may put a hinted tile back to a normal state, which would
    // otherwise overwrite the removal state set below.
    RemovePairBlockHint();
    m_RemovedList.push_back(first);
    m_RemovedList.push_back(second);
    const int eventId = shake ? EVENT_REMOVE_ENDED_SHAKE : EVENT_REMOVE_ENDED;
    SetItemVisualState(first, state, eventId);
    SetItemVisualState(second, state, eventId);
    CheckMapDisplay();
    if (shake)
        RefreshMapShake();
    const System* system = System::self();
    const bool stars = system != nullptr && system->GetPerformanceLevel() != 0 &&
                       (GameData::self == nullptr || GameData::self->IsStarEffectOn());
    if (!stars)
        return;
    // The stars of one tile leave 0.35 seconds apart: three of them start after 0.01, 0.36 and
    // 0.71 seconds.
    for (int index : {first, second})
        for (int star = 0; star < m_iStarCount; ++star)
            m_pView->LaunchStar(index, 0.01f + 0.35f * static_cast<float>(star));
}

// Shows what a magnet or bomb took. The first block is the magnet or bomb itself, except for
// REMOVE_ATTACH_BOMB, and the rest are killed two by two in list order. A magnet with four tiles
// makes five blocks: the magnet alone, then two pairs.
void PairlinkAI::RemoveBlocks(int, const std::vector<Block>& removedIn, bool shake, int type)
{
    if (removedIn.empty()) {
        Debug::Assert(false, "[Pairlink AI] remove blocks vector is empty!\n");
        return;
    }
    std::vector<Block> removed = removedIn;
    RemovePairBlockHint();
    const int state =
        type == REMOVE_LINK ? ITEM_REMOVED_LINK : (type == REMOVE_MAGNET ? ITEM_REMOVED_MAGNET : ITEM_REMOVED_BOMB);
    const int eventId = shake ? EVENT_REMOVE_ENDED_SHAKE : EVENT_REMOVE_ENDED;
    const bool ownTile = type != REMOVE_ATTACH_BOMB;
    if (ownTile) {
        const Block self = removed.front();
        SetItemVisualState(GetIndexByVec(PairlinkMap::Pos(self.x, self.y)), state, eventId);
        SetComboEffect(nullptr, &self, true);
        removed.erase(removed.begin());
    }
    // HandleTouch refuses touches while this list has entries, so every way out of this method
    // empties it.
    for (const Block& cell : removed)
        m_RemovingIndices.push_back(GetIndexByVec(PairlinkMap::Pos(cell.x, cell.y)));
    m_iBonusGain = 0;
    if (m_RemovingIndices.empty() || m_RemovingIndices.size() % 2 != 0) {
        // A magnet that takes no pair still earns one combo step and its score;
        // GenerateFinalResult in the endless mode counts on the same rule.
        if (type == REMOVE_MAGNET) {
            PlaySound(SOUND_MAGNET);
            if (ComboEffectManager::self != nullptr)
                ComboEffectManager::self->SetComboNumLastPang(m_iCombo);
            AddCombo(-1, -1, REMOVE_MAGNET, 1);
            AddScore();
        }
        // An odd count cannot be paired; nothing of it is kept for later.
        m_RemovingIndices.clear();
        CheckMapDisplay();
        return;
    }
    // With the magnet's or bomb's own block erased above, entry k of both lists means the same
    // tile.
    for (size_t k = 0; k + 1 < m_RemovingIndices.size(); k += 2) {
        const int a = m_RemovingIndices[k];
        const int b = m_RemovingIndices[k + 1];
        RemoveSelect(a, b, shake, state);
        SetScoreBonus(Block(), Block());
        KilledItem(a, b, type);
        const Block& cellA = removed[k];
        const Block& cellB = removed[k + 1];
        SetComboEffect(&cellA, &cellB, !ownTile);
    }
    PlaySound(SOUND_REMOVE);
    m_RemovingIndices.clear();
    CheckMapDisplay();
    if (shake)
        RefreshMapShake();
}

// A fever tap: the tapped tile (already the first selection) and the first
// tile of its kind leave the board together as one pair.
void PairlinkAI::ShowFeverEffect(int index)
{
    // SelectIndex fills the first slot before calling, so this serves a call made with nothing
    // selected.
    if (m_iSelectA < 0 && m_iSelectB < 0) {
        ShowSelect(index, false);
        m_iSelectA = index;
    }
    if (m_iSelectA < 0 || m_iSelectB >= 0)
        return;
    const int first = m_iSelectA;
    std::vector<Block> removed;
    const int result = Map().ShootBlock(GetPosByIndex(first), removed);
    // ShootBlock's second entry is the partner tile; with fewer than two entries there is no
    // partner and the slot stays -1.
    m_iSelectB = removed.size() >= 2 ? GetIndexByVec(PairlinkMap::Pos(removed[1].x, removed[1].y)) : -1;
    m_iBonusGain = 0;
    if (removed.size() >= 2)
        SetScoreBonus(removed[0], removed[1]);
    if (result == PairlinkMap::RESULT_REFUSED) {
        // Nothing left the board: no selection is kept on a tile that was
        // never shown as selected.
        m_iSelectA = m_iSelectB = -1;
        return;
    }
    if (m_iSelectB < 0) {
        // The last tile of its kind left alone: it is gone, but makes no pair.
        SetItemVisualState(first, ITEM_REMOVED_LINK, EVENT_REMOVE_ENDED);
        m_RemovedList.push_back(first);
        m_iSelectA = -1;
        return;
    }
    const int second = m_iSelectB;
    RemoveSelect(first, second, false, ITEM_REMOVED_LINK);
    m_iSelectA = m_iSelectB = -1;
    KilledItem(-1, -1, REMOVE_FEVER_SHOT);
    SetComboEffect(&removed[0], &removed[1], true);
}

// Remembers and marks the two hinted tiles. One that is selected at the time gets a state of its
// own, so both marks can show.
void PairlinkAI::ShowPairBlockHint(int a, int b)
{
    m_bHintShown = true;
    m_iHintA = a;
    m_iHintB = b;
    for (int index : {a, b})
        SetItemVisualState(index, index == m_iSelectA || index == m_iSelectB ? ITEM_HINTED_SELECTED : ITEM_HINTED, 0);
    PlaySound(SOUND_HINT);
}

// Takes the hint off and restarts the idle time from now. Without a shown hint it changes nothing,
// the idle time included. Tiles that are no longer visible on the map keep their state.
void PairlinkAI::RemovePairBlockHint()
{
    if (!m_bHintShown)
        return;
    for (int index : {m_iHintA, m_iHintB}) {
        const Block* block = GetBlockByIndex(index);
        if (block != nullptr && block->NormalVisible())
            SetItemVisualState(index,
                               index == m_iSelectA || index == m_iSelectB ? ITEM_SELECTED_HINT_ENDED : ITEM_NORMAL, 0);
    }
    m_iHintA = m_iHintB = -1;
    m_fLastActionTime = m_fPlayTime;
    m_bHintShown = false;
}

// First half of the reshuffle: the visible normal tiles shake out, and m_iShakePending counts the
// animations to wait for. Selection and hint are dropped because their indices would name other
// tiles afterwards.
void PairlinkAI::RefreshMapShake()
{
    m_iSelectA = m_iSelectB = m_iHintA = m_iHintB = -1;
    m_fLastActionTime = m_fPlayTime;
    m_bHintShown = false;
    PlaySound(SOUND_APPEAR);
    m_iShakePending = 0;
    for (const Block* block : Map().GetBlockList()) {
        if (block->attribute != BLOCK_ATTRIBUTE_NORMAL || !block->NormalVisible())
            continue;
        const int index = GetIndexByVec(PairlinkMap::Pos(block->x, block->y));
        if (!m_pView->IsItemValid(index))
            continue;
        SetItemVisualState(index, ITEM_SHAKE_OUT, EVENT_SHAKE_ENDED);
        ++m_iShakePending;
    }
    // With no tile to animate there is no end to wait for, so the second half runs at once.
    if (m_iShakePending == 0)
        RefreshMapShow();
}

// Second half of the reshuffle: resets the look of each cell that holds a tile, then lets
// AddBlocks rearrange the board.
void PairlinkAI::RefreshMapShow()
{
    for (int index = 0; index < m_pView->GetItemCount(); ++index) {
        const Block* block = GetBlockByIndex(index);
        if (block != nullptr && block->attribute != BLOCK_ATTRIBUTE_ROAD)
            SetItemVisualState(index, ITEM_RESET, 0);
    }
    AddBlocks(GENERATE_RESHUFFLE, true);
}

} // namespace Lumora
