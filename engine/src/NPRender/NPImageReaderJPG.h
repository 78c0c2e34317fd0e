#pragma once

#include "NPImageReader.h"

// JPEG (baseline and progressive) through libjpeg, decoded to RGBA 8 8 8 8.
// Streams of other than 1 or 3 components are refused; a damaged stream
// gives null.
class NPImageReaderJPG : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
};
