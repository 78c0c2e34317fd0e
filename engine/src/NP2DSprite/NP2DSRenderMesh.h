#pragma once

#include <cstdint>

#include "NPMesh.h"

class NPMBuffer;
class NPPropertyA;
class NPPropertyT;
class NPPropertyZ;
class NPTexture;

// One of the batcher's two meshes: the shared vertex buffer bound to
// POSITION, TEXCOORD0 and COLOR, an index buffer, one submesh, and its own
// render states (blending, no culling, one texture stage, depth test).
class NP2DSRenderMesh : public NPMesh
{
public:
    NP2DSRenderMesh(NPMBuffer* vertexBuffer, NPMBuffer* indexBuffer);
    ~NP2DSRenderMesh() override = default;

    void SetAlphaBlend(bool enabled);
    void SetDepthTest(bool enabled);
    void SetSrcABM(uint32_t mode);
    void SetDstABM(uint32_t mode);
    void SetFilter(uint32_t filter);
    void SetBaseTexture(NPTexture* texture);
    void SetVBRegion(uint16_t first, uint16_t count);
    void SetIBRegion(uint16_t first, uint16_t count);

    void RenderLine();
    void RenderPoly();

private:
    NPMBuffer* m_pVertexBuffer; // the batcher's
    NPMBuffer* m_pIndexBuffer;  // the batcher's
    // The property slots of NPRenderObject own these three.
    NPPropertyA* m_pBlend;
    NPPropertyT* m_pTexture;
    NPPropertyZ* m_pDepth;
};
