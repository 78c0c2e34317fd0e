#pragma once

#include <vector>

#include "PairlinkBoardView.h"
#include "PairlinkCellGeometry.h"

namespace Vezaz {
class Entity;
}

namespace Lumora {

class ItemShow;
class PairlinkAI;
class PairlinkItemVisual;
class PairlinkLinkVisual;
class PairlinkStarVisual;
class PairlinkVisual;

// The board view of a real game: forwards what the rules ask to the visual
// components of the board's entities (tile and companion per index, the link
// line, the flying stars, and the game entity's own PairlinkVisual). The
// entities are held by id and looked up at every call, since the entity
// manager may have freed one (a screen change) while the rules live on; a
// missing entity or component makes that call a no-op on the drawing while
// the base keeps the tile's state.
//
// A tile's state is its visual's: the visual moves on by itself when an
// animation ends (a removed tile becomes hidden, -1), and the rules read
// that state back to decide what a touch may select.
class PairlinkEntityView : public PairlinkBoardView
{
public:
    struct Entities
    {
        unsigned int game = 0;
        std::vector<unsigned int> items; // one per board index
        std::vector<unsigned int> shows; // the items' companions, same order
        unsigned int link = 0;
        std::vector<unsigned int> stars;
    };

    PairlinkEntityView(PairlinkAI& rules, Entities entities);

    // Ties every tile to its companion and to the rules, places the
    // companions on their tiles, hands the cell geometry to the link line
    // and the stars. `positions` are the tiles' entity positions by index.
    void Bind(const PairlinkCellGeometry& geometry, const std::vector<Pos>& positions, float scale);

    int GetItemState(int index) const override;
    void SetItemState(int index, int state, int eventId) override;
    void InvalidateItem(int index) override;
    void SetItemType(int index, int type, int attach) override;
    void SetItemStar(int index) override;
    void SetItemBomb(int index) override;
    void RefreshItemAttach(int index) override;
    void PlayItemAttachEffect(int index, const std::string& action) override;
    void DrawPathEx(const Pos& a, const Pos& b) override;
    void DrawGlow(const Pos& a, const Pos& b) override;
    void SetTimeOver(bool over) override;
    void SetFever(bool on) override;
    void LaunchStar(int index, float wait) override;

    PairlinkItemVisual* Item(int index) const;
    ItemShow* Show(int index) const;
    PairlinkLinkVisual* Link() const;
    PairlinkVisual* Board() const;

private:
    PairlinkAI& m_Rules;
    Entities m_Entities;
    PairlinkCellGeometry m_Geometry;
};

} // namespace Lumora
