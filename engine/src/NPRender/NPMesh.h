#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "NPMBufferRef.h"
#include "NPNode.h"

// A node that draws submeshes from client-memory vertex and index buffers
// through its program, with the current camera's matrices.
class NPMesh : public NPNode
{
    NP_DECLARE_RTTI

public:
    // Primitive codes; codes above 4 draw points.
    enum Primitive : uint32_t
    {
        kTriangles = 0,
        kTriangleStrip = 1,
        kLines = 2,
        kLineStrip = 3,
        kPoints = 4,
    };

    NPMesh() = default;
    ~NPMesh() override = default;

    void Render() override;
    virtual void RenderSubmesh(uint32_t submesh, NPMBufferRef* vertexRef, NPMBufferRef* indexRef);

    void SetPrimitive(uint32_t primitive) { m_uiPrimitive = primitive; }
    uint32_t GetPrimitive() const { return m_uiPrimitive; }
    void SetSubmeshCount(uint32_t count) { m_uiSubmeshCount = count; }
    uint32_t GetSubmeshCount() const { return m_uiSubmeshCount; }

    // Adds a reference (owned) and returns it.
    NPMBufferRef* AddBufferRef();
    const std::vector<std::unique_ptr<NPMBufferRef>>& GetBufferRefs() const { return m_refs; }

    static unsigned int GLPrimitive(uint32_t primitive);

private:
    uint32_t m_uiPrimitive = kTriangles;
    uint32_t m_uiSubmeshCount = 0;
    std::vector<std::unique_ptr<NPMBufferRef>> m_refs;
};
