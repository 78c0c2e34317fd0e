/*
 * Decodes PNG or JPEG bytes into RGBA pixels, shrinks them by averaging and encodes them as JPEG.
 * Decode picks the codec from the leading bytes, and both decoders leave the same layout of four
 * bytes per pixel without row padding, on which Scaled and EncodeJpeg rely. The JPEG library
 * reports fatal errors through a callback that must not return, so the JPEG functions set a jump
 * point first and clean up there.
 */
#include "SharingImage.h"

#include "SharingImageCheck.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace {

// The library's manager must stay the first member: JpegFail gets a pointer to it and casts that
// to the whole struct to reach the jump buffer.
struct JpegError
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's default handler ends the process; jumping back turns a fatal error into an
// ordinary failure.
void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

bool DecodePng(const unsigned char* data, size_t size, unsigned& width, unsigned& height, SharingBytes& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return false;
    // The header alone gives the size, so large pictures are turned away before memory is taken.
    // At 4096 by 4096 the buffer is 64 MiB.
    if (image.width == 0 || image.height == 0 || image.width > SharingImageCheck::kMaxSide ||
        image.height > SharingImageCheck::kMaxSide) {
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which derives the buffer size from it, and before the
    // read, which converts palette, grey and 16-bit pictures to it.
    image.format = PNG_FORMAT_RGBA;
    pixels.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return ok;
}

// Fills `pixels` row by row; everything that must survive the jump lives in
// the caller's frame.
bool DecodeJpeg(const unsigned char* data, size_t size, unsigned& width, unsigned& height, SharingBytes& pixels)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegFail;
    error.mgr.emit_message = JpegQuiet;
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
    // Grey pictures are expanded to three channels, which the row copy below depends on. A colour
    // space the library cannot convert to RGB ends at the jump point.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    // Filled with 255 so that alpha is already opaque; the loop copies just the three colour
    // bytes.
    pixels.assign(size_t(width) * height * 4, 255);
    // Taken from the library's pool, so it is released with the decompressor on the jump path too.
    JSAMPARRAY row =
        (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 3, 1);
    while (info.output_scanline < info.output_height) {
        // Read before the call below, which advances output_scanline.
        const unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, row, 1);
        for (unsigned x = 0; x < width; ++x)
            std::memcpy(&pixels[(size_t(y) * width + x) * 4], &row[0][x * 3], 3);
    }
    const bool whole = info.err->num_warnings == 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return whole;
}

} // namespace

std::optional<SharingImage> SharingImage::Decode(const unsigned char* data, size_t size)
{
    // The PNG signature test reads eight bytes, so shorter input must be refused first.
    if (!data || size < 8)
        return std::nullopt;
    SharingImage image;
    bool ok = false;
    if (png_sig_cmp(data, 0, 8) == 0)
        ok = DecodePng(data, size, image.m_width, image.m_height, image.m_pixels);
    else if (data[0] == 0xFF && data[1] == 0xD8)
        ok = DecodeJpeg(data, size, image.m_width, image.m_height, image.m_pixels);
    // A failed decoder may have left a size or some pixels behind; they are dropped with the local
    // image.
    if (!ok || image.m_width == 0 || image.m_height == 0)
        return std::nullopt;
    return image;
}

SharingImage SharingImage::Scaled(double factor) const
{
    factor = std::clamp(factor, 0.0, 1.0);
    SharingImage out;
    // Fractions are cut off: 5 pixels at factor 0.5 become 2. The lower bound keeps very flat
    // pictures from vanishing.
    out.m_width = std::max(1u, static_cast<unsigned>(m_width * factor));
    out.m_height = std::max(1u, static_cast<unsigned>(m_height * factor));
    out.m_pixels.assign(size_t(out.m_width) * out.m_height * 4, 0);
    for (unsigned y = 0; y < out.m_height; ++y) {
        const unsigned y0 = unsigned(uint64_t(y) * m_height / out.m_height);
        const unsigned y1 = std::max(y0 + 1, unsigned(uint64_t(y + 1) * m_height / out.m_height));
        for (unsigned x = 0; x < out.m_width; ++x) {
            // Neighbouring output pixels share their borders, so the source is covered without
            // gaps. Going from 5 columns to 2, the first pixel averages columns 0 and 1, the
            // second columns 2 to 4.
            const unsigned x0 = unsigned(uint64_t(x) * m_width / out.m_width);
            const unsigned x1 = std::max(x0 + 1, unsigned(uint64_t(x + 1) * m_width / out.m_width));
            uint64_t sum[4] = {0, 0, 0, 0};
            for (unsigned sy = y0; sy < y1; ++sy)
                for (unsigned sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += m_pixels[(size_t(sy) * m_width + sx) * 4 + c];
            // At least 1, as both ranges hold at least one row and column. The four channels are
            // averaged separately, and the division rounds down.
            const uint64_t count = uint64_t(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 4; ++c)
                out.m_pixels[(size_t(y) * out.m_width + x) * 4 + c] = static_cast<unsigned char>(sum[c] / count);
        }
    }
    return out;
}

std::optional<SharingBytes> SharingImage::EncodeJpeg(double quality) const
{
    if (m_width == 0 || m_height == 0)
        return std::nullopt;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegFail;
    error.mgr.emit_message = JpegQuiet;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The row is plain memory of ours, made before the jump point.
    SharingBytes row(size_t(m_width) * 3);
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = m_width;
    info.image_height = m_height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set, and resets the quantisation tables, so the quality has to
    // follow it.
    jpeg_set_defaults(&info);
    // Maps 0..1 to the library's 0..100 with rounding; 0.75 gives 75.
    jpeg_set_quality(&info, static_cast<int>(std::clamp(quality, 0.0, 1.0) * 100 + 0.5), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const size_t y = info.next_scanline;
        for (unsigned x = 0; x < m_width; ++x)
            std::memcpy(&row[x * 3], &m_pixels[(y * m_width + x) * 4], 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer and its final size are complete only after jpeg_finish_compress. The library does
    // not free this memory, so it is copied and then freed here.
    SharingBytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}
