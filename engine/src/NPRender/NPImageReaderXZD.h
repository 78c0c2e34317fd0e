#pragma once

#include "NPImageReader.h"

// The XZD header: 32 bytes, little-endian.
struct NPImageHeaderXZD
{
    static constexpr uint32_t kMagic = 0x20534444; // "DDS "
    static constexpr uint32_t kVersion = 65537;
    static constexpr uint32_t kSize = 32;

    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t reserved = 0;
    uint32_t pixelType = 0; // 1 L8, 2 RGBA5551, 3 RGB888, 4 RGBA8888
    uint32_t width = 0;
    uint32_t height = 0;
};

// The engine's raw pixel container: a header and rows top first, unpadded.
// An unknown pixel type gives a buffer of format 0 without pixel data.
class NPImageReaderXZD : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
    bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                  bool& mipmaps) override;

    static uint32_t FormatOf(uint32_t pixelType);
};
