// Image files: each reader of the renderer (XZD, PZD, PNG, BMP, DDS, PVR,
// JPEG, GIF) decoding from memory, header first where it has one.
//
// Input: one byte choosing the reader (modulo eight, in the loader's order),
// then the file.
#include "FuzzSupport.h"
#include "NPBinaryStream.h"
#include "NPImageReaderBMP.h"
#include "NPImageReaderDDS.h"
#include "NPImageReaderGIF.h"
#include "NPImageReaderJPG.h"
#include "NPImageReaderPNG.h"
#include "NPImageReaderPVR.h"
#include "NPImageReaderPZD.h"
#include "NPImageReaderXZD.h"
#include "NPOwned.h"
#include "NPPixelBuffer.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<NPImageReader> MakeReader(uint8_t kind)
{
    switch (kind % 8) {
    case 0: return std::make_unique<NPImageReaderXZD>();
    case 1: return std::make_unique<NPImageReaderPZD>();
    case 2: return std::make_unique<NPImageReaderPNG>();
    case 3: return std::make_unique<NPImageReaderBMP>();
    case 4: return std::make_unique<NPImageReaderDDS>();
    case 5: return std::make_unique<NPImageReaderPVR>();
    case 6: return std::make_unique<NPImageReaderJPG>();
    default: return std::make_unique<NPImageReaderGIF>();
    }
}

// A stream that owns exactly the file's bytes, so a read past them is caught.
std::unique_ptr<NPBinaryStream> Stream(const fuzz::Input& in)
{
    auto stream = std::make_unique<NPBinaryStream>(uint32_t(in.Left()));
    if (in.Left() > 0)
        std::memcpy(stream->m_pBuffer, in.Data(), in.Left());
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    std::unique_ptr<NPImageReader> reader = MakeReader(in.Byte());

    uint32_t width = 0, height = 0, format = 0, faces = 0;
    bool mipmaps = false;
    reader->ReadHead(Stream(in).get(), width, height, format, faces, mipmaps);

    NPOwned<NPPixelBuffer> pixels(reader->ReadFile(Stream(in).get()));
    if (pixels) {
        // Every level and face the buffer claims must be addressable.
        for (uint32_t level = 0; level < pixels->GetLevelCount(); ++level)
            for (uint32_t face = 0; face < pixels->GetFaceCount(); ++face) {
                const uint8_t* p = (*pixels)(0, 0, level, face);
                volatile uint8_t sink = p ? p[0] : 0;
                (void)sink;
            }
    }
    return 0;
}
