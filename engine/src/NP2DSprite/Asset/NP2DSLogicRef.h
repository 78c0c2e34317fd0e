#pragma once

#include <cstdint>

#include "NP2DSTransRef.h"
#include "NPVector2.h"

// Marks one cell of a scene layer's grid as a logical area with a numeric
// id. It is hit-tested as the cell's diamond and drawn as a translucent
// diamond in the colour of its id.
class NP2DSLogicRef : public NP2DSTransRef
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kPaletteSize = 10;

    explicit NP2DSLogicRef(NP2DSAssetFile* file);
    ~NP2DSLogicRef() override = default;

    void Clone(NPObjectRef* source) override;
    // (0, 0, CellW, CellH) of the parent layer; empty without a layer parent.
    NPRect GetOrignBounding() override;
    // Inside the transformed cell diamond (edges count as inside).
    bool WasPointInside(int32_t x, int32_t y) override;
    void SubRender(const NPMatrix4x4& matrix, const RParam& parent) override;

    // The diamond's corners left, top, right, bottom before transformation;
    // false without a scene-layer parent.
    bool GetDiamond(NPVector2 corners[4]) const;
    // The palette colour of a logic id; black for ids past the palette.
    static NPColor LogicColor(uint32_t id);

    uint32_t m_uLogic = 0;
};
