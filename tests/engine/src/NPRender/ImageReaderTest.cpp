/*
 * Runs the engine's image readers on files that fixture helpers mostly build in memory, and checks
 * the pixel buffers they return. Read puts the bytes into a stream and hands it to a reader,
 * PixelAt takes one pixel out of the result, and an empty Pixels stands for a refused file. Each
 * format gets well-formed files with known pixels, and most also get damaged, cut or oversized
 * ones that must yield no image. Later tests read headers without pixels, then go through the
 * shared loader, which picks a reader by file extension and must be initialised before use and
 * shut down after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <png.h>

#include "ImageFixtures.h"
#include "NPBinaryStream.h"
#include "NPImageLoader.h"
#include "NPImageReaderBMP.h"
#include "NPImageReaderDDS.h"
#include "NPImageReaderGIF.h"
#include "NPImageReaderJPG.h"
#include "NPImageReaderPNG.h"
#include "NPImageReaderPVR.h"
#include "NPImageReaderPZD.h"
#include "NPImageReaderXZD.h"
#include "NPPixelBuffer.h"
#include "TempDir.h"

using namespace ImageFixtures;

namespace {

// Buffers are released through NPObjectRef::DeleteThis and not a plain delete. unique_ptr skips
// the deleter for a null pointer, so a refused read needs no special case.
struct BufferDeleter
{
    void operator()(NPPixelBuffer* b) const { NPObjectRef::DeleteThis(b); }
};
using Pixels = std::unique_ptr<NPPixelBuffer, BufferDeleter>;

// The stream is exactly as long as the file, so a reader that wants more bytes than the file holds
// meets the end of the stream. The caller owns the returned buffer.
Pixels Read(NPImageReader& reader, const Bytes& bytes)
{
    NPBinaryStream stream(static_cast<uint32_t>(bytes.size()));
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(stream.m_pBuffer, bytes.data(), bytes.size());
    return Pixels(reader.ReadFile(&stream));
}

// Copies one pixel, GetUnitSize bytes long, in the buffer's own channel order. Where the buffer
// has no such pixel the result is empty, so a comparison with expected bytes fails instead of
// reading through null.
Bytes PixelAt(NPPixelBuffer& b, uint32_t x, uint32_t y, uint32_t level = 0, uint32_t face = 0)
{
    const uint8_t* p = b(x, y, level, face);
    return p ? Bytes(p, p + b.GetUnitSize()) : Bytes();
}

// --- BMP -------------------------------------------------------------------

TEST(ImageReaderBMP, TwentyFourBitRowsArePaddedAndBottomUpForPositiveHeight)
{
    // Stored rows, blue-green-red: first row (9 bytes + 3 padding) is the
    // bottom one when the height is positive.
    const std::vector<Bytes> rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}};
    NPImageReaderBMP reader;
    Bytes file = Bmp(3, 2, 24, rows);
    // Three pixels of 3 bytes make 9, padded to 12 so that a row is a multiple of 4. The 54 bytes
    // before them are the 14-byte file header and the 40-byte info header: 54 + 24 = 78.
    EXPECT_EQ(file.size(), 54u + 2 * 12);
    Pixels up = Read(reader, file);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->GetFormat(), NPPixelFormat::kRGB888);
    // The first stored row lands at y = 1, and its first pixel 1, 2, 3 is turned round from
    // blue-green-red to 3, 2, 1.
    EXPECT_EQ(PixelAt(*up, 0, 1), (Bytes{3, 2, 1}));
    EXPECT_EQ(PixelAt(*up, 2, 1), (Bytes{9, 8, 7}));
    EXPECT_EQ(PixelAt(*up, 0, 0), (Bytes{12, 11, 10}));

    // A negative height means the rows are stored top down, so the same bytes now put the first
    // stored row at y = 0.
    Pixels down = Read(reader, Bmp(3, -2, 24, rows));
    ASSERT_TRUE(down);
    EXPECT_EQ(PixelAt(*down, 0, 0), (Bytes{3, 2, 1}));
    EXPECT_EQ(PixelAt(*down, 2, 1), (Bytes{18, 17, 16}));
}

TEST(ImageReaderBMP, ThirtyTwoBitGetsOpaqueAlpha)
{
    NPImageReaderBMP reader;
    // The fourth byte of each pixel is 0 in one and 77 in the other. Both must come out as 255,
    // which shows that the stored value is ignored.
    Pixels p = Read(reader, Bmp(2, 1, 32, {{1, 2, 3, 0, 4, 5, 6, 77}}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFormat(), NPPixelFormat::kRGBA8888);
    EXPECT_EQ(PixelAt(*p, 0, 0), (Bytes{3, 2, 1, 255}));
    EXPECT_EQ(PixelAt(*p, 1, 0), (Bytes{6, 5, 4, 255}));
}

TEST(ImageReaderBMP, IndexedPixelsComeFromThePalette)
{
    NPImageReaderBMP reader;
    // Palette entries take four bytes: blue, green, red and one unused. Index 2 is therefore 70,
    // 80, 90 in the file and 90, 80, 70 in the buffer.
    const Bytes palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    Pixels eight = Read(reader, Bmp(2, 1, 8, {{2, 1}}, palette));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->GetFormat(), NPPixelFormat::kRGB888);
    EXPECT_EQ(PixelAt(*eight, 0, 0), (Bytes{90, 80, 70}));
    EXPECT_EQ(PixelAt(*eight, 1, 0), (Bytes{60, 50, 40}));
    // 4 bits, odd width: high nibble first; the last pixel takes the high
    // nibble of the last byte.
    Pixels four = Read(reader, Bmp(3, 1, 4, {{0x12, 0x0F}}, palette));
    ASSERT_TRUE(four);
    // 0x12 gives indices 1 and 2, and the high nibble of 0x0F gives index 0. The low nibble F is
    // the spare half of an odd row; it points past the three-entry palette and must not be used.
    EXPECT_EQ(PixelAt(*four, 0, 0), (Bytes{60, 50, 40}));
    EXPECT_EQ(PixelAt(*four, 1, 0), (Bytes{90, 80, 70}));
    EXPECT_EQ(PixelAt(*four, 2, 0), (Bytes{30, 20, 10}));
}

TEST(ImageReaderBMP, RefusesAndSurvivesBadFiles)
{
    NPImageReaderBMP reader;
    Bytes badMagic = Bmp(1, 1, 24, {{1, 2, 3}});
    badMagic[0] = 'X';
    Bytes rle = Bmp(1, 1, 8, {{0}}, {0, 0, 0, 0});
    // Byte 30 starts the compression field, where 1 stands for run-length coding. The rest of the
    // file is a valid 8-bit image, so the refusal comes from this field.
    rle[30] = 1;
    Bytes huge = Bmp(100000, 1, 24, {});
    Bytes negativeWidth = Bmp(-3, 1, 24, {{1, 2, 3}});
    const Bytes good = Bmp(1, 1, 24, {{1, 2, 3}});
    // Twenty bytes end inside the 54-byte header, before the header fields are complete.
    const Bytes shortHeader(good.begin(), good.begin() + 20);
    for (const Bytes& file : {badMagic, Bmp(1, 1, 16, {{1, 2}}), rle, huge, negativeWidth, shortHeader})
        EXPECT_FALSE(Read(reader, file));
    // Rows cut short: the file does not hold the pixels its header states.
    Bytes cut = Bmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    // Keeps the header, one full row of 12 bytes and a single pixel of the second row, 69 bytes in
    // all.
    cut.resize(54 + 12 + 3);
    EXPECT_FALSE(Read(reader, cut));
    // A colour count far beyond the data leaves no room for the pixels.
    Bytes manyColours = Bmp(1, 1, 24, {{1, 2, 3}});
    // Bytes 46 to 49 hold the colour count, now 0xFFFFFFFF. At four bytes an entry the palette
    // size does not fit in 32 bits: it would wrap to 0xFFFFFFFC, so the check for room has to hold
    // for such a product too.
    manyColours[46] = manyColours[47] = manyColours[48] = manyColours[49] = 0xFF;
    EXPECT_FALSE(Read(reader, manyColours));
    // Only the last row's padding may be missing.
    Bytes lastPadMissing = Bmp(3, 2, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}});
    // Leaves 75 bytes: the header, a padded row of 12 and the 9 pixel bytes of the last row. No
    // pixel is lost, so the file must still be read.
    lastPadMissing.resize(lastPadMissing.size() - 3);
    Pixels p = Read(reader, lastPadMissing);
    ASSERT_TRUE(p);
    // The last stored row is the top one, so its third pixel is the one right next to the missing
    // padding.
    EXPECT_EQ(PixelAt(*p, 2, 0), (Bytes{18, 17, 16}));
}

// --- PNG and PZD --------------------------------------------------------------

TEST(ImageReaderPNG, FormatsByColourTypeAndDepth)
{
    NPImageReaderPNG reader;
    // 16-bit samples are refused.
    EXPECT_FALSE(Read(reader, Png(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34})));
    // 2-bit grey expands to luminance 8: 0, 1, 2, 3 -> 0, 85, 170, 255.
    Pixels grey = Read(reader, Png(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B}));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetFormat(), NPPixelFormat::kL8);
    // 0x1B is binary 00 01 10 11, four samples with the first in the high bits. Each is multiplied
    // by 85 to fill the range up to 255. One byte a pixel makes the row's data the first four
    // bytes.
    EXPECT_EQ(Bytes(grey->GetData(), grey->GetData() + 4), (Bytes{0, 85, 170, 255}));
    // RGB with a transparent colour becomes RGBA, that colour at alpha 0.
    Pixels rgb = Read(reader, Png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 9, 9, 9}, {9, 9, 9}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->GetFormat(), NPPixelFormat::kRGBA8888);
    // A pixel that differs from the transparent colour gets full alpha, so the added channel is
    // 255 or 0 here.
    EXPECT_EQ(PixelAt(*rgb, 0, 0), (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(PixelAt(*rgb, 1, 0), (Bytes{9, 9, 9, 0}));
    // Palette images expand to RGB.
    Pixels pal = Read(reader, Png(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {}, {5, 6, 7, 8, 9, 10}));
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->GetFormat(), NPPixelFormat::kRGB888);
    // The first pixel holds index 1, so it takes the second palette entry, 8, 9, 10, in
    // red-green-blue order.
    EXPECT_EQ(PixelAt(*pal, 0, 0), (Bytes{8, 9, 10}));
    Pixels ga = Read(reader, Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 8}));
    ASSERT_TRUE(ga);
    EXPECT_EQ(ga->GetFormat(), NPPixelFormat::kLA88);
    Pixels rgba = Read(reader, Png(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(rgba);
    // The second stored row is found at y = 1: PNG rows run top down and are not flipped.
    EXPECT_EQ(PixelAt(*rgba, 0, 1), (Bytes{5, 6, 7, 8}));
}

TEST(ImageReaderPNG, DamagedStreamsGiveNoImage)
{
    NPImageReaderPNG reader;
    const Bytes good = Png(8, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(8 * 8 * 3, 0x40));
    // The undamaged file has to decode first. Otherwise the refusals below could come from a bad
    // fixture and not from the damage.
    ASSERT_TRUE(Read(reader, good));
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes corrupt = good;
    corrupt[40] ^= 0xFF; // inside the image data: bad CRC
    Bytes notPng(100, 0x11);
    for (const Bytes& file : {truncated, corrupt, notPng, Bytes()})
        EXPECT_FALSE(Read(reader, file));
    // Over the size cap: refused by the reader's limits.
    EXPECT_FALSE(Read(reader, Png(9000, 1, PNG_COLOR_TYPE_GRAY, 8, Bytes(9000, 0))));
}

// Interlaced images arrive pass by pass and are spread to the same picture
// the plain file gives, for every colour type the reader converts.
TEST(ImageReaderPNG, InterlacedImageGivesTheSamePicture)
{
    NPImageReaderPNG reader;
    constexpr uint32_t kW = 13; // odd sides leave some passes narrow or empty
    constexpr uint32_t kH = 11;
    // Makes varied but repeatable bytes. The i / 7 term keeps the sequence from simply repeating
    // every 256 bytes, so a pixel spread to the wrong place is likely to differ from the right
    // one. The mask 0x03 keeps palette indices within the four entries below.
    const auto pattern = [](size_t bytesPerPixel, uint8_t mask) {
        Bytes out(kW * kH * bytesPerPixel);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<uint8_t>((i * 37 + i / 7) & mask);
        return out;
    };
    const Bytes palette = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // The meaning of trns depends on the colour type. For RGB it is the one colour to make
    // transparent; for a palette it lists alpha by entry, so {128, 0} sets the first two entries
    // and leaves the other two opaque.
    const struct
    {
        const char* name;
        int colorType;
        Bytes pixels;
        Bytes trns;
        Bytes palette;
    } cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, pattern(1, 0xFF), {}, {}},
        {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, pattern(2, 0xFF), {}, {}},
        {"rgb with a transparent colour", PNG_COLOR_TYPE_RGB, pattern(3, 0xFF), {0, 0, 0}, {}},
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, pattern(4, 0xFF), {}, {}},
        {"palette", PNG_COLOR_TYPE_PALETTE, pattern(1, 0x03), {128, 0}, palette},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The two files differ in nothing but the last argument, so the plain decode serves as the
        // expected picture and no pixel values need to be written out.
        Pixels plain = Read(reader, Png(kW, kH, c.colorType, 8, c.pixels, c.trns, c.palette));
        Pixels interlaced = Read(reader, Png(kW, kH, c.colorType, 8, c.pixels, c.trns, c.palette, true));
        ASSERT_TRUE(plain);
        ASSERT_TRUE(interlaced);
        EXPECT_EQ(interlaced->GetFormat(), plain->GetFormat());
        ASSERT_EQ(interlaced->GetDataSize(), plain->GetDataSize());
        // Whole buffers are compared, so a pixel left unfilled or overwritten by any pass shows
        // up.
        EXPECT_EQ(Bytes(interlaced->GetData(), interlaced->GetData() + interlaced->GetDataSize()),
                  Bytes(plain->GetData(), plain->GetData() + plain->GetDataSize()));
    }
    // An interlaced file cut short gives nothing.
    Bytes cut = Png(kW, kH, PNG_COLOR_TYPE_RGB, 8, pattern(3, 0xFF), {}, {}, true);
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(Read(reader, cut));
}

TEST(ImageReaderPZD, SkipsItsHeaderThenReadsPng)
{
    NPImageReaderPZD reader;
    // The 32 header bytes are filled with an arbitrary value, and the file is still read. The
    // reader steps over them without needing a particular content.
    Bytes file(32, 0xAB);
    const Bytes png = Png(1, 1, PNG_COLOR_TYPE_RGB, 8, {4, 5, 6});
    file.insert(file.end(), png.begin(), png.end());
    Pixels p = Read(reader, file);
    ASSERT_TRUE(p);
    EXPECT_EQ(PixelAt(*p, 0, 0), (Bytes{4, 5, 6}));
    // In a bare PNG the same 32 bytes hold the signature and the start of the header, so after the
    // skip nothing that begins like a PNG is left.
    EXPECT_FALSE(Read(reader, Bytes(png.begin(), png.end())));
}

// --- JPEG and GIF ---------------------------------------------------------------

TEST(ImageReaderJPG, DecodesToOpaqueRGBA)
{
    NPImageReaderJPG reader;
    Bytes rgb;
    // A single flat colour survives the lossy coding almost unchanged, which is what allows a
    // tolerance as small as 3. Alpha is not coded in the file and must be exactly 255.
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {200, 100, 50});
    Pixels colour = Read(reader, Jpeg(16, 16, 3, rgb));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetFormat(), NPPixelFormat::kRGBA8888);
    EXPECT_EQ(colour->GetWidth(), 16u);
    const Bytes px = PixelAt(*colour, 5, 5);
    EXPECT_NEAR(px[0], 200, 3);
    EXPECT_NEAR(px[1], 100, 3);
    EXPECT_NEAR(px[2], 50, 3);
    EXPECT_EQ(px[3], 255);

    Pixels grey = Read(reader, Jpeg(8, 8, 1, Bytes(64, 128)));
    ASSERT_TRUE(grey);
    // The second byte is green in an RGBA pixel. A value near 128 there shows that the grey sample
    // was copied beyond the first channel.
    EXPECT_NEAR(PixelAt(*grey, 3, 3)[1], 128, 2);

    Bytes cut = Jpeg(16, 16, 3, rgb);
    // Keeps a third of the file. Both an image and no image are accepted for it, so the result is
    // deliberately not checked.
    cut.resize(cut.size() / 3);
    Pixels partial = Read(reader, cut); // ends early: no crash, no hang
    (void)partial;
    EXPECT_FALSE(Read(reader, Bytes(50, 0x33)));
}

// Every coding of the standard is read: Huffman or arithmetic, sequential
// or progressive.
TEST(ImageReaderJPG, HuffmanAndArithmeticCodedImagesAreRead)
{
    NPImageReaderJPG reader;
    const struct
    {
        const char* name;
        JpegCoding coding;
    } cases[] = {
        {"baseline", JpegCoding::Baseline},
        {"progressive", JpegCoding::Progressive},
        {"arithmetic", JpegCoding::Arithmetic},
        {"arithmetic progressive", JpegCoding::ArithmeticProgressive},
    };
    Bytes rgb;
    for (int i = 0; i < 24 * 16; ++i)
        rgb.insert(rgb.end(), {30, 140, 220});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Jpeg(24, 16, 3, rgb, c.coding);
        // The fixture is checked before the reader is, so a coding the encoder produced nothing
        // for is not taken for a failure to decode.
        ASSERT_FALSE(file.empty());
        Pixels p = Read(reader, file);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetWidth(), 24u);
        EXPECT_EQ(p->GetHeight(), 16u);
        // Pixel (20, 12) lies in the last 8 x 8 block of the 24 x 16 image, so the decoder must
        // have got through the whole picture to fill it.
        const Bytes px = PixelAt(*p, 20, 12);
        EXPECT_NEAR(px[0], 30, 3);
        EXPECT_NEAR(px[1], 140, 3);
        EXPECT_NEAR(px[2], 220, 3);
    }
}

// Files written by libjpeg's own tools (fixtures/jpeg/README.md): every
// coding, grey and subsampled colour, and files cut short, which libjpeg
// decodes with a warning. Each gives libjpeg's pixels, alpha 255, or
// nothing where libjpeg gives nothing.
TEST(ImageReaderJPG, FilesOfLibjpegsToolsDecodeToLibjpegsPixels)
{
    NPImageReaderJPG reader;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(JPEG_FIXTURE_DIR))
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path());
    // A directory iterator gives files in no fixed order; sorting makes runs and their failure
    // output repeatable.
    std::sort(files.begin(), files.end());
    // Without a minimum count, an empty fixture directory would let the loop below run zero times
    // and the test pass.
    ASSERT_GE(files.size(), 9u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(file.empty());
        uint32_t width = 0, height = 0;
        Bytes rgb;
        const bool decoded = LibjpegDecode(file, &width, &height, &rgb);
        Pixels p = Read(reader, file);
        // The two decoders must agree on failure as well: where libjpeg gives nothing, the reader
        // must return null, and the file is then done.
        ASSERT_EQ(static_cast<bool>(p), decoded);
        if (!decoded)
            continue;
        EXPECT_EQ(p->GetFormat(), NPPixelFormat::kRGBA8888);
        ASSERT_EQ(p->GetWidth(), width);
        ASSERT_EQ(p->GetHeight(), height);
        ASSERT_EQ(p->GetDataSize(), size_t(width) * height * 4);
        // Mismatches are counted and reported once per file, since a check on each pixel could
        // print thousands of failures.
        size_t differing = 0;
        for (size_t i = 0; i < size_t(width) * height; ++i) {
            // The reader's pixels take 4 bytes and libjpeg's 3, both without padding between rows,
            // so one running index serves both buffers.
            const uint8_t* ours = p->GetData() + i * 4;
            const uint8_t* theirs = rgb.data() + i * 3;
            if (ours[0] != theirs[0] || ours[1] != theirs[1] || ours[2] != theirs[2] || ours[3] != 255)
                ++differing;
        }
        EXPECT_EQ(differing, 0u) << "pixels unlike libjpeg's";
    }
}

TEST(ImageReaderGIF, FirstImageIsPlacedAtItsOffsetAndClipped)
{
    NPImageReaderGIF reader;
    const Bytes colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The resize appends 9, 9, 9 as entry 4, after black, red, green and blue. That grey differs
    // from the others, so background pixels can be told from image pixels.
    Bytes fourColours = colours;
    fourColours.resize(colours.size() + 3, 9); // GCC 12 -O2 warns wrongly on insert({...})
    // Screen 3 x 3 with background colour 4; a 4 x 2 image at (2, 2).
    Pixels p = Read(reader, Gif(3, 3, 2, 2, 4, 2, {1, 2, 2, 2, 3, 3, 3, 3}, fourColours, 4));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetWidth(), 3u);
    EXPECT_EQ(p->GetHeight(), 3u);
    // Of the 4 x 2 image only its first pixel, index 1 or red, falls on the 3 x 3 screen; the rest
    // lies beyond the right or bottom edge and must be dropped. Pixels the image does not cover
    // take the background colour.
    EXPECT_EQ(PixelAt(*p, 2, 2), (Bytes{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*p, 0, 0), (Bytes{9, 9, 9, 255}));
    EXPECT_EQ(PixelAt(*p, 1, 2), (Bytes{9, 9, 9, 255}));

    Pixels whole = Read(reader, Gif(2, 1, 0, 0, 2, 1, {1, 2}, fourColours));
    ASSERT_TRUE(whole);
    EXPECT_EQ(PixelAt(*whole, 1, 0), (Bytes{0, 255, 0, 255}));

    Bytes cut = Gif(2, 1, 0, 0, 2, 1, {1, 2}, fourColours);
    cut.resize(cut.size() - 6);
    Read(reader, cut); // a short image: no crash
    // These six bytes are a valid signature with no screen size after it.
    EXPECT_FALSE(Read(reader, Bytes{'G', 'I', 'F', '8', '9', 'a'}));
    // The image itself is 1 x 1; the 9000-pixel screen is what gets refused, because the buffer
    // takes the size of the screen.
    EXPECT_FALSE(Read(reader, Gif(9000, 1, 0, 0, 1, 1, {0}, fourColours)));
}

// --- DDS, PVR, XZD -----------------------------------------------------------------

constexpr uint32_t kDXT5 = 0x35545844;

TEST(ImageReaderDDS, HeaderChecks)
{
    NPImageReaderDDS reader;
    // The 16 bytes are exactly what one 4 x 4 DXT5 block needs, so the file is refused for its
    // format and not for lack of data.
    EXPECT_FALSE(Read(reader, Dds(4, 4, 1, 0x4, kDXT5, 0, 0x1000, 0, Bytes(16, 0))));
    EXPECT_FALSE(Read(reader, Dds(4, 4, 1, 0x40, 0, 12, 0x1000, 0, Bytes(64, 0))));   // bit count
    EXPECT_FALSE(Read(reader, Dds(4, 4, 1, 0x40, 0, 32, 0x2, 0, Bytes(64, 0))));      // caps
    EXPECT_FALSE(Read(reader, Dds(4, 4, 1, 0x40, 0, 32, 0x1000, 0x200000, {})));      // volume
    EXPECT_FALSE(Read(reader, Dds(4, 4, 1, 0x40, 0, 32, 0x1000, 0x200 | 0x400, {}))); // one face
    EXPECT_FALSE(Read(reader, Dds(1u << 20, 4, 1, 0x40, 0, 32, 0x1000, 0, {})));      // too big

    // Unlike BMP pixels, these keep the order they have in the file: the second pixel stays 5, 6,
    // 7, 8.
    Pixels plain = Read(reader, Dds(2, 1, 1, 0x41, 0, 32, 0x1000, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetFormat(), NPPixelFormat::kRGBA8888);
    EXPECT_EQ(PixelAt(*plain, 1, 0), (Bytes{5, 6, 7, 8})); // file byte order
}

TEST(ImageReaderDDS, CubeMapHasSixFacesWithMipmaps)
{
    NPImageReaderDDS reader;
    // 2 x 2 luminance with the full chain (2 levels: 4 + 1 bytes) per face.
    Bytes data;
    // The file stores one whole face after another, each with its levels from large to small, 5
    // bytes a face. Level 0 of face 5 thus starts at byte 25 and its level 1 is byte 29, with the
    // value 105.
    for (uint8_t face = 0; face < 6; ++face)
        data.insert(data.end(), {face, face, face, face, static_cast<uint8_t>(100 + face)});
    Pixels p = Read(reader, Dds(2, 2, 0, 0x40, 0, 8, 0x1008, 0x200 | 0xFC00, data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFaceCount(), 6u);
    // The header was given 0 where other tests give a level count of 1, so the two levels, 2 x 2
    // and 1 x 1, must follow from the image size.
    EXPECT_EQ(p->GetLevelCount(), 2u);
    // Bytes{0} is a vector with one byte of value 0, not an empty one, so a missing pixel would
    // fail here.
    EXPECT_EQ(PixelAt(*p, 1, 1, 0, 0), Bytes{0});
    EXPECT_EQ(PixelAt(*p, 0, 0, 1, 0), Bytes{100});
    EXPECT_EQ(PixelAt(*p, 0, 0, 0, 5), Bytes{5});
    EXPECT_EQ(PixelAt(*p, 0, 0, 1, 5), Bytes{105});
}

TEST(ImageReaderPVR, PixelTypesMapToFormats)
{
    const struct
    {
        uint32_t type, alpha, format;
    } cases[] = {{16, 0, 4},  {17, 0, 5},  {18, 0, 7},  {19, 0, 3},     {21, 0, 6},
                 {24, 0, 14}, {24, 1, 15}, {25, 0, 16}, {25, 0xFF, 17}, {20, 0, 0}};
    // For types 24 and 25 the alpha mask chooses between two formats, and any set bit will do: 1
    // gives 15 and 0xFF gives 17. Type 20 has no format and maps to 0.
    for (const auto& c : cases)
        EXPECT_EQ(NPImageReaderPVR::FormatOf(c.type, c.alpha), c.format) << c.type;

    NPImageReaderPVR reader;
    EXPECT_FALSE(Read(reader, Pvr(4, 4, 1, 20, 0, {})));
    Bytes badTag = Pvr(4, 4, 1, 18, 0, {});
    badTag[44] = 'X';
    EXPECT_FALSE(Read(reader, badTag));
    // 0x19 is type 25, which without alpha is the 4-bit RGB format: 256 * 256 * 4 / 8 = 32768
    // bytes. Checking the last byte shows the level was copied to its end.
    Pixels pvrtc = Read(reader, Pvr(256, 256, 1, 0x19, 0, Bytes(32768, 0x5A)));
    ASSERT_TRUE(pvrtc);
    EXPECT_EQ(pvrtc->GetFormat(), NPPixelFormat::kPVRTC_RGB4);
    EXPECT_EQ(pvrtc->GetLevelSize(0), 32768u);
    EXPECT_EQ(pvrtc->GetData()[32767], 0x5A);
}

TEST(ImageReaderPVR, UncompressedLevelsAreFlipped)
{
    NPImageReaderPVR reader;
    // 1 x 2 RGB 8 8 8, one level: the first stored row is the bottom one.
    Pixels p = Read(reader, Pvr(1, 2, 1, 21, 0, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(p);
    // Rows change places but the bytes of a pixel do not: 1, 2, 3 stays in that order.
    EXPECT_EQ(PixelAt(*p, 0, 1), (Bytes{1, 2, 3}));
    EXPECT_EQ(PixelAt(*p, 0, 0), (Bytes{4, 5, 6}));
}

TEST(ImageReaderXZD, RowsFollowTheHeader)
{
    NPImageReaderXZD reader;
    Bytes data(32);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    Pixels p = Read(reader, Xzd(2, 4, 4, data));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetFormat(), NPPixelFormat::kRGBA5551);
    EXPECT_EQ(p->GetDataSize(), 32u);
    // At two bytes a pixel, (3, 3) is pixel 15 and starts at byte 30. Rows are kept in file order.
    EXPECT_EQ(PixelAt(*p, 3, 3), (Bytes{30, 31}));

    // An unknown format code is not a failure: the reader returns a buffer with format 0 and no
    // data. A caller has to look at the format as well as for null.
    Pixels unknown = Read(reader, Xzd(9, 4, 4, data));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->GetFormat(), 0u);
    EXPECT_EQ(unknown->GetDataSize(), 0u);

    Bytes badVersion = Xzd(2, 4, 4, data);
    badVersion[4] = 2;
    EXPECT_FALSE(Read(reader, badVersion));
    // 100000 x 100000 is ten thousand million pixels, more than 32 bits can count, so the size
    // must be rejected without trusting a wrapped product.
    EXPECT_FALSE(Read(reader, Xzd(4, 100000, 100000, {})));
}

TEST(ImageReader, HeadersWithoutPixels)
{
    uint32_t w = 0, h = 0, format = 0, faces = 0;
    // Starts as true so that the false expected below proves ReadHead wrote it.
    bool mipmaps = true;
    NPImageReaderXZD xzd;
    NPBinaryStream stream(64);
    const Bytes file = Xzd(3, 7, 5, {});
    std::memcpy(stream.m_pBuffer, file.data(), file.size());
    ASSERT_TRUE(xzd.ReadHead(&stream, w, h, format, faces, mipmaps));
    EXPECT_EQ(w, 7u);
    EXPECT_EQ(h, 5u);
    EXPECT_EQ(format, NPPixelFormat::kRGB888);
    EXPECT_FALSE(mipmaps);
    NPImageReaderPNG png;
    // The first ReadHead moved the stream forward. Going back to the start gives the PNG reader
    // the same XZD bytes, which it must turn down.
    stream.m_uPosition = 0;
    EXPECT_FALSE(png.ReadHead(&stream, w, h, format, faces, mipmaps));

    struct Case
    {
        NPImageReader* reader;
        Bytes file;
        uint32_t w, h, format, faces;
        bool mipmaps;
    };
    NPImageReaderBMP bmp;
    NPImageReaderDDS dds;
    NPImageReaderPVR pvr;
    // The fixtures carry no pixel data, so success depends on the header alone. The BMP height of
    // -3 must be reported as 3, a flat image counts as one face, and the DDS level count of 4 sets
    // the mipmap flag.
    const Case cases[] = {
        {&bmp, Bmp(6, -3, 32, {}), 6, 3, NPPixelFormat::kRGBA8888, 1, false},
        {&dds, Dds(8, 2, 4, 0x40, 0, 24, 0x1000, 0x200 | 0xFC00, {}), 8, 2, NPPixelFormat::kRGB888, 6, true},
        {&pvr, Pvr(16, 16, 1, 25, 1, {}), 16, 16, NPPixelFormat::kPVRTC_RGBA4, 1, false},
    };
    for (const Case& c : cases) {
        NPBinaryStream in(static_cast<uint32_t>(c.file.size()));
        std::memcpy(in.m_pBuffer, c.file.data(), c.file.size());
        // The output variables are shared by the cases, so one that a reader left unset would keep
        // the previous value and fail where the two differ.
        ASSERT_TRUE(c.reader->ReadHead(&in, w, h, format, faces, mipmaps));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(faces, c.faces);
        EXPECT_EQ(mipmaps, c.mipmaps);
    }
}

// --- the loader --------------------------------------------------------------------

class ImageLoader : public ::testing::Test
{
protected:
    // The loader is a single shared instance. Creating it anew for each test keeps a reader added
    // in one from changing the count in another.
    void SetUp() override { NPImageLoader::Init(); }
    void TearDown() override { NPImageLoader::ShutDown(); }
};

TEST_F(ImageLoader, ChoosesTheReaderByExactCaseExtension)
{
    EXPECT_EQ(NPImageLoader::sInstance->GetReaderCount(), 8u);
    const struct
    {
        const char* path;
        bool supported;
    } cases[] = {{"a/b.png", true}, {"b.PNG", true}, {"b.Png", false}, {"x.JPG", true}, {"x.Jpg", false},
                 {"x.jpeg", false}, {"x.pzd", true}, {"x.XZD", true},  {"x.gif", true}, {"x.dds", true},
                 {"x.PVR", true},   {"x.bmp", true}, {"noext", false}, {"x.tga", false}};
    // Support is decided from the path text; none of these files exist. All lower or all upper
    // case is accepted, mixed case is not.
    for (const auto& c : cases)
        EXPECT_EQ(NPImageLoader::ReadImageFileSupport(c.path), c.supported) << c.path;
}

TEST_F(ImageLoader, ReadsFilesThroughTheFileLayer)
{
    TempDir dir;
    dir.WriteFile("img.bmp", AsString(Bmp(1, 1, 24, {{1, 2, 3}})));
    dir.WriteFile("img.Bmp", AsString(Bmp(1, 1, 24, {{1, 2, 3}})));
    Pixels p(NPImageLoader::ReadImageFile(dir.File("img.bmp")));
    ASSERT_TRUE(p);
    EXPECT_EQ(PixelAt(*p, 0, 0), (Bytes{3, 2, 1}));
    // The content is the same valid BMP as above, so it is the spelling of the extension that
    // stops the read.
    EXPECT_FALSE(Pixels(NPImageLoader::ReadImageFile(dir.File("img.Bmp"))));
    EXPECT_FALSE(Pixels(NPImageLoader::ReadImageFile(dir.File("missing.bmp"))));

    // A BMP reader is already registered, yet a second object of that type raises the count.
    // Duplicates are recognised by object, not by type.
    const size_t before = NPImageLoader::sInstance->GetReaderCount();
    NPImageReader* added = new NPImageReaderBMP();
    NPImageLoader::sInstance->AddReader(added);
    NPImageLoader::sInstance->AddReader(added); // the same object once
    EXPECT_EQ(NPImageLoader::sInstance->GetReaderCount(), before + 1);
}

} // namespace
