// Draws the open API's icons from shapes: each pixel is the coverage of a
// 4 x 4 grid of samples, so edges come out smooth without any picture kept in
// the repository.
#include "RgbaPng.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 4;


class Canvas
{
public:
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, {0, 0, 0, 0})
    {}

    // Paints `colour` over the shape given as "is this point inside".
    void Fill(const std::function<bool(float x, float y)>& inside, const Colour& colour)
    {
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) ? 1 : 0;
                if (hits > 0)
                    Blend(m_pixels[size_t(y) * m_width + x], colour, float(hits) / (kSamples * kSamples));
            }
        }
    }

    bool WritePng(const std::string& path) const
    {
        return WriteRgbaPng(path, m_width, m_height, m_pixels, "varnholticons");
    }

private:
    // Straight (not premultiplied) alpha, "over".
    static void Blend(Colour& under, const Colour& over, float coverage)
    {
        const float a = over.a * coverage;
        const float out = a + under.a * (1 - a);
        if (out <= 0)
            return;
        under.r = (over.r * a + under.r * under.a * (1 - a)) / out;
        under.g = (over.g * a + under.g * under.a * (1 - a)) / out;
        under.b = (over.b * a + under.b * under.a * (1 - a)) / out;
        under.a = out;
    }

    int m_width;
    int m_height;
    std::vector<Colour> m_pixels;
};

bool InCircle(float x, float y, float cx, float cy, float r)
{
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Within `half` of the segment (x0, y0)-(x1, y1).
bool OnSegment(float x, float y, float x0, float y0, float x1, float y1, float half)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float px = x0 + t * dx - x;
    const float py = y0 + t * dy - y;
    return px * px + py * py <= half * half;
}

const Colour kWhite{1, 1, 1, 1};

// A speech bubble with a tail, 36 x 40 (shown at 18 x 20).
Canvas MessagingIcon()
{
    Canvas canvas(36, 40);
    const Colour blue{0.16f, 0.55f, 0.95f, 1};
    canvas.Fill([](float x, float y) { return InCircle(x, y, 18, 17, 16); }, blue);
    canvas.Fill(
        [](float x, float y) {
            // The tail: a triangle below the bubble's lower left.
            return y >= 26 && y <= 39 && x >= 6 && x <= 16 && (x - 6) >= (y - 26) * 0.75f;
        },
        blue);
    for (float cx : {10.0f, 18.0f, 26.0f})
        canvas.Fill([cx](float x, float y) { return InCircle(x, y, cx, 17, 2.6f); }, kWhite);
    return canvas;
}

// A round badge of 44 x 44 (shown at 22 x 22) with white strokes on it.
Canvas Badge(const Colour& colour, const std::vector<std::array<float, 4>>& strokes)
{
    Canvas canvas(44, 44);
    canvas.Fill([](float x, float y) { return InCircle(x, y, 22, 22, 21); }, colour);
    for (const auto& s : strokes)
        canvas.Fill([s](float x, float y) { return OnSegment(x, y, s[0], s[1], s[2], s[3], 2.6f); }, kWhite);
    return canvas;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: varnholticons <bundle folder>\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "VarnholtOpenApi_IOS_Bundle.bundle";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "varnholticons: cannot make " << folder << "\n";
        return 1;
    }
    const bool written =
        MessagingIcon().WritePng((folder / "mivoicon.png").string()) &&
        Badge({0.86f, 0.2f, 0.2f, 1}, {{14, 14, 30, 30}, {30, 14, 14, 30}}).WritePng((folder / "error.png").string()) &&
        Badge({0.2f, 0.68f, 0.3f, 1}, {{12, 23, 19, 30}, {19, 30, 32, 15}}).WritePng((folder / "success.png").string());
    return written ? 0 : 1;
}
