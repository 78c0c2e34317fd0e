/*
 * Draws ranges of the batcher's buffers under render states that can change before each call. The
 * constructor builds the property objects once and hands them to the base class, keeping raw
 * pointers so that the setters write into them in place. The batcher's two meshes share one vertex
 * buffer, and its region lives in that buffer, so a region set through one mesh replaces the
 * other's and must be set again before each draw.
 */
#include "NP2DSRenderMesh.h"

#include "NPMBuffer.h"
#include "NPPropertyA.h"
#include "NPPropertyC.h"
#include "NPPropertyT.h"
#include "NPPropertyZ.h"
#include "NPSemantic.h"

NP2DSRenderMesh::NP2DSRenderMesh(NPMBuffer* vertexBuffer, NPMBuffer* indexBuffer)
    : m_pVertexBuffer(vertexBuffer), m_pIndexBuffer(indexBuffer)
{
    NPMBufferRef* vertexRef = AddBufferRef();
    vertexRef->SetMBuffer(vertexBuffer);
    vertexRef->SetSemantic(0, NPSemantic::POSITION(), 0);
    vertexRef->SetSemantic(1, NPSemantic::TEXCOORD(), 0);
    vertexRef->SetSemantic(2, NPSemantic::COLOR(), 0);
    vertexRef->SetSubmeshCount(1);
    NPMBufferRef* indexRef = AddBufferRef();
    indexRef->SetMBuffer(indexBuffer);
    indexRef->SetSemantic(0, NPSemantic::INDEX(), 0);
    indexRef->SetSubmeshCount(1);
    SetSubmeshCount(1);

    auto blend = NPMakeOwned<NPPropertyA>();
    blend->m_uEnabled = 1;
    auto cull = NPMakeOwned<NPPropertyC>();
    // With culling off, a primitive shows whichever way its vertices wind, as a mirrored quad's
    // do.
    cull->m_uiMode = NPPropertyC::kNone;
    auto texture = NPMakeOwned<NPPropertyT>();
    NPPropertyT::Unit* unit = texture->GetUnit(0);
    unit->filter = 0;
    unit->wrap = 1;
    auto depth = NPMakeOwned<NPPropertyZ>();
    depth->m_uEnabled = 1;
    depth->m_uWrite = 1;
    // The raw pointers must be read before the moves below, which give the objects away.
    m_pBlend = blend.get();
    m_pTexture = texture.get();
    m_pDepth = depth.get();
    SetProperty(NPProperty::kA, std::move(blend));
    SetProperty(NPProperty::kC, std::move(cull));
    SetProperty(NPProperty::kT, std::move(texture));
    SetProperty(NPProperty::kZ, std::move(depth));
}

void NP2DSRenderMesh::SetAlphaBlend(bool enabled)
{
    m_pBlend->m_uEnabled = enabled ? 1 : 0;
}

void NP2DSRenderMesh::SetDepthTest(bool enabled)
{
    m_pDepth->m_uEnabled = enabled ? 1 : 0;
}

void NP2DSRenderMesh::SetSrcABM(uint32_t mode)
{
    // The batcher sets the factors for blended packs only; earlier ones stay here unused while
    // blending is off.
    m_pBlend->m_uiSrc = mode;
}

void NP2DSRenderMesh::SetDstABM(uint32_t mode)
{
    m_pBlend->m_uiDst = mode;
}

void NP2DSRenderMesh::SetFilter(uint32_t filter)
{
    m_pTexture->GetUnit(0)->filter = filter;
}

void NP2DSRenderMesh::SetBaseTexture(NPTexture* texture)
{
    m_pTexture->GetUnit(0)->texture = texture;
}

namespace {

void SetRegion(NPMBuffer* buffer, uint16_t first, uint16_t count)
{
    auto& regions = buffer->GetRegions();
    // A buffer without a region gets its first one here.
    if (regions.empty())
        regions.resize(1);
    regions[0].start = first;
    regions[0].count = count;
}

} // namespace

void NP2DSRenderMesh::SetVBRegion(uint16_t first, uint16_t count)
{
    SetRegion(m_pVertexBuffer, first, count);
}

void NP2DSRenderMesh::SetIBRegion(uint16_t first, uint16_t count)
{
    SetRegion(m_pIndexBuffer, first, count);
}

void NP2DSRenderMesh::RenderLine()
{
    SetPrimitive(kLines);
    Render();
}

void NP2DSRenderMesh::RenderPoly()
{
    // Quads come here too: the quad index buffer makes triangles 0, 1, 2 and 0, 3, 1 of each four
    // corners.
    SetPrimitive(kTriangles);
    Render();
}
