/*
 * Gives the image readers their shared size limits, extension matching and pixel allocation. A
 * reader checks the stated sides, works out the bytes needed, and only then asks for a buffer, or
 * grows a row store and hands it over whole. Both ways of allocating add to a per-thread byte
 * counter.
 */
#include "NPImageReader.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "NPGL.h"
#include "NPPixelBuffer.h"

namespace {

thread_local uint64_t t_allocatedPixelBytes = 0;

} // namespace

bool NPImageReader::ReadHead(NPStream*, uint32_t&, uint32_t&, uint32_t&, uint32_t&, bool&)
{
    return false;
}

uint32_t NPImageReader::MaxSide()
{
    // Without a current context the GL dispatch answers nothing and the
    // value stays 0.
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    const uint32_t limit = side > 0 ? static_cast<uint32_t>(side) : kNoContextMaxSide;
    return limit < NPPixelBuffer::kMaxSide ? limit : NPPixelBuffer::kMaxSide;
}

uint64_t NPImageReader::AllocatedPixelBytes()
{
    return t_allocatedPixelBytes;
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
    const uint32_t limit = MaxSide();
    return width <= limit && height <= limit;
}

uint64_t NPImageReader::PixelBytes(uint32_t width, uint32_t height, uint32_t format, uint32_t levels, uint32_t faces)
{
    const uint32_t full = NPPixelBuffer::ComputeMipmapLevels(width, height);
    // Clamping to the full chain also keeps the shifts below small.
    if (levels == 0 || levels > full)
        levels = full;
    // Compressed formats give their unit size in bits per pixel.
    const bool compressed = NPPixelFormat::IsCompressed(format);
    const uint64_t unit = NPPixelFormat::GetUnitSize(format);
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        // A side that shifts down to 0 counts as 1, so a 4 by 1 image has levels of 4 by 1, 2 by 1
        // and 1 by 1.
        const uint64_t w = (width >> i) ? (width >> i) : 1;
        const uint64_t h = (height >> i) ? (height >> i) : 1;
        bytes += compressed ? (unit * w * h) >> 3 : unit * w * h;
    }
    return bytes * faces;
}

NPOwned<NPPixelBuffer> NPImageReader::NewPixelBuffer(uint32_t width, uint32_t height, uint32_t format, uint32_t levels,
                                                     uint32_t faces)
{
    auto buffer = NPMakeOwned<NPPixelBuffer>(width, height, format, levels, faces);
    // Counted before the validity test, so a refused buffer still adds the data size it reports.
    t_allocatedPixelBytes += buffer->GetDataSize();
    if (!buffer->IsValid())
        return nullptr;
    return buffer;
}

NPOwned<NPPixelBuffer> NPImageReader::NewPixelBuffer(uint32_t width, uint32_t height, uint32_t format,
                                                     std::vector<uint8_t>&& pixels)
{
    // Nothing is counted here, since GrowRows has already counted the store's memory.
    auto buffer = NPMakeOwned<NPPixelBuffer>(width, height, format, std::move(pixels));
    if (!buffer->IsValid())
        return nullptr;
    return buffer;
}

uint8_t* NPImageReader::GrowRows(std::vector<uint8_t>& store, size_t bytes, size_t whole)
{
    const size_t size = store.size() + bytes;
    if (size > store.capacity()) {
        // With a full capacity of 100, a 40-byte row and a whole of 1000, this reserves 200; with
        // a whole of 150 it reserves 150.
        store.reserve(std::max(size, std::min(whole, 2 * store.capacity())));
        // Adds the full new capacity, not just the increase, because reserve allocates a fresh
        // block and moves the rows into it.
        t_allocatedPixelBytes += store.capacity();
    }
    store.resize(size);
    // The pointer holds only until the store grows again, which may move it.
    return store.data() + size - bytes;
}
