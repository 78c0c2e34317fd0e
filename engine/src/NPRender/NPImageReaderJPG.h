#pragma once

#include "NPImageReader.h"

// JPEG through libjpeg (sequential and progressive, Huffman- or
// arithmetic-coded), decoded to RGBA 8 8 8 8 as libjpeg decodes it.
// Streams of other than 1 or 3 components are refused, and so is a large
// stated size its data could not fill; a stream libjpeg cannot decode gives
// null.
class NPImageReaderJPG : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
};
