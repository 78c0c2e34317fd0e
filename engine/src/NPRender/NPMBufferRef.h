#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "NPBase.h"
#include "NPMBuffer.h"

// Binds a buffer into a mesh: one semantic per element of the buffer and,
// per submesh, the index of the buffer region it draws. The buffer is not
// owned.
class NPMBufferRef : public NPBase
{
public:
    struct SemanticEntry
    {
        std::string name;
        uint32_t index = 0;
        uint32_t number = 0; // NPSemantic number
    };

    NPMBufferRef() = default;
    virtual ~NPMBufferRef() = default;

    // Keeps the entries both element counts share; the rest start empty.
    void SetMBuffer(NPMBuffer* buffer);
    NPMBuffer* GetMBuffer() const { return m_pBuffer; }

    // Names element i by (base name, index); the number comes from NPSemantic.
    void SetSemantic(size_t element, const std::string& name, uint32_t index);
    std::vector<SemanticEntry>& GetSemantics() { return m_semantics; }
    const std::vector<SemanticEntry>& GetSemantics() const { return m_semantics; }

    // Keeps the region indices both counts share; new ones are 0.
    void SetSubmeshCount(uint32_t count);
    uint32_t GetSubmeshCount() const { return static_cast<uint32_t>(m_regionIndices.size()); }
    void SetRegionIndex(uint32_t submesh, uint32_t region);
    uint32_t GetRegionIndex(uint32_t submesh) const;

    // The buffer region submesh s draws; null when the buffer, the submesh or
    // the region does not exist.
    const NPMBuffer::Region* GetRegion(uint32_t submesh) const;

private:
    NPMBuffer* m_pBuffer = nullptr;
    std::vector<SemanticEntry> m_semantics;
    std::vector<uint32_t> m_regionIndices;
};
