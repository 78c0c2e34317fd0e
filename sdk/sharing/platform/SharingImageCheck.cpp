/*
 * Answers whether bytes decode as a PNG or JPEG picture by really decoding them and discarding the
 * pixels. The leading bytes choose the decoder, which first checks the dimensions from the header.
 * Fatal JPEG errors come back through a jump to the decoder's own frame and count as a refusal.
 */
#include "SharingImageCheck.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

bool DecodesAsPng(const unsigned char* data, size_t size)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    // Checked from the header, before the pixel buffer is allocated.
    if (image.width == 0 || image.height == 0 || image.width > SharingImageCheck::kMaxSide ||
        image.height > SharingImageCheck::kMaxSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is the size the vector was given.
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The manager has to be the first member, as CheckJpegFail casts a pointer to it back to this
// struct.
struct CheckJpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Must not return to the library, which cannot continue after a fatal error.
void CheckJpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<CheckJpegError*>(info->err)->jump, 1);
}

void CheckJpegQuiet(j_common_ptr, int) {}

bool DecodesAsJpeg(const unsigned char* data, size_t size)
{
    jpeg_decompress_struct info;
    CheckJpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = CheckJpegFail;
    error.mgr.emit_message = CheckJpegQuiet;
    // Only plain data lives across the jump: the row buffer is allocated by
    // the library's pool and goes with jpeg_destroy_decompress.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width > SharingImageCheck::kMaxSide ||
        info.image_height > SharingImageCheck::kMaxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    // One row is enough: each read overwrites the last. No output colour space is forced here, so
    // the width is multiplied by the picture's own component count.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // A stream cut short is padded by the library with a warning; a picture
    // that is only partly there does not count.
    const bool whole = info.err->num_warnings == 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

bool SharingImageCheck::DecodesAsImage(const unsigned char* data, size_t size)
{
    // Eight bytes are needed for the PNG signature test.
    if (!data || size < 8)
        return false;
    if (png_sig_cmp(data, 0, 8) == 0)
        return DecodesAsPng(data, size);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return DecodesAsJpeg(data, size);
    return false;
}
