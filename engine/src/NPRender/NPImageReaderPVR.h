#pragma once

#include "NPImageReader.h"

// The legacy PVR header: thirteen little-endian u32 values.
struct NPImageHeaderPVR
{
    static constexpr uint32_t kTag = 0x21525650; // "PVR!"

    uint32_t headerSize = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t mipmapCount = 0;
    uint32_t flags = 0; // low byte: pixel type
    uint32_t dataSize = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t tag = 0;
    uint32_t surfaceCount = 0;
};

// Legacy PVR files: 16-bit, RGB(A) 8-bit and PVRTC 2/4 bpp, with mipmaps.
// Uncompressed levels are stored bottom row first and flipped on reading.
class NPImageReaderPVR : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
    bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                  bool& mipmaps) override;

    // The format code of a pixel type, 0 when refused.
    static uint32_t FormatOf(uint32_t pixelType, uint32_t alphaMask);
};
