/*
 * Ties a buffer to semantic names for its elements and to one region index per submesh. The buffer
 * must be set before the semantics, because its element count sizes their table.
 */
#include "NPMBufferRef.h"

#include "NPSemantic.h"

void NPMBufferRef::SetMBuffer(NPMBuffer* buffer)
{
    if (buffer == m_pBuffer)
        return;
    // A new buffer with the same element count keeps the semantics already set; null drops them.
    if (!buffer)
        m_semantics.clear();
    else if (buffer->GetElementSet().GetCount() != m_semantics.size())
        m_semantics.resize(buffer->GetElementSet().GetCount());
    m_pBuffer = buffer;
}

void NPMBufferRef::SetSemantic(size_t element, const std::string& name, uint32_t index)
{
    if (element >= m_semantics.size())
        return;
    SemanticEntry& entry = m_semantics[element];
    entry.name = name;
    entry.index = index;
    entry.number = static_cast<uint32_t>(NPSemantic::NameToGUID(name, index));
}

void NPMBufferRef::SetSubmeshCount(uint32_t count)
{
    if (count == m_regionIndices.size())
        return;
    // Added submeshes start at region 0, and existing ones keep their index.
    m_regionIndices.resize(count, 0);
    if (count == 0)
        m_regionIndices.shrink_to_fit();
}

void NPMBufferRef::SetRegionIndex(uint32_t submesh, uint32_t region)
{
    if (submesh < m_regionIndices.size())
        m_regionIndices[submesh] = region;
}

uint32_t NPMBufferRef::GetRegionIndex(uint32_t submesh) const
{
    return submesh < m_regionIndices.size() ? m_regionIndices[submesh] : 0;
}

const NPMBuffer::Region* NPMBufferRef::GetRegion(uint32_t submesh) const
{
    if (!m_pBuffer || submesh >= m_regionIndices.size())
        return nullptr;
    const uint32_t index = m_regionIndices[submesh];
    const auto& regions = m_pBuffer->GetRegions();
    // The pointer refers into the buffer's own vector, so adding regions there can invalidate it.
    // An index past the end gives null, whereas GetRegionIndex falls back to 0 for an unknown
    // submesh.
    return index < regions.size() ? &regions[index] : nullptr;
}
