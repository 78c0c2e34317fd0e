/*
 * Requires the whole fixed-size header, then passes the same stream to the PNG decoder, which
 * starts wherever the header read stopped.
 */
#include "NPImageReaderPZD.h"

#include "NPImageInput.h"
#include "NPImageReaderPNG.h"

bool NPImageReaderPZD::ReadFileSupport(const std::string& extension) const
{
    return MatchExtension(extension, ".pzd");
}

NPPixelBuffer* NPImageReaderPZD::ReadFile(NPStream* stream)
{
    NPImageInput in(stream);
    uint8_t header[kHeaderSize];
    if (!in.Read(header, sizeof header))
        return nullptr;
    return NPImageReaderPNG::Decode(stream);
}
