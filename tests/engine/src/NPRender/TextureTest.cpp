/*
 * Checks pixel buffers, the two shrinking filters, file and common textures, and the texture
 * palettes by comparing sizes, offsets and pixels with values worked out by hand. The buffer and
 * filter tests work in memory alone. The rest share a fixture that brings up a headless GL context
 * and the image loader, write small image files into a temporary folder and load them, some
 * reading the stored texels back through a framebuffer. Each test releases what it creates through
 * NPObjectRef::DeleteThis before the fixture shuts the loader down. The asynchronous test also
 * starts the streaming manager itself and drives its frame step by hand.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Debug.h"
#include "HeadlessGL.h"
#include "ImageFixtures.h"
#include "NPCommonTexture.h"
#include "NPConfig.h"
#include "NPGL.h"
#include "NPImageLoader.h"
#include "NPPixelBuffer.h"
#include "NPRenderTexture.h"
#include "NPSourceTexture.h"
#include "NPStreamingManager.h"
#include "NPTexturePaletteEx.h"
#include "TempDir.h"

using namespace ImageFixtures;

namespace {

TEST(PixelBuffer, MipmapLevelCounts)
{
    // The longer side sets the count: 300 halves through 150, 75, 37, 18, 9, 4 and 2 to 1, which
    // is 9 levels, and 256 x 3 also has 9. A zero side gives no levels at all.
    const struct
    {
        uint32_t w, h, levels;
    } cases[] = {{1, 1, 1}, {256, 256, 9}, {256, 3, 9}, {0, 5, 0}, {5, 0, 0}, {300, 200, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(NPPixelBuffer::ComputeMipmapLevels(c.w, c.h), c.levels) << c.w << "x" << c.h;
}

TEST(PixelBuffer, LevelTablesOfAFullChain)
{
    // A level count of 0 asks for the full chain. Level 0 takes 256 * 256 * 4 = 262,144 bytes and
    // level 1 takes 128 * 128 * 4 = 65,536, so level 2 starts at 327,680. All nine levels add up
    // to 349,524.
    NPPixelBuffer* b = new NPPixelBuffer(256, 256, NPPixelFormat::kRGBA8888, 0, 1);
    ASSERT_EQ(b->GetLevelCount(), 9u);
    EXPECT_EQ(b->GetLevelOffset(0), 0u);
    EXPECT_EQ(b->GetLevelOffset(1), 262144u);
    EXPECT_EQ(b->GetLevelOffset(2), 327680u);
    EXPECT_EQ(b->GetFaceSize(), 349524u);
    EXPECT_EQ(b->GetWidth(8), 1u);
    EXPECT_EQ((*b)(1, 0, 1) - (*b)(0, 0, 1), 4);
    EXPECT_EQ((*b)(128, 0, 1), nullptr); // outside level 1
    NPObjectRef::DeleteThis(b);

    // PVRTC sizes are bits: 256 x 256 at 4 bpp is 32,768 bytes.
    NPPixelBuffer* c = new NPPixelBuffer(256, 256, NPPixelFormat::kPVRTC_RGBA4, 1, 1);
    EXPECT_EQ(c->GetLevelSize(0), 32768u);
    // Block-compressed data has no address for a single pixel, so the lookup gives null even
    // though the buffer holds data.
    EXPECT_EQ((*c)(0, 0), nullptr);
    NPObjectRef::DeleteThis(c);

    // Faces lie one after another: 2 x 2 pixels of one byte make 4 bytes a face, 24 for six, and
    // face 5 starts at 5 * 4 = 20.
    NPPixelBuffer* cube = new NPPixelBuffer(2, 2, NPPixelFormat::kL8, 1, 6);
    EXPECT_EQ(cube->GetDataSize(), 24u);
    EXPECT_EQ((*cube)(0, 0, 0, 5) - cube->GetData(), 20);
    NPObjectRef::DeleteThis(cube);
}

TEST(PixelBuffer, OversizedRequestsAllocateNothing)
{
    // A refused size still yields an object that must be released. Its data pointer and pixel
    // lookups are null, so callers have to test IsValid before writing.
    NPPixelBuffer* b = new NPPixelBuffer(100000, 4, NPPixelFormat::kRGBA8888, 1, 1);
    EXPECT_FALSE(b->IsValid());
    EXPECT_EQ(b->GetData(), nullptr);
    EXPECT_EQ((*b)(0, 0), nullptr);
    NPObjectRef::DeleteThis(b);
}

TEST(SourceTextureFilter, AverageStaysInsideTheSource)
{
    // 3 x 3 into 2 x 2: the last column and row fall exactly on the source's
    // last ones, whose neighbours repeat the edge.
    NPPixelBuffer* s = new NPPixelBuffer(3, 3, NPPixelFormat::kL8, 1, 1);
    for (int i = 0; i < 9; ++i)
        s->GetData()[i] = static_cast<uint8_t>(10 * i);
    NPPixelBuffer* d = new NPPixelBuffer(2, 2, NPPixelFormat::kL8, 1, 1);
    NPSourceTexture::LineAVGFilter(*s, *d);
    // The weights are 4 for the pixel itself, 2 for its right neighbour and 1 each for the one
    // below and the diagonal one: (0 + 20 + 30 + 40) >> 3 = 11.
    EXPECT_EQ(*(*d)(0, 0), (4 * 0 + 2 * 10 + 30 + 40) >> 3);
    EXPECT_EQ(*(*d)(1, 1), 80); // S(2, 2) weighted 8/8
    NPObjectRef::DeleteThis(d);

    // A destination of one pixel uses a step of 0.
    NPPixelBuffer* one = new NPPixelBuffer(1, 1, NPPixelFormat::kL8, 1, 1);
    NPSourceTexture::LineAVGFilter(*s, *one);
    EXPECT_EQ(*(*one)(0, 0), (4 * 0 + 2 * 10 + 30 + 40) >> 3);
    NPObjectRef::DeleteThis(one);
    NPObjectRef::DeleteThis(s);
}

TEST(SourceTextureFilter, PointFilterFillsTheTopLeftThird)
{
    NPPixelBuffer* s = new NPPixelBuffer(6, 6, NPPixelFormat::kL8, 1, 1);
    for (int i = 0; i < 36; ++i)
        s->GetData()[i] = static_cast<uint8_t>(i + 1);
    NPPixelBuffer* d = new NPPixelBuffer(3, 3, NPPixelFormat::kL8, 1, 1);
    NPSourceTexture::PointFilter(*s, *d);
    EXPECT_EQ(*(*d)(0, 0), 1);
    // The filter moves three source pixels for each destination pixel. (1, 0) reads source (3, 0),
    // which holds 4, and (1, 1) reads (3, 3), which holds 3 * 6 + 3 + 1 = 22. (2, 2) would need
    // column 6 of a source that ends at 5, and stays 0.
    EXPECT_EQ(*(*d)(1, 0), 4);
    EXPECT_EQ(*(*d)(1, 1), 22);
    EXPECT_EQ(*(*d)(2, 2), 0);
    NPObjectRef::DeleteThis(d);
    NPObjectRef::DeleteThis(s);
}

class Texture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs GL calls without a
        // context.
        ASSERT_TRUE(gl.Ok()) << gl.Error();
        NPImageLoader::Init();
    }
    void TearDown() override
    {
        // The coefficient is a static that outlives the test; left set, it would shrink the images
        // of later tests.
        NPConfig::mGlobalCoef = 0;
        NPImageLoader::ShutDown();
    }

    // Reads the texture's storage back through a framebuffer.
    static std::vector<uint8_t> ReadTexture(const NPTexture& texture)
    {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GetName(), 0);
        // Four bytes per pixel whatever the texture's own format, because the read below asks for
        // RGBA. Pixel (x, y) therefore starts at (y * width + x) * 4.
        std::vector<uint8_t> pixels(static_cast<size_t>(texture.GetWidth()) * texture.GetHeight() * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<GLsizei>(texture.GetWidth()), static_cast<GLsizei>(texture.GetHeight()), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return pixels;
    }

    HeadlessGL gl{8, 8};
    TempDir dir;
};

// Each side grows to the next power of two, 300 to 512 and 200 to 256, while the source size keeps
// the original numbers. The negative height marks the rows as top-down. BMP stores blue first, so
// the bytes 3, 2, 1 read back as (1, 2, 3), and the fourth byte, 0 in the file, comes back as an
// opaque 255.
TEST_F(Texture, NonPowerOfTwoImageIsPaddedIntoTheTopLeftCorner)
{
    // 300 x 200 RGBA from a top-down 32-bit BMP, every pixel (1, 2, 3).
    std::vector<Bytes> rows(200, Bytes());
    for (Bytes& row : rows)
        for (int x = 0; x < 300; ++x)
            row.insert(row.end(), {3, 2, 1, 0});
    dir.WriteFile("big.bmp", AsString(Bmp(300, -200, 32, rows)));
    NPSourceTexture* t = NPSourceTexture::Create(dir.File("big.bmp"), false, true, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 512u);
    EXPECT_EQ(t->GetHeight(), 256u);
    EXPECT_EQ(t->GetSourceWidth(), 300u);
    EXPECT_EQ(t->GetSourceHeight(), 200u);
    EXPECT_EQ(t->GetPixels(), nullptr); // released once uploaded
    const std::vector<uint8_t> px = ReadTexture(*t);
    // The stride is the padded width of 512, not the image's 300.
    auto at = [&](int x, int y) { return Bytes(&px[(y * 512 + x) * 4], &px[(y * 512 + x) * 4 + 4]); };
    EXPECT_EQ(at(0, 0), (Bytes{1, 2, 3, 255}));
    EXPECT_EQ(at(299, 199), (Bytes{1, 2, 3, 255}));
    NPObjectRef::DeleteThis(t);
}

TEST_F(Texture, GlobalCoefficientReadsHalfSize)
{
    std::vector<Bytes> rows(4, Bytes());
    for (Bytes& row : rows)
        for (int x = 0; x < 4; ++x)
            row.insert(row.end(), {40, 40, 40});
    dir.WriteFile("four.bmp", AsString(Bmp(4, 4, 24, rows)));
    // Must be set before Create, which reads the image at 4 / 2 = 2 pixels a side. With every
    // source byte at 40, averaging or picking pixels gives the same 40.
    NPConfig::mGlobalCoef = 2;
    NPSourceTexture* t = NPSourceTexture::Create(dir.File("four.bmp"), false, false, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 2u);
    ASSERT_NE(t->GetPixels(), nullptr); // kept: release was off
    EXPECT_EQ(t->GetPixels()->GetData()[0], 40);
    NPObjectRef::DeleteThis(t);
}

TEST_F(Texture, LoadingStepsAreTimedUnderTheirLabels)
{
    dir.WriteFile("a.bmp", AsString(Bmp(1, 1, 24, {{1, 2, 3}})));
    Debug::EnableProfile(true);
    Debug::SetCapture(true);
    // Mipmaps are on so that the CreateMipmap step runs, and loading is synchronous so that all
    // steps are traced before the capture is taken.
    NPSourceTexture* t = NPSourceTexture::Create(dir.File("a.bmp"), true, true, false);
    const std::string traced = Debug::TakeCaptured();
    Debug::SetCapture(false);
    Debug::EnableProfile(false);
    NPObjectRef::DeleteThis(t);
#ifndef NDEBUG
    for (const std::string& label :
         {"NPImageLoader ReadImageFileSupport " + dir.File("a.bmp"), std::string("NPSourceTexture LoadPixelData"),
          std::string("NPSourceTexture CreateGLTexture"), std::string("NPSourceTexture CreateMipmap")})
        EXPECT_NE(traced.find(label), std::string::npos) << label;
#endif
}

// Two different failures: the .tga name gives no object, while a .png that cannot be decoded gives
// a texture with zero size and no GL name, which the caller still has to release.
TEST_F(Texture, UndecodableOrUnknownFiles)
{
    EXPECT_EQ(NPSourceTexture::Create(dir.File("x.tga"), false, true, false), nullptr);
    dir.WriteFile("broken.png", "not a png at all");
    NPSourceTexture* t = NPSourceTexture::Create(dir.File("broken.png"), false, true, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 0u);
    EXPECT_EQ(t->GetHeight(), 0u);
    EXPECT_EQ(t->GetName(), 0u);
    NPObjectRef::DeleteThis(t);
}

TEST_F(Texture, CommonTextureUploadReplacesARectangle)
{
    NPCommonTexture* t = new NPCommonTexture(4, 4, NPPixelFormat::kRGBA8888);
    EXPECT_EQ(t->GetName() != 0, true);
    const uint8_t red[2 * 4] = {255, 0, 0, 255, 255, 0, 0, 255};
    // The right and bottom edges are exclusive, so this covers x 1 to 2 in row 2, exactly the two
    // pixels in the array.
    t->Upload(NPRect(1, 2, 3, 3), red);
    t->Upload(NPRect(3, 3, 9, 9), red); // outside the storage: skipped
    const std::vector<uint8_t> px = ReadTexture(*t);
    EXPECT_EQ(px[(2 * 4 + 1) * 4], 255);
    EXPECT_EQ(px[(2 * 4 + 2) * 4], 255);
    EXPECT_EQ(px[(2 * 4 + 3) * 4], 0);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // restored
    NPObjectRef::DeleteThis(t);
    EXPECT_EQ(NPRenderTexture::sRTTI.GetParent(), &NPCommonTexture::sRTTI);
}

TEST_F(Texture, PaletteSlotsByKey)
{
    dir.WriteFile("a.bmp", AsString(Bmp(1, 1, 24, {{1, 2, 3}})));
    dir.WriteFile("b.bmp", AsString(Bmp(1, 1, 24, {{4, 5, 6}})));
    NPTexturePalette* palette = new NPTexturePalette(2);
    const std::string folder = dir.Path() + "/";
    const uint32_t a = palette->GetTextureID(folder, "a.bmp", false, false);
    EXPECT_EQ(a, 0u);
    // The flags are not part of the key, so the same file keeps its slot. Passing true loads the
    // texture at once, while false only registers it: b.bmp below adds nothing to the count, which
    // is why dropping the first texture brings it to 0.
    EXPECT_EQ(palette->GetTextureID(folder, "a.bmp", true, false), a);
    EXPECT_EQ(palette->GetAllVideoTexCnt(), 1);
    EXPECT_EQ(palette->GetTextureID(folder, "b.bmp", false, false), 1u);
    EXPECT_EQ(palette->GetTextureID(folder, "c.bmp", false, false), NPTexturePalette::kNone);

    // Dropped textures load again on demand; the registration stays.
    NPTexture* first = palette->GetTexture(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetID(), a);
    palette->DelTexture(a);
    EXPECT_EQ(palette->GetAllVideoTexCnt(), 0);
    NPTexture* again = palette->GetTexture(a);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(palette->GetFile(a), "a.bmp");
    EXPECT_EQ(palette->GetTexture(NPTexturePalette::kNone), nullptr);

    // After DelTextureAll the full-registry key is tried again.
    palette->DelTextureAll();
    EXPECT_EQ(palette->GetAllVideoTexCnt(), 0);
    // This file was never written; registering without loading does not need it to exist.
    EXPECT_EQ(palette->GetTextureID(folder, "c.bmp", false, false), 0u);
    NPObjectRef::DeleteThis(palette);
}

TEST_F(Texture, MipmapsFromTheFileOrGenerated)
{
    // A 4 x 4 RGBA DDS with its full chain (3 levels), and a one-level BMP.
    dir.WriteFile("chain.dds", AsString(Dds(4, 4, 0, 0x41, 0, 32, 0x1000, 0, Bytes(4 * (16 + 4 + 1), 200))));
    dir.WriteFile("one.bmp", AsString(Bmp(4, 4, 24, std::vector<Bytes>(4, Bytes(12, 50)))));
    // GL keeps errors until they are read, so old ones are drained first; otherwise they would be
    // blamed on the first file.
    while (glGetError() != GL_NO_ERROR) {}
    for (const char* name : {"chain.dds", "one.bmp"}) {
        NPSourceTexture* t = NPSourceTexture::Create(dir.File(name), true, false, false);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->GetWidth(), 4u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
        NPObjectRef::DeleteThis(t);
    }
}

TEST_F(Texture, AsynchronousSlotLoadsOnTheFrameStep)
{
    NPStreamingManager::Init();
    dir.WriteFile("a.bmp", AsString(Bmp(3, 1, 24, {{1, 2, 3, 4, 5, 6, 7, 8, 9}})));
    NPTexturePalette* palette = new NPTexturePalette(4);
    const uint32_t slot = palette->GetTextureID(dir.Path() + "/", "a.bmp", true, true);
    NPTexture* t = palette->GetTexture(slot);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(palette->GetWrap(slot)->async, 1);
    // A width of 0 means the load has not completed. Completion happens inside FrameStep on this
    // thread, so sleeping alone would never end the wait; the bound of 2,000 rounds keeps a failed
    // load from hanging the test.
    for (int i = 0; i < 2000 && t->GetWidth() == 0; ++i) {
        NPStreamingManager::FrameStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(t->GetWidth(), 4u);
    EXPECT_EQ(t->GetSourceWidth(), 3u);
    NPObjectRef::DeleteThis(palette);
    NPStreamingManager::ShutDown();
}

TEST_F(Texture, CommonSlotsAndVideoMemory)
{
    NPTexturePaletteEx* palette = new NPTexturePaletteEx(2);
    const uint32_t slot = palette->GetCommonTextureID(300, 200, NPPixelFormat::kRGBA8888);
    EXPECT_EQ(slot, 0u);
    // Storage is counted at its padded size: 512 * 256 * 4 = 524,288 bytes. The 8 x 8 one-byte
    // texture then adds 64.
    EXPECT_EQ(palette->GetAllVideoMemory(), 524288u);
    EXPECT_EQ(palette->GetWrap(slot)->managed, 0);
    EXPECT_EQ(palette->GetCommonTextureID(8, 8, NPPixelFormat::kL8), 1u);
    EXPECT_EQ(palette->GetAllVideoMemory(), 524288u + 64u);
    // Common textures have no key, so an identical request wants a slot of its own and fails when
    // both are taken.
    EXPECT_EQ(palette->GetCommonTextureID(8, 8, NPPixelFormat::kL8), NPTexturePalette::kNone);
    EXPECT_EQ(palette->GetAllVideoTexCnt(), 2);
    palette->DelCommonTexture(slot);
    EXPECT_EQ(palette->GetAllVideoTexCnt(), 1);
    // Unlike DelTexture, which keeps the registration, DelCommonTexture gives the slot back for
    // the next request.
    EXPECT_EQ(palette->GetCommonTextureID(2, 2, NPPixelFormat::kRGB888), slot);
    NPObjectRef::DeleteThis(palette);
}

} // namespace
