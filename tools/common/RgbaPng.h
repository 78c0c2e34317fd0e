#pragma once

// The build tools' picture output: a straight-alpha RGBA canvas of floats
// (or 8-bit rows) written as an 8-bit PNG, through a temporary file renamed into place.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

struct Colour
{
    float r, g, b, a;
};

// Writes 8-bit straight-alpha RGBA rows, top row first; `tool` names the
// program in the error line.
inline bool WriteRgbaBytesPng(const std::string& path, int width, int height, const std::vector<uint8_t>& bytes,
                              const char* tool)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const std::string temp = path + ".tmp";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, bytes.data(), 0, nullptr)) {
        std::cerr << tool << ": " << image.message << "\n";
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

// `tool` names the program in the error line.
inline bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<Colour>& pixels,
                         const char* tool)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels.size() * 4);
    for (const Colour& c : pixels)
        for (float channel : {c.r, c.g, c.b, c.a})
            bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)));
    return WriteRgbaBytesPng(path, width, height, bytes, tool);
}
