#pragma once

#include "NPImageReader.h"

// The engine's PNG container: a 32-byte header the reader does not
// interpret, then a complete PNG stream.
class NPImageReaderPZD : public NPImageReader
{
public:
    static constexpr unsigned int kHeaderSize = 32;

    bool ReadFileSupport(const std::string& extension) const override;
    NPPixelBuffer* ReadFile(NPStream* stream) override;
};
