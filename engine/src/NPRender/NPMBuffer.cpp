/*
 * Keeps a zero-filled block of client memory sized from the element stride, which can be released,
 * allocated again and partly overwritten.
 */
#include "NPMBuffer.h"

#include <cstring>

NP_IMPLEMENT_RTTI(NPMBuffer, NPObjectRef)

NPMBuffer::NPMBuffer(const NPElementSet& elements, uint32_t count, uint8_t tag, Usage usage, bool makeRegion)
    : m_eUsage(usage), m_uTag(tag), m_elements(elements), m_uiSize(count * m_elements.GetStride())
{
    m_data.assign(m_uiSize, 0);
    if (makeRegion)
        m_regions.push_back(Region{0, count});
}

void NPMBuffer::CreateGLBuffer()
{
    m_data.assign(m_uiSize, 0);
}

void NPMBuffer::DeleteGLBuffer()
{
    // Clearing alone would keep the capacity; m_uiSize stays, so CreateGLBuffer can allocate the
    // same size again.
    m_data.clear();
    m_data.shrink_to_fit();
}

void NPMBuffer::Upload(uint32_t offset, uint32_t length, const void* source)
{
    if (!source || offset >= m_data.size())
        return;
    const size_t room = m_data.size() - offset;
    // For a 100-byte block, 8 bytes at offset 96 are cut to 4.
    std::memcpy(m_data.data() + offset, source, length < room ? length : room);
}
