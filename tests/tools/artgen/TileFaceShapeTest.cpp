// Tile kinds are told apart by shape, not by colour alone: within a set,
// the outlines (alpha masks) of any two faces differ substantially.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "LinuxPaths.h"

namespace fs = std::filesystem;

namespace {

// A decoded picture with four bytes a pixel in the order red, green, blue, alpha, row after row
// without padding.
struct Rgba
{
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    // Alpha is the fourth byte of a pixel. In a picture 10 wide, pixel (2, 1) has it at (1 * 10 +
    // 2) * 4 + 3 = 51. Nothing checks x and y, so callers must stay inside the picture.
    uint8_t Alpha(int x, int y) const { return bytes[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
};

// Uses libpng's simplified API: the first call reads the header, which gives the size, and the
// second decodes the pixels. On false, out may already hold a size and a buffer, so its contents
// must not be used.
bool ReadPng(const fs::path& path, Rgba& out)
{
    png_image image{};
    // libpng wants the structure zeroed and the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str()))
        return false;
    // Set before PNG_IMAGE_SIZE, which works out the byte count from the format as well as the
    // size.
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width);
    out.height = int(image.height);
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which Alpha relies on.
    return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

struct Rect
{
    int x, y, w, h;
};

// The images of an image file, in id order.
std::vector<Rect> Images(const fs::path& path)
{
    std::vector<Rect> rects;
    TiXmlDocument doc;
    if (!doc.LoadFile(path.string().c_str()))
        return rects;
    const TiXmlElement* list = doc.FirstChildElement("ImageList");
    for (const TiXmlElement* e = list ? list->FirstChildElement("Image") : nullptr; e;
         e = e->NextSiblingElement("Image")) {
        // Starts at zero, so a missing attribute stays 0. The test turns down a rect without width
        // or height.
        Rect r{};
        e->QueryIntAttribute("SrcX", &r.x);
        e->QueryIntAttribute("SrcY", &r.y);
        e->QueryIntAttribute("SrcW", &r.w);
        e->QueryIntAttribute("SrcH", &r.h);
        rects.push_back(r);
    }
    return rects;
}

using Mask = std::vector<bool>;

Mask Outline(const Rgba& texture, const Rect& r)
{
    Mask mask;
    // Row by row, so bit y * w + x stands for pixel (x, y) of the rect. An alpha of 128 or more,
    // the upper half of the range, counts as inside.
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            mask.push_back(texture.Alpha(r.x + x, r.y + y) >= 128);
    return mask;
}

// Shared area over joint area (1: the same outline).
double Overlap(const Mask& a, const Mask& b)
{
    // Counts the bits set in both masks and those set in at least one. For 1100 and 0110 that is 1
    // and 3, an overlap of a third. Bits are paired by index, up to the end of the shorter mask.
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i] ? 1 : 0;
        either += a[i] || b[i] ? 1 : 0;
    }
    // Two blank masks count as the same outline, which also avoids dividing by zero.
    return either == 0 ? 1.0 : double(both) / either;
}

class TileFaces : public testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(TileFaces, KindsOfASetDifferInOutline)
{
    const std::string set = GetParam();
    const fs::path art = fs::path(LinuxPaths::BundleDir()) / "Art/Game/Pairlink";
    Rgba texture;
    ASSERT_TRUE(ReadPng(art / (set + ".png"), texture)) << set;
    const std::vector<Rect> faces = Images(art / (set + "_2_image.xml"));
    // With too few faces the pairwise loop would have little or nothing to compare and would pass.
    ASSERT_GE(faces.size(), 10u) << set;
    std::vector<Mask> masks;
    for (const Rect& r : faces) {
        // Checked before Outline, which reads the texture without a bounds check.
        ASSERT_TRUE(r.w > 0 && r.h > 0 && r.x + r.w <= texture.width && r.y + r.h <= texture.height) << set;
        masks.push_back(Outline(texture, r));
        int covered = 0;
        for (bool inside : masks.back())
            covered += inside ? 1 : 0;
        // A face fills a good part of its tile, not a speck nor the whole cell.
        EXPECT_GT(covered, r.w * r.h / 10) << set << " face " << masks.size() - 1;
        // For a face of 100 by 100 the two limits ask for more than 1000 and fewer than 7500
        // covered pixels.
        EXPECT_LT(covered, r.w * r.h * 3 / 4) << set << " face " << masks.size() - 1;
    }
    // Takes each pair once and never a face with itself, whose overlap would be 1. Ten faces make
    // 45 pairs.
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
            EXPECT_LT(Overlap(masks[a], masks[b]), 0.85) << set << ": faces " << a << " and " << b << " share an outline";
}

// The last argument names each case after its set instead of its index. gtest allows only letters,
// digits and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Sets, TileFaces, testing::Values("fruit", "animal", "special"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
