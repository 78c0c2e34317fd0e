#pragma once

#include <string>
#include <vector>

#include "PairlinkMap.h"

namespace Lumora {

// What the rules ask of the tile, link-line and star visuals, by board index.
// This base keeps only each tile's validity and state, so that a board is
// playable (and testable) without art; the drawn visuals derive from it and
// report the end of a state's animation to the rules as the event (6, id)
// with a pointer to the tile's index, id being the one SetItemState gave.
class PairlinkBoardView
{
public:
    typedef PairlinkMap::Pos Pos;

    virtual ~PairlinkBoardView() = default;

    // Every index valid, in state -1.
    virtual void Resize(int count);
    int GetItemCount() const { return static_cast<int>(m_States.size()); }

    virtual bool IsItemValid(int index) const;
    // -1 for an index without a valid tile.
    virtual int GetItemState(int index) const;
    virtual bool IsItemLocked(int) const { return false; }
    virtual void SetItemState(int index, int state, int eventId);
    virtual void InvalidateItem(int index);

    // type is the board's kind less one (Block::type - 1).
    virtual void SetItemType(int, int, int) {}
    virtual void SetItemStar(int) {}
    virtual void SetItemBomb(int) {}
    virtual void RefreshItemAttach(int) {}
    virtual void PlayItemAttachEffect(int, const std::string&) {}

    virtual void DrawPathEx(const Pos&, const Pos&) {}
    virtual void DrawGlow(const Pos&, const Pos&) {}
    virtual void SetTimeOver(bool) {}
    // The board's fever display, on while a fever lasts.
    virtual void SetFever(bool) {}
    // One flying star from a tile towards the score, after wait seconds.
    virtual void LaunchStar(int, float) {}

protected:
    bool InRange(int index) const { return index >= 0 && index < GetItemCount(); }

    std::vector<int> m_States;
    std::vector<bool> m_Valid;
};

} // namespace Lumora
