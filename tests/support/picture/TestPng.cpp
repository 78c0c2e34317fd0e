#include "TestPng.h"

#include <png.h>

#include <vector>

std::string TestPng(int width, int height, uint8_t value)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    const std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4, value);
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        return std::string();
    bytes.resize(size);
    return bytes;
}
