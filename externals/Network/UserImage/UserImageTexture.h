#pragma once

#include <cstdint>

#include "NPOwned.h"
#include "NPPixelBuffer.h"
#include "NPPixelFormat.h"

// A decoded avatar: owns its pixel buffer, which remote pictures copy into
// textures of their own.
class UserImageTexture
{
public:
    explicit UserImageTexture(NPOwned<NPPixelBuffer> pixels) : m_pixels(std::move(pixels)) {}

    uint32_t GetSrcWidth() const { return m_pixels->GetWidth(); }
    uint32_t GetWidth() const { return m_pixels->GetWidth(); }
    uint32_t GetSrcHeight() const { return m_pixels->GetHeight(); }
    uint32_t GetHeight() const { return m_pixels->GetHeight(); }
    NPPixelFormat::Code GetPixelFormat() const { return static_cast<NPPixelFormat::Code>(m_pixels->GetFormat()); }
    const uint8_t* GetTexData() const { return m_pixels->GetData(); }

private:
    NPOwned<NPPixelBuffer> m_pixels; // never null
};
