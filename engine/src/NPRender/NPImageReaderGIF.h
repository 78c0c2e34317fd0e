#pragma once

#include "NPImageReader.h"

// GIF through giflib: the first image, placed at its offset on the logical
// screen and clipped to it, as opaque RGBA 8 8 8 8 of the screen's size.
// The rest of the screen takes the background colour. Transparency is
// ignored.
class NPImageReaderGIF : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
};
