/*
 * Draws coloured rectangles with OpenGL, has ScreenShotUtil capture them as JPEG and decodes the
 * result with libjpeg to check size, orientation and colour. A capture takes two steps:
 * RegisterShot stores the rectangle and the wanted size, and TryShotScreen2Jpg reads the screen,
 * so the drawing must be done before the second call. Further tests cover the parts on their own:
 * the size calculation, the pixel filter and the growing byte buffer, none of which needs a GL
 * surface.
 */
#include "ScreenShotUtil.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "NPGL.h"
#include "ScreenMetrics.h"
#include "SpriteFixture.h"

namespace {

using Lumora::ScreenShotUtil;
using Lumora::ScrnImageData;

// Three bytes per pixel without row padding: pixel (x, y) starts at (y * width + x) * 3.
struct Decoded
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top-down
};

struct DecodeError
{
    // Must stay the first member: libjpeg hands back only a pointer to the manager, and error_exit
    // casts that to the whole struct to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Returns false when libjpeg reports a fatal error, for example on empty or damaged data. In that
// case the contents of out are not to be used.
bool DecodeJpeg(const ScrnImageData& data, Decoded& out)
{
    jpeg_decompress_struct info{};
    DecodeError error{};
    info.err = jpeg_std_error(&error.manager);
    // The default error_exit ends the process, and a replacement must not return to the library,
    // so it jumps back to the setjmp below.
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<DecodeError*>(c->err)->jump, 1); };
    // setjmp gives 0 on the direct call and 1 after the jump. It has to run before the first
    // libjpeg call that can fail. Because info starts zeroed, destroying it works even if its
    // creation failed.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.GetData(), static_cast<unsigned long>(data.GetLength()));
    jpeg_read_header(&info, TRUE);
    // Set after the header is read, since that picks a default colour space, and before
    // decompression starts, which fixes the output format.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so each pass points at the next row to
        // fill.
        JSAMPROW row = out.rgb.data() + static_cast<size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The screen of a large tablet in landscape.
class ScreenShot : public SpriteFixture
{
protected:
    // The surface and InitScreen must use the same size, as the rectangles in the tests are meant
    // in pixels of both.
    ScreenShot() : SpriteFixture(2048, 1536) {}

    void SetUp() override
    {
        SpriteFixture::SetUp();
        Lumora::InitScreen(2048, 1536);
        // The instance is shared by the whole process. Dropping it here keeps a pending request or
        // an old image from reaching the next test.
        ScreenShotUtil::DestroyIns();
    }
    void TearDown() override
    {
        ScreenShotUtil::DestroyIns();
        Lumora::ResetScreenMetrics();
        SpriteFixture::TearDown();
    }

    // Fills a rectangle given from the top-left corner of the screen.
    void Fill(const NPRect& rect, float r, float g, float b) const
    {
        glEnable(GL_SCISSOR_TEST);
        // glScissor counts from the bottom-left corner, so y is flipped. On the 1536 high screen a
        // rectangle from 200 to 400 starts at 1536 - 400 = 1136 and is 200 high.
        glScissor(rect.left, gl.Height() - rect.bottom, rect.right - rect.left, rect.bottom - rect.top);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor, so leaving it on would confine later clears to this
        // rectangle.
        glDisable(GL_SCISSOR_TEST);
    }
};

TEST_F(ScreenShot, CardOnLargeScreenIsCapturedScaledAndUpright)
{
    const NPRect card(100, 200, 700, 600);
    ClearScreen();
    Fill(NPRect(100, 200, 700, 400), 1.0f, 0.0f, 0.0f); // top half red
    Fill(NPRect(100, 400, 700, 600), 0.0f, 0.0f, 1.0f); // bottom half blue

    NPRect size;
    Lumora::GetScreenShotRect(card, size);
    // The card is 600 by 400 and both sides shrink by about 0.468, with the fraction dropped, so
    // it keeps its shape.
    EXPECT_EQ(size, NPRect(0, 0, 281, 187));
    ScreenShotUtil* shot = ScreenShotUtil::GetIns();
    shot->RegisterShot(card, size.right, size.bottom);
    shot->TryShotScreen2Jpg();
    EXPECT_FALSE(shot->IsPending());

    Decoded image;
    ASSERT_TRUE(DecodeJpeg(shot->GetLastScrnData(), image));
    EXPECT_EQ(image.width, 281);
    EXPECT_EQ(image.height, 187);
    // Column 140 is the middle of the 281 wide image, taken in row 0 and in row 186, the last one.
    // OpenGL reads rows bottom-up, so an image that was not flipped would have blue on top. The
    // limits of 200 and 60 leave room for JPEG loss.
    const uint8_t* first = &image.rgb[static_cast<size_t>(140) * 3];
    const uint8_t* last = &image.rgb[(static_cast<size_t>(186) * 281 + 140) * 3];
    EXPECT_GT(first[0], 200);
    EXPECT_LT(first[2], 60);
    EXPECT_LT(last[0], 60);
    EXPECT_GT(last[2], 200);
}

TEST_F(ScreenShot, RectangleOfTheWantedSizeIsCopiedAsItIs)
{
    ClearScreen();
    Fill(NPRect(10, 10, 26, 18), 0.0f, 1.0f, 0.0f);
    // The rectangle is 16 by 8 and lies within the wanted 64 by 64, so the image keeps 16 by 8 and
    // is not enlarged.
    ScreenShotUtil::GetIns()->RegisterShot(NPRect(10, 10, 26, 18), 64, 64);
    ScreenShotUtil::GetIns()->TryShotScreen2Jpg();
    Decoded image;
    ASSERT_TRUE(DecodeJpeg(ScreenShotUtil::GetIns()->GetLastScrnData(), image));
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    EXPECT_GT(image.rgb[1], 200);
}

TEST_F(ScreenShot, EmptyRectangleStaysPendingAndZeroWidthGivesNoImage)
{
    ScreenShotUtil* shot = ScreenShotUtil::GetIns();
    // The first has no width, the second a bottom above its top, a height of -60. Neither is
    // captured, and the request stays open.
    for (const NPRect& empty : {NPRect(50, 50, 50, 80), NPRect(50, 80, 90, 20)}) {
        shot->RegisterShot(empty, 100, 100);
        shot->TryShotScreen2Jpg();
        EXPECT_TRUE(shot->IsPending());
    }
    // Here the rectangle is valid but the wanted size is 0: the request is used up and leaves an
    // image of length 0.
    shot->RegisterShot(NPRect(0, 0, 40, 20), 0, 0);
    shot->TryShotScreen2Jpg();
    EXPECT_FALSE(shot->IsPending());
    EXPECT_EQ(shot->GetLastScrnData().GetLength(), 0);
}

TEST_F(ScreenShot, SecondRegistrationBeforeAFrameIsTheOneCapturedOnce)
{
    ClearScreen();
    ScreenShotUtil* shot = ScreenShotUtil::GetIns();
    shot->RegisterShot(NPRect(0, 0, 300, 300), 300, 300);
    shot->RegisterShot(NPRect(0, 0, 32, 16), 32, 16);
    shot->TryShotScreen2Jpg();
    Decoded image;
    ASSERT_TRUE(DecodeJpeg(shot->GetLastScrnData(), image));
    // A width of 32 tells the second request from the first, which would have given 300.
    EXPECT_EQ(image.width, 32);
    const int length = shot->GetLastScrnData().GetLength();
    Fill(NPRect(0, 0, 32, 16), 1.0f, 1.0f, 1.0f);
    shot->TryShotScreen2Jpg(); // nothing pending: the image stays
    EXPECT_EQ(shot->GetLastScrnData().GetLength(), length);
}

TEST(ScreenShotRect, SmallScreensKeepTheRectangleSize)
{
    Lumora::InitScreen(960, 640);
    NPRect out;
    Lumora::GetScreenShotRect(NPRect(30, 40, 630, 440), out);
    // The size is 630 - 30 by 440 - 40, and the result is moved to the origin. At 960 by 640
    // nothing is scaled down.
    EXPECT_EQ(out, NPRect(0, 0, 600, 400));
    Lumora::ResetScreenMetrics();
}

// Pixels whose four bytes are all one value, for readable expectations.
std::vector<uint8_t> Grey(const std::vector<uint8_t>& values)
{
    std::vector<uint8_t> pixels;
    for (uint8_t v : values)
        pixels.insert(pixels.end(), 4, v);
    return pixels;
}

TEST(FilterPixels, WeightsNeighboursAndClampsAtTheLastRowAndColumn)
{
    struct Case
    {
        const char* what;
        int W, H;
        std::vector<uint8_t> source;
        int w, h;
        std::vector<uint8_t> expected;
    };
    // The first case is (0 + 16 + 16 + 24) / 8 = 7. In the 3 by 3 case the second target pixel
    // sits on source value 16, whose right neighbour is clamped to itself: (64 + 32 + 40 + 40) / 8
    // = 22. With a single source row Q repeats P, so {0, 16, 32} starts with (0 + 32 + 0 + 16) / 8
    // = 6.
    const Case cases[] = {
        // (4 P + 2 P' + Q + Q') / 8 with P = 0, P' = 8, Q = 16, Q' = 24.
        {"one target pixel steps by 0", 2, 2, {0, 8, 16, 24}, 1, 1, {7}},
        // The last target row and column sit on the source's last ones; their
        // neighbours are clamped, so the corner copies the source corner.
        {"last row and column clamp", 3, 3, {0, 8, 16, 24, 32, 40, 48, 56, 64}, 2, 2, {9, 22, 51, 64}},
        {"one source pixel", 1, 1, {80}, 1, 1, {80}},
        {"one source row", 3, 1, {0, 16, 32}, 2, 1, {6, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 0xEE filling appears in no expected result, so a byte that the filter fails to write
        // shows up as a difference.
        std::vector<uint8_t> target(static_cast<size_t>(c.w * c.h * 4), 0xEE);
        ScreenShotUtil::FilterPixels(c.W, c.H, Grey(c.source).data(), c.w, c.h, target.data());
        EXPECT_EQ(target, Grey(c.expected));
    }
}

TEST(ScrnImageData, GrowsByTheStepOrByExactlyTheMissingRoom)
{
    ScrnImageData data(0, 10);
    EXPECT_EQ(data.GetCapacity(), 0);
    const std::vector<uint8_t> bytes(40, 7);
    data.Append(bytes.data(), 4); // room 0 < 4: one step
    EXPECT_EQ(data.GetCapacity(), 10);
    data.Append(bytes.data(), 6); // fits
    EXPECT_EQ(data.GetCapacity(), 10);
    data.Append(bytes.data(), 25); // 25 > 0 + 10: exactly the missing 25
    EXPECT_EQ(data.GetCapacity(), 35);
    EXPECT_EQ(data.GetLength(), 35);
    data.Clear();
    EXPECT_EQ(data.GetLength(), 0);
    // Clear resets only the length. The buffer stays allocated, so the next image can reuse it.
    EXPECT_EQ(data.GetCapacity(), 35);

    ScrnImageData sized(0, 10);
    sized.CheckSize(30, 20);
    // The first argument counts units of 1024 bytes, and it sizes the buffer only while there is
    // none: the later request for 90 leaves it at 30 * 1024.
    EXPECT_EQ(sized.GetCapacity(), 30 * 1024);
    sized.CheckSize(90, 20); // a buffer exists: unchanged
    EXPECT_EQ(sized.GetCapacity(), 30 * 1024);
}

} // namespace
