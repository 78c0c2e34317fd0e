#pragma once

#include "NPImageReader.h"

// The BMP file and information headers (54 bytes, little-endian).
struct NPImageHeaderBMP
{
    static constexpr uint16_t kMagic = 0x4D42; // "BM"
    static constexpr uint32_t kHeadersSize = 54;

    uint16_t magic = 0;
    uint32_t fileSize = 0;
    uint32_t reserved = 0;
    uint32_t dataOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0; // positive: bottom row first
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPixelsPerMeter = 0;
    int32_t yPixelsPerMeter = 0;
    uint32_t coloursUsed = 0;
    uint32_t coloursImportant = 0;
};

// Uncompressed BMP of 4, 8, 24 or 32 bits, decoded to RGB 8 8 8 (4, 8 and
// 24 bits) or RGBA 8 8 8 8 with opaque alpha (32 bits).
class NPImageReaderBMP : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
    bool ReadHead(NPStream* stream, uint32_t& width, uint32_t& height, uint32_t& format, uint32_t& faces,
                  bool& mipmaps) override;
};
