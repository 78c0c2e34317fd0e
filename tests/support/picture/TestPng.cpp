/*
 * Writes a grey picture as PNG bytes, and turns JPEG bytes into a PNG file, with libjpeg decoding
 * and libpng's simplified API writing. The conversion decodes the whole JPEG into packed RGB rows
 * before it opens the output, so a picture that cannot be decoded leaves no file.
 */
#include "TestPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <vector>

std::string TestPng(int width, int height, uint8_t value)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // The value fills all four channels, alpha included, so the default 0x80 is also half
    // transparent.
    const std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, value);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call then writes into a
    // string of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    bytes.resize(size);
    return bytes;
}

namespace {

// libjpeg reports a damaged picture by calling error_exit, which must not
// return: it jumps back to the reader.
struct TestPngJpegErrors
{
    // Must stay the first member: TestPngJpegFailed casts the pointer to it back to the whole
    // struct.
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void TestPngJpegFailed(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<TestPngJpegErrors*>(common->err)->back, 1);
}

// The decoded rows, or false when the picture is damaged.
bool TestPngDecodeJpeg(const uint8_t* jpeg, size_t size, std::vector<unsigned char>& pixels, int& width, int& height)
{
    jpeg_decompress_struct info{};
    TestPngJpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &TestPngJpegFailed;
    // Returns 0 when set and 1 after the longjmp, so an error in a libjpeg call below lands here
    // and frees the decoder.
    if (setjmp(errors.back) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    pixels.resize(size_t(width) * size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        // Rows are packed without padding: at width 10, scanline 2 starts at byte 60.
        JSAMPROW row = &pixels[size_t(info.output_scanline) * size_t(width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool WriteJpegAsPng(const uint8_t* jpeg, size_t size, const std::string& path)
{
    if (jpeg == nullptr || size == 0)
        return false;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!TestPngDecodeJpeg(jpeg, size, pixels, width, height) || width <= 0 || height <= 0)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}
