/*
 * Holds pixels as one run of bytes: face after face, and within a face its levels from the largest
 * down. Both constructors let Layout check the limits and fill the size and offset tables before
 * they touch m_data, and set m_bValid last, so a refused request stays invalid. The accessors find
 * their bytes through those tables, and Free empties everything except format, unit size and
 * palette.
 */
#include "NPPixelBuffer.h"

#include <utility>

#include "NPColorPalette.h"

NP_IMPLEMENT_RTTI(NPPixelBuffer, NPObjectRef)

NPPixelBuffer::NPPixelBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, uint32_t faces)
    : m_uiFormat(format), m_uiUnitSize(NPPixelFormat::GetUnitSize(format))
{
    if (levels == 0)
        levels = ComputeMipmapLevels(width, height);
    if (!Layout(width, height, levels, faces))
        return;
    m_data.assign(static_cast<size_t>(m_uiFaceSize) * faces, 0);
    m_bValid = true;
}

NPPixelBuffer::NPPixelBuffer(uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t>&& pixels)
    : m_uiFormat(format), m_uiUnitSize(NPPixelFormat::GetUnitSize(format))
{
    if (!Layout(width, height, 1, 1))
        return;
    // Layout has already filled the tables, so a mismatch must free them again. The caller's
    // vector is not moved from in that case.
    if (pixels.size() != m_uiFaceSize) {
        Free();
        return;
    }
    m_data = std::move(pixels);
    m_bValid = true;
}

bool NPPixelBuffer::Layout(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces)
{
    // A chain never has more levels than the full one.
    const uint32_t full = ComputeMipmapLevels(width, height);
    if (levels > full)
        levels = full;
    // Tested before the tables are sized; with sides up to 8192 there are at most 14 levels, which
    // keeps the shifts below in range.
    if (width > kMaxSide || height > kMaxSide || faces > 6)
        return false;

    m_widths.resize(levels);
    m_heights.resize(levels);
    m_offsets.assign(static_cast<size_t>(levels) + 1, 0);
    const bool compressed = NPPixelFormat::IsCompressed(m_uiFormat);
    uint64_t running = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        // The shorter side stops at 1 while the longer one still halves: 8x2 goes on to 4x1, 2x1
        // and 1x1.
        const uint32_t w = (width >> i) ? (width >> i) : 1;
        const uint32_t h = (height >> i) ? (height >> i) : 1;
        m_widths[i] = w;
        m_heights[i] = h;
        const uint64_t bits = static_cast<uint64_t>(m_uiUnitSize) * w * h;
        // Compressed unit sizes are in bits, hence the shift to bytes. An 8x2 chain at 4 bytes per
        // pixel gives offsets 0, 64, 80, 88 and 92.
        running += compressed ? (bits >> 3) : bits;
        m_offsets[i + 1] = static_cast<uint32_t>(running);
    }
    // The limit covers all faces together. One 8192x8192 level at 4 bytes per pixel is exactly
    // kMaxBytes and passes; its full chain does not.
    if (running * (faces ? faces : 1) > kMaxBytes) {
        m_widths.clear();
        m_heights.clear();
        m_offsets.clear();
        return false;
    }
    m_uiLevels = levels;
    m_uiFaces = faces;
    m_uiFaceSize = static_cast<uint32_t>(running);
    return true;
}

NPPixelBuffer::~NPPixelBuffer() = default;

uint32_t NPPixelBuffer::ComputeMipmapLevels(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return 0;
    // Counts halvings of the larger side down to 1: 8 gives 4 levels.
    uint32_t larger = width > height ? width : height;
    uint32_t levels = 1;
    while (larger >>= 1)
        ++levels;
    return levels;
}

uint8_t* NPPixelBuffer::operator()(uint32_t x, uint32_t y, uint32_t level, uint32_t face)
{
    if (NPPixelFormat::IsCompressed(m_uiFormat) || level >= m_uiLevels || face >= m_uiFaces)
        return nullptr;
    if (x >= m_widths[level] || y >= m_heights[level])
        return nullptr;
    // Computed in 64 bits so that the products cannot wrap before the bounds test below.
    const uint64_t offset = static_cast<uint64_t>(m_offsets[level]) + static_cast<uint64_t>(face) * m_uiFaceSize +
                            static_cast<uint64_t>(m_uiUnitSize) * (x + static_cast<uint64_t>(y) * m_widths[level]);
    return offset < m_data.size() ? m_data.data() + offset : nullptr;
}

bool NPPixelBuffer::Allocate(uint32_t levels, uint32_t faces, uint32_t faceSize)
{
    // The old contents go first, so a refused size leaves the buffer empty and invalid.
    Free();
    if (static_cast<uint64_t>(faceSize) * faces > kMaxBytes)
        return false;
    m_uiLevels = levels;
    m_uiFaces = faces;
    m_uiFaceSize = faceSize;
    m_widths.assign(levels, 0);
    m_heights.assign(levels, 0);
    m_offsets.assign(static_cast<size_t>(levels) + 1, 0);
    m_offsets[levels] = faceSize;
    m_data.assign(static_cast<size_t>(faceSize) * faces, 0);
    m_bValid = true;
    return true;
}

void NPPixelBuffer::Free()
{
    m_data.clear();
    m_widths.clear();
    m_heights.clear();
    m_offsets.clear();
    m_uiLevels = 0;
    m_uiFaces = 0;
    m_uiFaceSize = 0;
    m_bValid = false;
}

uint32_t NPPixelBuffer::GetWidth(uint32_t level) const
{
    return level < m_widths.size() ? m_widths[level] : 0;
}

uint32_t NPPixelBuffer::GetHeight(uint32_t level) const
{
    return level < m_heights.size() ? m_heights[level] : 0;
}

uint32_t NPPixelBuffer::GetLevelOffset(uint32_t level) const
{
    // The level count itself is a valid index here and yields the face size.
    return level < m_offsets.size() ? m_offsets[level] : 0;
}

uint32_t NPPixelBuffer::GetLevelSize(uint32_t level) const
{
    return level < m_uiLevels ? m_offsets[level + 1] - m_offsets[level] : 0;
}

uint8_t* NPPixelBuffer::GetLevelData(uint32_t level, uint32_t face)
{
    if (level >= m_uiLevels || face >= m_uiFaces || m_data.empty())
        return nullptr;
    return m_data.data() + static_cast<size_t>(face) * m_uiFaceSize + m_offsets[level];
}

void NPPixelBuffer::SetPalette(NPColorPalette* palette)
{
    if (m_pPalette.get() != palette)
        m_pPalette.reset(palette);
}
