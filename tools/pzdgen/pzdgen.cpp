// pzdgen: makes the game's phase textures (game/Utility/TextureFileTable.h)
// in the engine's ".pzd" container: a 32-byte header the reader skips, then
// a PNG. Each texture is a small two-colour check whose colours follow its
// index, so a drawn texture tells which one it is.
//
//   pzdgen <bundle folder>
//
// The files it writes are the ones tools/pzdgen/CMakeLists.txt lists.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "TextureFileTable.h"

namespace {

constexpr int kSide = 32;      // pixels
constexpr int kCell = 8;       // pixels of one check
constexpr size_t kHeader = 32; // bytes the engine's reader skips

bool WritePzd(const std::string& path, int index)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
    const uint8_t r = static_cast<uint8_t>(40 + index * 7);
    const uint8_t g = static_cast<uint8_t>(200 - index * 5);
    const uint8_t b = static_cast<uint8_t>(90 + index * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool dark = ((x / kCell) + (y / kCell)) % 2 == 1;
            uint8_t* p = &pixels[static_cast<size_t>((y * kSide + x) * 4)];
            p[0] = dark ? r / 2 : r;
            p[1] = dark ? g / 2 : g;
            p[2] = dark ? b / 2 : b;
            p[3] = 255;
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return false;
    std::vector<uint8_t> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr))
        return false;

    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        const std::string header(kHeader, '\0');
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(size));
        if (!out.good())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pzdgen <bundle folder>\n";
        return 2;
    }
    const std::filesystem::path bundle = argv[1];
    for (int i = 0; i < Lumora::TEXTURE_FILE_COUNT; ++i) {
        const Lumora::TextureFile& entry = Lumora::TEXTURE_FILE_TABLE[i];
        const std::filesystem::path folder = bundle / entry.folder;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = (folder / entry.file).string();
        if (!WritePzd(path, i)) {
            std::cerr << "pzdgen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
