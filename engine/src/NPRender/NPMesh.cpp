#include "NPMesh.h"

#include "NPCamera.h"
#include "NPGL.h"
#include "NPRender.h"
#include "NPRenderState.h"
#include "NPShaderProgram.h"

NP_IMPLEMENT_RTTI(NPMesh, NPRenderObject)

unsigned int NPMesh::GLPrimitive(uint32_t primitive)
{
    switch (primitive) {
    case kTriangles: return GL_TRIANGLES;
    case kTriangleStrip: return GL_TRIANGLE_STRIP;
    case kLines: return GL_LINES;
    case kLineStrip: return GL_LINE_STRIP;
    default: return GL_POINTS;
    }
}

NPMBufferRef* NPMesh::AddBufferRef()
{
    m_refs.push_back(std::make_unique<NPMBufferRef>());
    return m_refs.back().get();
}

void NPMesh::Render()
{
    // A mesh without a program has nothing to draw with.
    NPRenderState& state = NPRenderState::Current();
    // A program that does not link draws nothing; its log is in the trace.
    if (IsEnabled() && m_pProgram) {
        for (const NPOwned<NPProperty>& property : m_properties)
            if (property)
                property->Apply(state);
    }
    if (IsEnabled() && m_pProgram && m_pProgram->Bind(state)) {
        NPCamera* camera = NPRender::GetCamera();
        const NPMatrix4x4 matrix =
            camera ? camera->GetProjection() * camera->GetViewMatrix() * m_worldMatrix : m_worldMatrix;
        m_pProgram->SetMVP(state, matrix.m);
        NPMBufferRef* vertexRef = nullptr;
        NPMBufferRef* indexRef = nullptr;
        for (const auto& ref : m_refs) {
            NPMBuffer* buffer = ref->GetMBuffer();
            if (!buffer)
                continue;
            if (!vertexRef && buffer->GetUsage() == NPMBuffer::kVertex)
                vertexRef = ref.get();
            if (!indexRef && buffer->GetUsage() == NPMBuffer::kIndex)
                indexRef = ref.get();
        }
        for (uint32_t s = 0; s < m_uiSubmeshCount; ++s)
            RenderSubmesh(s, vertexRef, indexRef);
        // Bypassed, the renderer behaves as it did without the cache, which
        // left no program or array behind; cached, the next draw finds them.
        if (state.IsBypassed()) {
            state.UseProgram(0);
            for (int semantic = 0; semantic < NPSemantic::kCount; ++semantic)
                if (NPShaderProgramAttr* attr = m_pProgram->GetAttr(semantic))
                    state.EnableAttrib(attr->GetLocation(), false);
        }
    }
    NPNode::Render();
}

void NPMesh::RenderSubmesh(uint32_t submesh, NPMBufferRef* vertexRef, NPMBufferRef* indexRef)
{
    if (!m_pProgram)
        return;
    NPRenderState& state = NPRenderState::Current();
    for (const auto& ref : m_refs)
        if (ref.get() != indexRef)
            m_pProgram->SetVertexBuffer(*ref, submesh, state);
    const GLenum primitive = GLPrimitive(m_uiPrimitive);
    if (indexRef) {
        NPMBuffer* buffer = indexRef->GetMBuffer();
        const NPMBuffer::Region* region = indexRef->GetRegion(submesh);
        const auto& elements = buffer->GetElementSet().GetElements();
        if (!region || elements.empty() || !buffer->GetData())
            return;
        const uint32_t stride = buffer->GetElementSet().GetStride();
        // Never read indices past the end of the buffer.
        const uint64_t end = (static_cast<uint64_t>(region->start) + region->count) * stride;
        if (end > buffer->GetSize())
            return;
        state.DrawElements(primitive, static_cast<int>(region->count), NPElement::GLType(elements[0].type),
                           buffer->GetData() + static_cast<size_t>(region->start) * stride);
        return;
    }
    if (!vertexRef)
        return; // neither vertices nor indices: nothing to draw
    const NPMBuffer::Region* region = vertexRef->GetRegion(submesh);
    NPMBuffer* buffer = vertexRef->GetMBuffer();
    const uint32_t stride = buffer ? buffer->GetElementSet().GetStride() : 0;
    // Never draw vertices past the end of the buffer.
    if (!region || stride == 0 || (static_cast<uint64_t>(region->start) + region->count) * stride > buffer->GetSize())
        return;
    state.DrawArrays(primitive, 0, static_cast<int>(region->count));
}
