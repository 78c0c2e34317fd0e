#pragma once

#include "NPImageReader.h"

// PNG through libpng: 8-bit samples (1, 2 and 4-bit grey expanded, 16-bit
// refused), palettes expanded to RGB, transparency entries turned into an
// alpha channel. A damaged stream gives null: libpng's errors return to a
// recovery point in the reader.
class NPImageReaderPNG : public NPImageReader
{
public:
    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;

    // Decodes a PNG stream from the current position (used by the PZD reader).
    static NPPixelBuffer* Decode(NPStream* stream);
};
