/*
 * Compresses a picture of one colour to JPEG in memory and returns the bytes as a string. One row
 * of pixels is filled once and handed to libjpeg for each scanline, so no full picture is held.
 */
#include "TestJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

std::string TestJpeg(int width, int height, uint8_t red, uint8_t green, uint8_t blue)
{
    // A zero or negative side gives an empty string.
    if (width <= 0 || height <= 0)
        return std::string();
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[size_t(x) * 3] = red;
        row[size_t(x) * 3 + 1] = green;
        row[size_t(x) * 3 + 2] = blue;
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    // The buffer started null, so jpeg_mem_dest allocated it with malloc and the caller must free
    // it.
    std::free(buffer);
    return out;
}
