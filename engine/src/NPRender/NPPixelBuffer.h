#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "NPColorPalette.h"
#include "NPObjectRef.h"
#include "NPOwned.h"
#include "NPPixelFormat.h"

// Decoded pixels with their mipmap levels (and six faces for a cube map).
// Level i of a face starts at offset i of the level table; the last entry
// of that table is the face size.
class NPPixelBuffer : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    // Images may come from downloaded updates: a buffer never holds more than
    // this, and a larger request allocates nothing (IsValid is false).
    static constexpr uint32_t kMaxSide = 8192;
    static constexpr uint64_t kMaxBytes = 256ull << 20;

    // A level count of 0 means the full mipmap chain.
    NPPixelBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, uint32_t faces);
    // One level of one face holding `pixels`, taken over without a copy;
    // invalid (nothing held) unless they are exactly that level's bytes.
    NPPixelBuffer(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t>&& pixels);
    ~NPPixelBuffer() override;

    static uint32_t ComputeMipmapLevels(uint32_t width, uint32_t height);

    // Address of pixel (x, y) of a level of a face; null for compressed
    // formats and for addresses outside the data.
    uint8_t* operator()(uint32_t x, uint32_t y, uint32_t level = 0, uint32_t face = 0);

    // (Re)allocates the zero-filled data and the level tables for the current
    // format and level-0 size; false (and nothing held) when the size is
    // over the limits.
    bool Allocate(uint32_t levels, uint32_t faces, uint32_t faceSize);
    void Free();

    bool IsValid() const { return m_bValid; }
    uint32_t GetFormat() const { return m_uiFormat; }
    uint32_t GetUnitSize() const { return m_uiUnitSize; }
    uint32_t GetLevelCount() const { return m_uiLevels; }
    uint32_t GetFaceCount() const { return m_uiFaces; }
    uint32_t GetFaceSize() const { return m_uiFaceSize; }
    uint32_t GetWidth(uint32_t level = 0) const;
    uint32_t GetHeight(uint32_t level = 0) const;
    uint32_t GetLevelOffset(uint32_t level) const;
    uint32_t GetLevelSize(uint32_t level) const;
    uint8_t* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    size_t GetDataSize() const { return m_data.size(); }
    // Start of a level of a face, or null.
    uint8_t* GetLevelData(uint32_t level, uint32_t face = 0);

    // Attaches an owned palette (the previous one is deleted).
    void SetPalette(NPColorPalette* palette);
    NPColorPalette* GetPalette() const { return m_pPalette.get(); }

private:
    // Fills the level tables for the format and level-0 size; false (tables
    // empty) when the size is over the limits.
    bool Layout(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces);

    uint32_t m_uiFormat;
    uint32_t m_uiUnitSize;
    uint32_t m_uiLevels = 0;
    uint32_t m_uiFaces = 0;
    uint32_t m_uiFaceSize = 0;
    std::vector<uint8_t> m_data;
    std::vector<uint32_t> m_widths;
    std::vector<uint32_t> m_heights;
    std::vector<uint32_t> m_offsets; // levels + 1 entries
    NPOwned<NPColorPalette> m_pPalette;
    bool m_bValid = false;
};
