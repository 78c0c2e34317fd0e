#pragma once

#include <cstdint>
#include <vector>

#include "NPElementSet.h"
#include "NPObjectRef.h"

// Vertex or index data in client memory, described by an element set.
// OpenGL draws straight from this memory; there is no GPU buffer object.
class NPMBuffer : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    enum Usage : uint32_t
    {
        kVertex = 0,
        kIndex = 1,
    };

    struct Region
    {
        uint32_t start = 0; // first vertex or index
        uint32_t count = 0;
    };

    // Copies (and so recomputes) the set and allocates count x stride bytes;
    // with makeRegion one region {0, count} is added. `tag` is stored only.
    NPMBuffer(const NPElementSet& elements, uint32_t count, uint8_t tag, Usage usage, bool makeRegion);
    ~NPMBuffer() override = default;

    virtual void CreateGLBuffer();
    virtual void DeleteGLBuffer();
    void DoBind() {}
    void UnBind() {}

    // Copies `length` bytes to `offset`. Writes beyond the block are cut off.
    void Upload(uint32_t offset, uint32_t length, const void* source);

    Usage GetUsage() const { return m_eUsage; }
    uint8_t GetTag() const { return m_uTag; }
    const NPElementSet& GetElementSet() const { return m_elements; }
    uint32_t GetSize() const { return m_uiSize; }
    uint8_t* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }

    std::vector<Region>& GetRegions() { return m_regions; }
    const std::vector<Region>& GetRegions() const { return m_regions; }

private:
    Usage m_eUsage;
    uint8_t m_uTag;
    NPElementSet m_elements;
    uint32_t m_uiSize;
    std::vector<uint8_t> m_data;
    std::vector<Region> m_regions;
};
