#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <png.h>

#include "HeadlessGL.h"
#include "ImageFixtures.h"
#include "NPBinaryStream.h"
#include "NPGL.h"
#include "NPImageReaderBMP.h"
#include "NPImageReaderDDS.h"
#include "NPImageReaderGIF.h"
#include "NPImageReaderJPG.h"
#include "NPImageReaderPNG.h"
#include "NPImageReaderPVR.h"
#include "NPImageReaderPZD.h"
#include "NPImageReaderXZD.h"
#include "NPPixelBuffer.h"
#include "Reproducers.h"

using namespace ImageFixtures;

namespace {

using LimitPixels = NPOwned<NPPixelBuffer>;

// The read and the pixel bytes the readers allocated for it.
struct Outcome
{
    LimitPixels pixels;
    uint64_t allocated;
};

Outcome ReadOutcome(NPImageReader& reader, const Bytes& bytes)
{
    NPBinaryStream stream(static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(stream.m_pBuffer, bytes.data(), bytes.size());
    const uint64_t before = NPImageReader::AllocatedPixelBytes();
    LimitPixels pixels(reader.ReadFile(&stream));
    return {std::move(pixels), NPImageReader::AllocatedPixelBytes() - before};
}

void PutU32BE(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t Crc32(const uint8_t* data, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutU32BE(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BE(out, Crc32(out.data() + start, out.size() - start));
}

// A PNG whose header states the size and whose image data is a few bytes
// of an empty deflate stream: libpng reaches the data, so a reader that
// trusted the header would allocate the whole image first.
Bytes PngClaiming(uint32_t width, uint32_t height, bool interlaced = false)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutU32BE(ihdr, width);
    PutU32BE(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)}); // 8-bit grey
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(out, "IEND", {});
    return out;
}

// A small JPEG whose frame header is rewritten to state the size.
Bytes JpegClaiming(uint16_t width, uint16_t height, JpegCoding coding = JpegCoding::Baseline)
{
    Bytes out = Jpeg(8, 8, 1, Bytes(64, 128), coding);
    for (size_t i = 0; i + 8 < out.size(); ++i)
        // Baseline, progressive, and their arithmetic-coded forms.
        if (out[i] == 0xFF && (out[i + 1] == 0xC0 || out[i + 1] == 0xC2 || out[i + 1] == 0xC9 || out[i + 1] == 0xCA)) {
            out[i + 5] = static_cast<uint8_t>(height >> 8);
            out[i + 6] = static_cast<uint8_t>(height);
            out[i + 7] = static_cast<uint8_t>(width >> 8);
            out[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    return out;
}

// A one-pixel GIF whose screen and image descriptor are rewritten to state
// these sizes: its codes give one pixel.
Bytes GifClaiming(uint16_t screen, uint16_t frame)
{
    Bytes out = Gif(1, 1, 0, 0, 1, 1, {1}, {0, 0, 0, 255, 255, 255});
    const auto put = [&out](size_t at, uint16_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put(6, screen);
    put(8, screen);
    const size_t table = (out[10] & 0x80) ? size_t(3) << ((out[10] & 7) + 1) : 0;
    const size_t image = 13 + table; // the image descriptor follows the table
    EXPECT_EQ(out[image], 0x2C);
    put(image + 5, frame);
    put(image + 7, frame);
    return out;
}

Bytes Pzd(const Bytes& png)
{
    // Copied into place rather than inserted: GCC 12 -O2 wrongly reports the
    // insert as out of bounds.
    Bytes out(NPImageReaderPZD::kHeaderSize + png.size(), 0);
    std::copy(png.begin(), png.end(), out.begin() + NPImageReaderPZD::kHeaderSize);
    return out;
}

const Bytes kColours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
constexpr uint32_t kEdge = NPImageReader::kNoContextMaxSide;

struct Format
{
    const char* name;
    std::unique_ptr<NPImageReader> reader;
    Bytes claimsHuge;  // a tiny file stating 8192 x 8192
    Bytes atTheEdge;   // a whole image of kEdge pixels in one side
    Bytes overTheEdge; // a whole image one pixel wider than that
};

std::vector<Format> Formats()
{
    const uint32_t over = kEdge + 1;
    std::vector<Format> f;
    f.push_back({"BMP", std::make_unique<NPImageReaderBMP>(), Bmp(8192, 8192, 24, {}),
                 Bmp(kEdge, 1, 24, {Bytes(3 * kEdge, 7)}), Bmp(over, 1, 24, {Bytes(3 * over, 7)})});
    f.push_back({"PNG", std::make_unique<NPImageReaderPNG>(), PngClaiming(8192, 8192),
                 Png(1, kEdge, PNG_COLOR_TYPE_GRAY, 8, Bytes(kEdge, 7)),
                 Png(1, over, PNG_COLOR_TYPE_GRAY, 8, Bytes(over, 7))});
    f.push_back({"PZD", std::make_unique<NPImageReaderPZD>(), Pzd(PngClaiming(8192, 8192)),
                 Pzd(Png(kEdge, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(kEdge, 7))),
                 Pzd(Png(over, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(over, 7)))});
    f.push_back({"JPG", std::make_unique<NPImageReaderJPG>(), JpegClaiming(8192, 8192),
                 Jpeg(kEdge, 8, 1, Bytes(8 * kEdge, 7)), Jpeg(8, over, 1, Bytes(8 * over, 7))});
    f.push_back({"GIF", std::make_unique<NPImageReaderGIF>(), Gif(8192, 8192, 0, 0, 1, 1, {1}, kColours),
                 Gif(kEdge, 1, 0, 0, kEdge, 1, Bytes(kEdge, 1), kColours), Gif(1, over, 0, 0, 1, 1, {1}, kColours)});
    f.push_back({"DDS", std::make_unique<NPImageReaderDDS>(), Dds(8192, 8192, 1, 0x41, 0, 32, 0x1000, 0, {}),
                 Dds(1, kEdge, 1, 0x40, 0, 8, 0x1000, 0, Bytes(kEdge, 7)),
                 Dds(over, 1, 1, 0x40, 0, 8, 0x1000, 0, Bytes(over, 7))});
    f.push_back({"PVR", std::make_unique<NPImageReaderPVR>(), Pvr(8192, 8192, 1, 18, 0, {}),
                 Pvr(kEdge, 1, 1, 21, 0, Bytes(3 * kEdge, 7)), Pvr(1, over, 1, 21, 0, Bytes(3 * over, 7))});
    f.push_back({"XZD", std::make_unique<NPImageReaderXZD>(), Xzd(4, 8192, 8192, {}), Xzd(1, 1, kEdge, Bytes(kEdge, 7)),
                 Xzd(1, over, 1, Bytes(over, 7))});
    return f;
}

TEST(ImageLimits, WithoutContextTheLimitIsTheSmallestDeviceTexture)
{
    EXPECT_EQ(NPImageReader::MaxSide(), 4096u);
}

TEST(ImageLimits, TinyFileClaimingHugeSizeIsRefusedBeforeAllocating)
{
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        EXPECT_LT(f.claimsHuge.size(), 1200u);
        const Outcome o = ReadOutcome(*f.reader, f.claimsHuge);
        EXPECT_FALSE(o.pixels);
        EXPECT_EQ(o.allocated, 0u);
    }
}

TEST(ImageLimits, ImageAtTheLimitLoadsAndOneOverIsRefused)
{
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        const Outcome edge = ReadOutcome(*f.reader, f.atTheEdge);
        ASSERT_TRUE(edge.pixels);
        EXPECT_EQ(std::max(edge.pixels->GetWidth(), edge.pixels->GetHeight()), kEdge);
        EXPECT_NE(edge.pixels->GetData()[edge.pixels->GetDataSize() - 1], 0) << "the last pixel was read";

        const Outcome over = ReadOutcome(*f.reader, f.overTheEdge);
        EXPECT_FALSE(over.pixels);
        EXPECT_EQ(over.allocated, 0u);
    }
}

// A 2 x 1 indexed BMP with two palette entries whose header states more.
Bytes BmpStatingColours(uint8_t colours)
{
    Bytes b = Bmp(2, 1, 8, {{0, 1}}, Bytes(8, 1));
    b[46] = colours;
    return b;
}

// Uncompressed headers within the limit whose pixels are not in the file.
TEST(ImageLimits, UncompressedHeaderStatingMoreThanTheFileHoldsIsRefused)
{
    NPImageReaderBMP bmp;
    NPImageReaderDDS dds;
    NPImageReaderPVR pvr;
    NPImageReaderXZD xzd;
    const struct
    {
        const char* name;
        NPImageReader* reader;
        Bytes file;
    } cases[] = {
        {"BMP rows", &bmp, Bmp(4096, 4096, 32, {Bytes(16384, 1)})},
        {"BMP palette", &bmp, BmpStatingColours(200)},
        {"DDS one level short", &dds, Dds(4096, 4096, 1, 0x40, 0, 8, 0x1000, 0, Bytes(4096 * 4095, 1))},
        {"DDS chain short", &dds, Dds(4, 4, 0, 0x40, 0, 8, 0x1008, 0, Bytes(16 + 4, 1))},
        {"DDS cube short", &dds, Dds(2, 2, 1, 0x40, 0, 8, 0x1008, 0x200 | 0xFC00, Bytes(5 * 4, 1))},
        {"PVR uncompressed", &pvr, Pvr(4096, 4096, 1, 18, 0, Bytes(64, 1))},
        {"PVR compressed", &pvr, Pvr(4096, 4096, 1, 25, 0, Bytes(64, 1))},
        {"XZD", &xzd, Xzd(4, 4096, 4096, Bytes(4096 * 4, 1))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = ReadOutcome(*c.reader, c.file);
        EXPECT_FALSE(o.pixels);
        EXPECT_EQ(o.allocated, 0u);
    }
}

// A stream that cannot tell how much it holds.
class UnsizedStream : public NPStream
{
public:
    explicit UnsizedStream(Bytes bytes) : m_bytes(std::move(bytes)) {}
    unsigned int Read(void* destination, unsigned int length) override
    {
        const size_t n = std::min<size_t>(length, m_bytes.size() - m_position);
        std::memcpy(destination, m_bytes.data() + m_position, n);
        m_position += n;
        return static_cast<unsigned int>(n);
    }
    unsigned int Write(const void*, unsigned int) override { return 0; }
    void Skip(unsigned int length) override { m_position += std::min<size_t>(length, m_bytes.size() - m_position); }

private:
    Bytes m_bytes;
    size_t m_position = 0;
};

TEST(ImageLimits, UncompressedNeedsAStreamThatKnowsItsLength)
{
    NPImageReaderXZD xzd;
    UnsizedStream unsized(Xzd(1, 2, 2, {1, 2, 3, 4}));
    EXPECT_EQ(xzd.ReadFile(&unsized), nullptr);
    // Compressed readers stream their data and need no length.
    NPImageReaderPNG png;
    UnsizedStream unsizedPng(Png(2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}));
    LimitPixels p(png.ReadFile(&unsizedPng));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetData()[3], 4);
}

TEST(ImageLimits, CurrentContextGivesItsTextureLimit)
{
    HeadlessGL gl;
    if (!gl.Ok())
        GTEST_SKIP() << gl.Error();
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    ASSERT_GT(side, 0);
    const uint32_t expected = std::min<uint32_t>(static_cast<uint32_t>(side), NPPixelBuffer::kMaxSide);
    EXPECT_EQ(NPImageReader::MaxSide(), expected);

    NPImageReaderXZD xzd;
    const Outcome wide = ReadOutcome(xzd, Xzd(1, expected, 1, Bytes(expected, 7)));
    EXPECT_TRUE(wide.pixels);
    const Outcome wider = ReadOutcome(xzd, Xzd(1, expected + 1, 1, Bytes(expected + 1, 7)));
    EXPECT_FALSE(wider.pixels);
    EXPECT_EQ(wider.allocated, 0u);
}

// Compressed files within the side limit whose data could not fill what
// their headers state: the three reproducers (a PNG of 69 bytes, a GIF of 36
// and a JPEG of 1,101, each stating 4096 x 4096) and their kin. Nothing of
// the stated size is allocated, neither pixel buffers nor libjpeg's own
// buffers, nor anything inside the readers' libraries.
TEST(ImageLimits, CompressedDataTooShortForItsSizeIsRefusedBeforeAllocating)
{
    NPImageReaderPNG png;
    NPImageReaderGIF gif;
    NPImageReaderJPG jpg;
    // The harness's first byte picks the reader.
    const auto reproducer = [](const char* name) {
        const std::string input = RegressionInput("image", name);
        return input.empty() ? Bytes() : Bytes(input.begin() + 1, input.end());
    };
    const struct
    {
        const char* name;
        NPImageReader* reader;
        Bytes file;
    } cases[] = {
        {"PNG reproducer", &png, reproducer("png-4096-square-without-rows")},
        {"PNG interlaced", &png, PngClaiming(kEdge, kEdge, true)},
        {"GIF reproducer: a screen over a one-pixel image", &gif, reproducer("gif-4096-screen-over-a-one-pixel-frame")},
        {"GIF image of the screen's size with one pixel's codes", &gif, GifClaiming(kEdge, kEdge)},
        {"GIF image larger than its screen", &gif, GifClaiming(16, kEdge)},
        {"JPEG reproducer", &jpg, reproducer("jpeg-4096-square-with-a-scan-of-477-bytes")},
        {"JPEG progressive", &jpg, JpegClaiming(kEdge, kEdge, JpegCoding::Progressive)},
        {"JPEG arithmetic", &jpg, JpegClaiming(kEdge, kEdge, JpegCoding::Arithmetic)},
        {"JPEG arithmetic progressive", &jpg, JpegClaiming(kEdge, kEdge, JpegCoding::ArithmeticProgressive)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        EXPECT_LT(c.file.size(), 1200u);
        const long before = PeakResidentKB(true);
        const Outcome o = ReadOutcome(*c.reader, c.file);
        const long grown = PeakResidentKB(false) - before;
        EXPECT_FALSE(o.pixels);
        EXPECT_LT(o.allocated, 64u * 1024) << "pixel bytes";
        if (before >= 0)
            EXPECT_LT(grown, 16L * 1024) << "kB more at the peak";
    }
}

// A JPEG's bytes after its scan header: what the decoder has left to read
// once it knows the picture's size.
size_t JpegDataBytes(const Bytes& file)
{
    for (size_t i = 0; i + 3 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            return file.size() - (i + 2 + ((size_t(file[i + 2]) << 8) | file[i + 3]));
    return 0;
}

// A picture whose buffers stay within the small pictures' allowance (4 MiB)
// is decoded whatever its data holds; past it, its data must be able to fill
// it. A progressive picture's buffers are its pixels and, made before any
// scan is read, its coefficients (64 of 2 bytes a block): 6 bytes a pixel
// for grey, so a grey progressive picture passes the allowance at a side of
// 837, a sequential one at 1025. Each file here is an 8 x 8 picture, under
// 700 bytes, stating the side.
TEST(ImageLimits, SmallPicturesAllowanceCountsAProgressivePicturesCoefficients)
{
    NPImageReaderJPG jpg;
    const struct
    {
        const char* name;
        JpegCoding coding;
        uint16_t side;
        bool loads;
    } cases[] = {
        {"sequential, 4 MiB of pixels", JpegCoding::Baseline, 1024, true},
        {"sequential, a row of blocks more", JpegCoding::Baseline, 1032, false},
        {"progressive, pixels and coefficients under 4 MiB", JpegCoding::Progressive, 832, true},
        {"progressive, a row of blocks more", JpegCoding::Progressive, 840, false},
        {"progressive, 4 MiB of pixels", JpegCoding::Progressive, 1024, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = JpegClaiming(c.side, c.side, c.coding);
        ASSERT_LT(file.size(), 700u);
        const Outcome o = ReadOutcome(jpg, file);
        ASSERT_EQ(static_cast<bool>(o.pixels), c.loads);
        if (c.loads)
            EXPECT_EQ(o.pixels->GetWidth(), c.side);
        else
            EXPECT_EQ(o.allocated, 0u) << "pixel bytes";
    }
}

// Past the allowance a picture loads when the bytes after its scan header
// could code it at one bit per 8 x 8 block, (blocks + 7) / 8 of them, and is
// refused with one byte fewer: the same 8 x 8 picture stating the size,
// with zeros after its end to make up the bytes.
TEST(ImageLimits, LargePictureNeedsABitOfDataForEachBlock)
{
    NPImageReaderJPG jpg;
    const struct
    {
        const char* name;
        JpegCoding coding;
        uint16_t side;
        int shortBy;
        bool loads;
    } cases[] = {
        // 129 x 129 blocks: 16641, a byte of them left over a whole 8.
        {"sequential, just enough", JpegCoding::Baseline, 1032, 0, true},
        {"sequential, a byte short", JpegCoding::Baseline, 1032, 1, false},
        // 136 x 136 blocks: 18496, a whole number of bytes.
        {"sequential, whole bytes, just enough", JpegCoding::Baseline, 1088, 0, true},
        {"sequential, whole bytes, a byte short", JpegCoding::Baseline, 1088, 1, false},
        {"progressive, just enough", JpegCoding::Progressive, 1032, 0, true},
        {"progressive, a byte short", JpegCoding::Progressive, 1032, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t blocks = uint64_t((c.side + 7) / 8) * ((c.side + 7) / 8);
        const size_t needed = size_t((blocks + 7) / 8);
        Bytes file = JpegClaiming(c.side, c.side, c.coding);
        const size_t data = JpegDataBytes(file);
        ASSERT_GT(data, 0u);
        ASSERT_LT(data, needed);
        file.resize(file.size() + (needed - data) - size_t(c.shortBy), 0);
        ASSERT_EQ(JpegDataBytes(file), needed - size_t(c.shortBy));
        const Outcome o = ReadOutcome(jpg, file);
        ASSERT_EQ(static_cast<bool>(o.pixels), c.loads);
        if (c.loads)
            EXPECT_EQ(o.pixels->GetWidth(), c.side);
        else
            EXPECT_EQ(o.allocated, 0u) << "pixel bytes";
    }
}

// The best-compressed images of a large size still load: a plain colour
// fills a big image from little data, within each format's ratio.
TEST(ImageLimits, HighlyCompressedImagesOfALargeSizeStillLoad)
{
    constexpr uint32_t kSide = 2048;
    NPImageReaderPNG png;
    NPImageReaderGIF gif;
    NPImageReaderJPG jpg;
    const Bytes grey(size_t(kSide) * kSide, 77);
    const struct
    {
        const char* name;
        NPImageReader* reader;
        Bytes file;
    } cases[] = {
        {"PNG", &png, Png(kSide, kSide, PNG_COLOR_TYPE_GRAY, 8, grey)},
        {"PNG interlaced", &png, Png(kSide, kSide, PNG_COLOR_TYPE_GRAY, 8, grey, {}, {}, true)},
        {"GIF", &gif, Gif(kSide, kSide, 0, 0, kSide, kSide, Bytes(grey.size(), 1), kColours)},
        {"JPEG", &jpg, Jpeg(kSide, kSide, 1, grey)},
        {"JPEG progressive", &jpg, Jpeg(kSide, kSide, 1, grey, JpegCoding::Progressive)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.file.size(), grey.size() / 20) << "compressed";
        const Outcome o = ReadOutcome(*c.reader, c.file);
        ASSERT_TRUE(o.pixels);
        EXPECT_EQ(o.pixels->GetWidth(), kSide);
        EXPECT_EQ(o.pixels->GetHeight(), kSide);
        EXPECT_NE(o.pixels->GetData()[o.pixels->GetDataSize() - 1], 0) << "the last pixel was read";
    }
}

// Arithmetic-coded data proves no size, so it is held to the budget of
// Huffman-coded data, one bit per 8 x 8 block, once a picture's buffers pass
// the small pictures' allowance (4 MiB): a large picture of varied content
// loads, a large plain one coded in a few hundred bytes is refused before
// anything of its size is allocated, and a small plain one loads.
TEST(ImageLimits, ArithmeticCodedImagesLoadWithinTheBudgetOfTheirBytes)
{
    NPImageReaderJPG jpg;
    constexpr uint32_t kLarge = 1536; // 9 MiB of RGBA pixels
    Bytes varied(size_t(kLarge) * kLarge);
    uint32_t state = 12345;
    for (uint8_t& v : varied) {
        state = state * 1103515245u + 12345u;
        v = uint8_t(state >> 24);
    }
    const Bytes plain(size_t(kLarge) * kLarge, 77);
    constexpr uint32_t kSmall = 512;
    const struct
    {
        const char* name;
        Bytes file;
        uint32_t side;
        bool loads;
    } cases[] = {
        {"large, varied", Jpeg(kLarge, kLarge, 1, varied, JpegCoding::Arithmetic), kLarge, true},
        {"large, varied, progressive", Jpeg(kLarge, kLarge, 1, varied, JpegCoding::ArithmeticProgressive), kLarge,
         true},
        {"large, plain", Jpeg(kLarge, kLarge, 1, plain, JpegCoding::Arithmetic), kLarge, false},
        {"large, plain, progressive", Jpeg(kLarge, kLarge, 1, plain, JpegCoding::ArithmeticProgressive), kLarge,
         false},
        {"small, plain", Jpeg(kSmall, kSmall, 1, Bytes(size_t(kSmall) * kSmall, 77), JpegCoding::Arithmetic), kSmall,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = PeakResidentKB(true);
        const Outcome o = ReadOutcome(jpg, c.file);
        const long grown = PeakResidentKB(false) - before;
        ASSERT_EQ(static_cast<bool>(o.pixels), c.loads);
        if (c.loads) {
            EXPECT_EQ(o.pixels->GetWidth(), c.side);
            EXPECT_EQ(o.pixels->GetHeight(), c.side);
            continue;
        }
        EXPECT_LT(c.file.size(), size_t(kLarge) * kLarge / 64 / 8) << "coded below a bit a block";
        EXPECT_EQ(o.allocated, 0u) << "pixel bytes";
        if (before >= 0)
            EXPECT_LT(grown, 4L * 1024) << "kB more at the peak";
    }
}

} // namespace
