/*
 * Turns a registered part of the screen into a JPEG held in memory. RegisterShot only stores the
 * request; the next TryShotScreen2Jpg works out the target size, reads the framebuffer, shrinks
 * the pixels when the sizes differ and passes them to StructJpg, which flips the rows and encodes
 * them into m_LastImage. Pixels stay in OpenGL's bottom-up row order until that flip. An empty
 * m_LastImage means that there is no picture or that the last attempt failed.
 */
#include "ScreenShotUtil.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include "Debug.h"
#include "NPGL.h"
#include "NPRender.h"
#include "ScreenMetrics.h"

namespace Lumora {

namespace {

// Screens whose long side is above this capture at the 960 x 640 scale.
constexpr float LARGE_SCREEN_SIDE = 1280.0f;

// The holder is created on first use. After DestroyIns it is empty, so pointers from earlier
// GetIns calls are dead and the next GetIns builds a fresh object.
std::unique_ptr<ScreenShotUtil>& Instance()
{
    static std::unique_ptr<ScreenShotUtil> instance;
    return instance;
}

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the encoder's caller instead of ending the process.
struct JpegError
{
    // Must stay the first member: JpegErrorExit gets a pointer to the manager and casts it to the
    // whole JpegError to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    Debug::Trace("ScreenShotUtil: JPEG encoding failed: %s\n", message);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// The encoder's state, kept out of the function that calls setjmp so that
// nothing it changes lives in that frame's locals.
struct JpegEncoder
{
    jpeg_compress_struct info{};
    JpegError error{};
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;

    ~JpegEncoder()
    {
        // Destroying the compressor does not free the memory destination's output, which belongs
        // to the caller and comes from malloc, hence the separate free.
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

bool Encode(JpegEncoder& encoder, int w, int h, const uint8_t* topDownRows, int channels)
{
    encoder.info.err = jpeg_std_error(&encoder.error.manager);
    encoder.error.manager.error_exit = JpegErrorExit;
    // An error in the libjpeg calls below lands here a second time with a value other than 0. The
    // jump runs no destructors, so no local object that needs one may be added to this function.
    if (setjmp(encoder.error.jump) != 0)
        return false;
    jpeg_create_compress(&encoder.info);
    // libjpeg allocates the output and grows it as the image needs; a buffer
    // handed in would be replaced (and lost) when too small.
    jpeg_mem_dest(&encoder.info, &encoder.output, &encoder.outputSize);
    encoder.info.image_width = static_cast<JDIMENSION>(w);
    encoder.info.image_height = static_cast<JDIMENSION>(h);
    encoder.info.input_components = channels;
    encoder.info.in_color_space = channels == 4 ? JCS_EXT_RGBX : JCS_RGB;
    // This call picks the JPEG colour space and component table from in_color_space, so the input
    // format has to be set before it, and quality and sampling factors after it, or they would be
    // overwritten.
    jpeg_set_defaults(&encoder.info);
    jpeg_set_quality(&encoder.info, ScreenShotUtil::JPEG_QUALITY, TRUE);
    // 4:2:0: luminance at twice the chroma sampling on both axes.
    encoder.info.comp_info[0].h_samp_factor = 2;
    encoder.info.comp_info[0].v_samp_factor = 2;
    encoder.info.comp_info[1].h_samp_factor = encoder.info.comp_info[1].v_samp_factor = 1;
    encoder.info.comp_info[2].h_samp_factor = encoder.info.comp_info[2].v_samp_factor = 1;
    jpeg_start_compress(&encoder.info, TRUE);
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(channels);
    while (encoder.info.next_scanline < encoder.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(topDownRows + encoder.info.next_scanline * stride);
        jpeg_write_scanlines(&encoder.info, &row, 1);
    }
    // Flushes the last bytes and stores the final buffer address and size in output and
    // outputSize; StructJpg reads them only after a true result.
    jpeg_finish_compress(&encoder.info);
    return true;
}

} // namespace

void GetScreenShotRect(const NPRect& rect, NPRect& out)
{
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    const float longSide = g_LANDSCAPE ? g_SCREEN_W : g_SCREEN_H;
    if (longSide > LARGE_SCREEN_SIDE) {
        const int shortSide = static_cast<int>(g_LANDSCAPE ? g_SCREEN_H : g_SCREEN_W);
        float factor = 960.0f / longSide;
        // The larger of the two factors wins, so neither side of a full-screen picture drops
        // noticeably below the 960 x 640 target. A 2048 x 1536 screen gives 960 / 2048 = 0.469 and
        // 640 / 1536 = 0.417; 0.469 is used and the full screen becomes 960 x 720.
        if (shortSide > 0)
            factor = std::max(factor, 640.0f / static_cast<float>(shortSide));
        width = static_cast<int>(static_cast<float>(width) * factor);
        height = static_cast<int>(static_cast<float>(height) * factor);
    }
    out = NPRect(0, 0, width, height);
}

ScreenShotUtil* ScreenShotUtil::GetIns()
{
    if (!Instance())
        Instance() = std::make_unique<ScreenShotUtil>();
    return Instance().get();
}

void ScreenShotUtil::DestroyIns()
{
    Instance().reset();
}

ScreenShotUtil::ScreenShotUtil() : m_LastImage(0, IMAGE_GROWTH_STEP) {}

void ScreenShotUtil::RegisterShot(const NPRect& rect, int width, int height)
{
    m_Rect = rect;
    m_iWidth = width;
    m_iHeight = height;
    m_bPending = true;
}

void ScreenShotUtil::FilterPixels(int W, int H, const uint8_t* source, int w, int h, uint8_t* target)
{
    if (W < 1 || H < 1 || w < 1 || h < 1 || source == nullptr || target == nullptr)
        return;
    // The steps map the first and last target pixel onto the first and last source pixel: 5
    // columns shrunk to 3 give a step of 2.0 and read columns 0, 2 and 4. 64-bit values keep the
    // 16-bit shift from overflowing on large sides.
    const int64_t stepY = h > 1 ? (static_cast<int64_t>(H - 1) << 16) / (h - 1) : 0;
    const int64_t stepX = w > 1 ? (static_cast<int64_t>(W - 1) << 16) / (w - 1) : 0;
    const auto at = [&](int row, int column) { return source + (static_cast<size_t>(row) * W + column) * 4; };
    for (int i = 0; i < h; ++i) {
        const int row = std::min(static_cast<int>((i * stepY) >> 16), H - 1);
        const int below = std::min(row + 1, H - 1);
        for (int j = 0; j < w; ++j) {
            const int column = std::min(static_cast<int>((j * stepX) >> 16), W - 1);
            const int right = std::min(column + 1, W - 1);
            const uint8_t* p = at(row, column);
            const uint8_t* p2 = at(row, right);
            const uint8_t* q = at(below, column);
            const uint8_t* q2 = at(below, right);
            uint8_t* out = target + (static_cast<size_t>(i) * w + j) * 4;
            // The weights add up to 8, so the shift by 3 brings the sum back to 0 to 255: at most
            // 8 x 255 = 2040, which becomes 255.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((4 * p[c] + 2 * p2[c] + q[c] + q2[c]) >> 3);
        }
    }
}

bool ScreenShotUtil::StructJpg(int w, int h, const uint8_t* pixels, int channels)
{
    // Cleared before the checks, so that no failure leaves the previous picture behind.
    m_LastImage.Clear();
    if (w < 1 || h < 1 || pixels == nullptr || (channels != 3 && channels != 4))
        return false;
    m_LastImage.CheckSize(w, h);
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(channels);
    std::vector<uint8_t> rows(stride * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + static_cast<size_t>(h - 1 - y) * stride, stride, rows.begin() + y * stride);
    JpegEncoder encoder;
    if (!Encode(encoder, w, h, rows.data(), channels))
        return false;
    m_LastImage.Append(encoder.output, static_cast<int>(encoder.outputSize));
    return true;
}

std::vector<uint8_t> ScreenShotUtil::ShotScreenPixels() const
{
    const int width = m_Rect.right - m_Rect.left;
    const int height = m_Rect.bottom - m_Rect.top;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom edge. On a screen 640 high, a rectangle from top 100 to
    // bottom 300 starts at 640 - 300 = 340.
    const int y = static_cast<int>(NPRender::GetResolutionH()) - m_Rect.bottom;
    glReadPixels(m_Rect.left, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return pixels;
}

void ScreenShotUtil::TryShotScreen2Jpg()
{
    if (!m_bPending || m_Rect.left >= m_Rect.right || m_Rect.top >= m_Rect.bottom)
        return;
    const int rectWidth = m_Rect.right - m_Rect.left;
    const int rectHeight = m_Rect.bottom - m_Rect.top;
    int cw = std::min(m_iWidth, rectWidth);
    int ch = 0;
    // A height below 1 is derived from the width and the rectangle's aspect ratio: width 480 of a
    // 960 x 640 rectangle gives 480 / 1.5 = 320. A width below 1 makes both sides 0 and ends in an
    // empty image. When both are given, each is capped at the rectangle on its own, so the picture
    // is never enlarged but its proportions may change.
    if (m_iWidth < 1 || m_iHeight < 1) {
        if (m_iWidth < 1)
            cw = 0;
        ch =
            static_cast<int>(static_cast<float>(cw) / (static_cast<float>(rectWidth) / static_cast<float>(rectHeight)));
    } else {
        ch = std::min(m_iHeight, rectHeight);
    }
    // Cleared before the work starts, so one registration gives one attempt even if encoding
    // fails.
    m_bPending = false;
    if (cw < 1 || ch < 1) {
        m_LastImage.Clear();
        return;
    }
    const std::vector<uint8_t> shot = ShotScreenPixels();
    if (cw == rectWidth && ch == rectHeight) {
        StructJpg(cw, ch, shot.data(), 4);
        return;
    }
    std::vector<uint8_t> scaled(static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4);
    FilterPixels(rectWidth, rectHeight, shot.data(), cw, ch, scaled.data());
    StructJpg(cw, ch, scaled.data(), 4);
}

} // namespace Lumora
