/*
 * Holds RGBA pixels and encodes them in memory, as JPEG through libjpeg or as PNG through libpng.
 * Both encoders read width * height * 4 bytes without checking, so they depend on the size test in
 * Assign. JPEG errors come back by a long jump, PNG errors as return values.
 */
#include "VarnholtImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace {

struct JpegError
{
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to it back to the whole
    // JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg forbids this handler to return, and its default one ends the process; the jump lands in
// Encode's setjmp instead.
[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Kept out of the frame that calls setjmp, so nothing it changes is a local
// of that frame.
struct JpegEncoder
{
    jpeg_compress_struct info{};
    JpegError error{};
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;

    ~JpegEncoder()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

bool Encode(JpegEncoder& encoder, const VarnholtImage& image, int quality)
{
    encoder.info.err = jpeg_std_error(&encoder.error.manager);
    encoder.error.manager.error_exit = JpegErrorExit;
    // Set before the first libjpeg call that can fail; a later error arrives here a second time
    // with 1.
    if (setjmp(encoder.error.jump) != 0)
        return false;
    jpeg_create_compress(&encoder.info);
    jpeg_mem_dest(&encoder.info, &encoder.output, &encoder.outputSize);
    encoder.info.image_width = static_cast<JDIMENSION>(image.width());
    encoder.info.image_height = static_cast<JDIMENSION>(image.height());
    encoder.info.input_components = 4;
    // Four bytes a pixel with the fourth ignored, so transparency is lost without converting the
    // rows.
    encoder.info.in_color_space = JCS_EXT_RGBX;
    // Needs the input colour space set already, and resets the quality, which therefore follows.
    jpeg_set_defaults(&encoder.info);
    jpeg_set_quality(&encoder.info, quality, TRUE);
    jpeg_start_compress(&encoder.info, TRUE);
    const size_t stride = static_cast<size_t>(image.width()) * 4;
    while (encoder.info.next_scanline < encoder.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.rgba().data() + encoder.info.next_scanline * stride);
        jpeg_write_scanlines(&encoder.info, &row, 1);
    }
    jpeg_finish_compress(&encoder.info);
    return true;
}

} // namespace

bool VarnholtImage::Assign(int width, int height, std::vector<uint8_t> rgba)
{
    m_width = m_height = 0;
    m_rgba.clear();
    // Dividing first keeps the product from overflowing; the product then catches leftover bytes.
    // For 2x2, 17 bytes pass the division (17 / 4 / 2 = 2) but not the comparison with 16.
    if (width <= 0 || height <= 0 || rgba.size() / 4 / static_cast<size_t>(width) != static_cast<size_t>(height) ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    m_width = width;
    m_height = height;
    m_rgba = std::move(rgba);
    return true;
}

std::string VarnholtImage::JPEGRepresentation(double quality) const
{
    if (empty())
        return std::string();
    // The platform's quality 0..1 is libjpeg's 0..100.
    const int jpegQuality = std::clamp(static_cast<int>(quality * 100.0 + 0.5), 1, 100);
    JpegEncoder encoder;
    if (!Encode(encoder, *this, jpegQuality) || !encoder.output)
        return std::string();
    return std::string(reinterpret_cast<const char*>(encoder.output), encoder.outputSize);
}

std::string VarnholtImage::PNGRepresentation() const
{
    if (empty())
        return std::string();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(m_width);
    image.height = static_cast<png_uint_32>(m_height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // A first encoding pass without a buffer, which yields the size to allocate.
    if (!png_image_write_get_memory_size(image, size, 0, m_rgba.data(), 0, nullptr) || size == 0) {
        png_image_free(&image);
        return std::string();
    }
    std::string bytes(size, '\0');
    // On entry size is the buffer's capacity, on return the bytes written, hence the resize below.
    const bool written =
        png_image_write_to_memory(&image, bytes.data(), &size, 0, m_rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!written)
        return std::string();
    bytes.resize(size);
    return bytes;
}
