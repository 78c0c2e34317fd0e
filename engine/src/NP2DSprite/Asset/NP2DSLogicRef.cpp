/*
 * Draws and hit-tests one grid cell as a diamond sized by the parent layer's CellW and CellH.
 * GetDiamond supplies the untransformed corners to both SubRender and WasPointInside, which place
 * them with m_worldMatrix. SubRender refreshes that matrix through CalFinalM, so a hit test
 * answers for the placement last calculated.
 */
#include "NP2DSLogicRef.h"

#include "NP2DSRenderUtil.h"
#include "NP2DSSceneLayer.h"

NP_IMPLEMENT_RTTI(NP2DSLogicRef, NP2DSTransRef)

namespace {
const NPColor kPalette[NP2DSLogicRef::kPaletteSize] = {
    {1.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.0f, 0.5f},
    {0.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 0.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.0f, 0.5f},
    {0.0f, 0.0f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.5f},
};

NPVector2 Transform(const NPMatrix4x4& m, const NPVector2& p)
{
    return NPVector2(m.m[0] * p.x + m.m[4] * p.y + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[13]);
}
} // namespace

NP2DSLogicRef::NP2DSLogicRef(NP2DSAssetFile* file) : NP2DSTransRef(file) {}

void NP2DSLogicRef::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSLogicRef>(source);
    if (other == nullptr || other == this)
        return;
    NP2DSTransRef::Clone(source);
    m_uLogic = other->m_uLogic;
}

NPColor NP2DSLogicRef::LogicColor(uint32_t id)
{
    // Id 9 gives the last palette entry; ids from 10 up fall back to black instead of reading past
    // the table.
    return id < kPaletteSize ? kPalette[id] : NPColor::Black;
}

bool NP2DSLogicRef::GetDiamond(NPVector2 corners[4]) const
{
    const auto* layer = NPObjectRef::DynamicCast<NP2DSSceneLayer>(m_pParent);
    if (layer == nullptr)
        return false;
    // The halves are taken in integers before they become coordinates.
    const float w = layer->CellW;
    const float h = layer->CellH;
    const float hw = static_cast<float>(layer->CellW / 2);
    const float hh = static_cast<float>(layer->CellH / 2);
    // The order runs round the outline, which WasPointInside relies on. A 64 by 32 cell gives
    // (0,16), (32,0), (64,16), (32,32).
    corners[0] = NPVector2(0.0f, hh);
    corners[1] = NPVector2(hw, 0.0f);
    corners[2] = NPVector2(w, hh);
    corners[3] = NPVector2(hw, h);
    return true;
}

NPRect NP2DSLogicRef::GetOrignBounding()
{
    const auto* layer = NPObjectRef::DynamicCast<NP2DSSceneLayer>(m_pParent);
    if (layer == nullptr)
        return NPRect::Empty;
    return NPRect(0, 0, layer->CellW, layer->CellH);
}

bool NP2DSLogicRef::WasPointInside(int32_t x, int32_t y)
{
    NPVector2 corners[4];
    if (!GetDiamond(corners))
        return false;
    NPVector2 v[5];
    for (int i = 0; i < 4; ++i)
        v[i] = Transform(m_worldMatrix, corners[i]);
    v[4] = v[0];
    const NPVector2 p(static_cast<float>(x), static_cast<float>(y));
    for (int i = 0; i < 4; ++i) {
        const NPVector2 edge = v[i + 1] - v[i];
        const NPVector2 toPoint = v[i] - p;
        // The sign tells the side of the edge. On the first edge of an untransformed 64 by 32
        // cell, the centre (32,16) gives (-16)(-32) - 32*0 = 512 and passes, while (0,0) gives
        // (-16)*0 - 32*16 = -512 and is rejected.
        if (edge.y * toPoint.x - edge.x * toPoint.y < 0.0f)
            return false;
    }
    return true;
}

void NP2DSLogicRef::SubRender(const NPMatrix4x4& matrix, const RParam& parent)
{
    CalFinalM(matrix);
    NPColor colour = LogicColor(m_uLogic);
    colour.a *= parent.colour.a;
    NPVector2 corners[4];
    if (!GetDiamond(corners))
        return;
    // The two triangles share the diagonal from top to bottom and together fill the diamond.
    const NPVector2 first[3] = {corners[0], corners[1], corners[3]};
    const NPVector2 second[3] = {corners[2], corners[1], corners[3]};
    NP2DSRenderUtil::DrawPoly(first, m_worldMatrix, colour);
    NP2DSRenderUtil::DrawPoly(second, m_worldMatrix, colour);
}
