#include "NPImageReader.h"

#include <cctype>

#include "NPPixelBuffer.h"

bool NPImageReader::ReadHead(NPStream*, uint32_t&, uint32_t&, uint32_t&, uint32_t&, bool&)
{
    return false;
}

bool NPImageReader::MatchExtension(const std::string& extension, const char* lower)
{
    if (extension == lower)
        return true;
    std::string upper(lower);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == upper;
}

bool NPImageReader::SizeAllowed(uint64_t width, uint64_t height)
{
    return width <= NPPixelBuffer::kMaxSide && height <= NPPixelBuffer::kMaxSide;
}
