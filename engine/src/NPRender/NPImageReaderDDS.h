#pragma once

#include "NPImageReader.h"

// The DDS header as far as the reader checks it (after the 4-byte magic).
struct NPImageHeaderDDS
{
    static constexpr uint32_t kMagic = 0x20534444; // "DDS "
    static constexpr uint32_t kHeaderSize = 124;
    static constexpr uint32_t kRequiredFlags = 0x1007; // caps, height, width, pixel format
    static constexpr uint32_t kDepthFlag = 0x800000;
    static constexpr uint32_t kFourCCFlag = 0x4;
    static constexpr uint32_t kRGBFlag = 0x40;
    static constexpr uint32_t kAlphaPixelsFlag = 0x1;
    static constexpr uint32_t kCapsAccepted = 0x8 | 0x1000 | 0x400000;
    static constexpr uint32_t kCaps2Volume = 0x200000;
    static constexpr uint32_t kCaps2Cubemap = 0x200;
    static constexpr uint32_t kCaps2AllFaces = 0xFC00;

    uint32_t size = 0;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t pitch = 0;
    uint32_t depth = 0;
    uint32_t mipmapCount = 0;
    uint32_t pfSize = 0;
    uint32_t pfFlags = 0;
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
    uint32_t caps = 0;
    uint32_t caps2 = 0;
};

// Uncompressed DDS (8, 16, 24, 32 bits), with mipmaps and cube maps of all
// six faces. DXT-compressed and volume files are refused.
class NPImageReaderDDS : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
    bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                  bool& mipmaps) override;
};
