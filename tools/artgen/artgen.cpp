// artgen: draws the tile game's art and writes it in the forms the sprite
// system reads: PNG textures, image files (rectangles in the textures), frame
// files (frames placing those images), actor files (frames on a layer) and
// the catalogue "2DSResource.meta" that names them all.
//
//   artgen <bundle folder>
//
// Everything is drawn from simple shapes, so the art is ours and the build
// makes it again whenever this tool changes. The files it writes are the
// ones listed in tools/artgen/CMakeLists.txt (the bundle keeps nothing else).
#include "RgbaPng.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kArtPath = "Art/Game/Pairlink/";
constexpr const char* kGuiPath = "Art/GUI/";
// The pictures sent with share messages ("Config/shareConfig.csv"); the game
// reads each whole into a buffer of 32,768 bytes, so they stay small.
constexpr const char* kSharePath = "Art/Share/";
constexpr int kSharePictureSize = 96;
constexpr const char* kCatalogue = "2DSResource.meta";
constexpr int kTile = 64;   // pixels of one tile or effect cell
constexpr int kKinds = 8;   // tile kinds per set: the most any mode deals
constexpr int kLayers = 3;  // the block layers of GameCfg.xml
constexpr int kSquares = 4; // board squares of Square.csv
constexpr int kSamples = 4; // samples per pixel side for smooth edges
constexpr uint32_t kFirstGuid = 1000;
constexpr const char* kActionPath = "Art/Pairlink/Action/";
constexpr const char* kLoginActionPath = "Art/Login/Action/";
constexpr int kOnceTicks = 6; // length of a one-shot action


Colour Mix(const Colour& x, const Colour& y, float t)
{
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

const Colour kHues[kKinds] = {
    {0.90f, 0.22f, 0.20f, 1}, {0.98f, 0.58f, 0.15f, 1}, {0.98f, 0.86f, 0.20f, 1}, {0.35f, 0.78f, 0.30f, 1},
    {0.20f, 0.75f, 0.72f, 1}, {0.25f, 0.45f, 0.90f, 1}, {0.62f, 0.35f, 0.85f, 1}, {0.95f, 0.45f, 0.70f, 1},
};
const Colour kWhite{1, 1, 1, 1};
const Colour kBlack{0, 0, 0, 1};

// An RGBA picture with straight (not premultiplied) alpha.
class Canvas
{
public:
    Canvas(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height, {0, 0, 0, 0}) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Paints `colour` over the cell at (x0, y0) of size `size` wherever
    // `inside` holds; the shape's coordinates run from -1 to 1 across the
    // cell, y downwards.
    void Fill(int x0, int y0, int size, const Colour& colour, const std::function<bool(float, float)>& inside)
    {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        float u = ((x + (sx + 0.5f) / kSamples) / size) * 2 - 1;
                        float v = ((y + (sy + 0.5f) / kSamples) / size) * 2 - 1;
                        hits += inside(u, v) ? 1 : 0;
                    }
                }
                if (hits > 0)
                    Blend(x0 + x, y0 + y, colour, float(hits) / (kSamples * kSamples));
            }
        }
    }

    // A vertical gradient over the whole cell.
    void Gradient(int x0, int y0, int size, const Colour& top, const Colour& bottom)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                Blend(x0 + x, y0 + y, Mix(top, bottom, float(y) / (size - 1)), 1.0f);
    }

    // Copies another canvas in at (x0, y0), replacing what was there.
    void Paste(const Canvas& other, int x0, int y0)
    {
        for (int y = 0; y < other.m_height; ++y)
            for (int x = 0; x < other.m_width; ++x)
                if (x0 + x < m_width && y0 + y < m_height)
                    m_pixels[size_t(y0 + y) * m_width + x0 + x] = other.m_pixels[size_t(y) * other.m_width + x];
    }

    bool WritePng(const std::string& path) const
    {
        return WriteRgbaPng(path, m_width, m_height, m_pixels, "artgen");
    }

private:
    void Blend(int x, int y, const Colour& colour, float coverage)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        Colour& d = m_pixels[size_t(y) * m_width + x];
        const float a = colour.a * coverage;
        const float out = a + d.a * (1 - a);
        if (out <= 0)
            return;
        d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }

    int m_width, m_height;
    std::vector<Colour> m_pixels;
};

// --- shapes, in cell coordinates from -1 to 1 --------------------------------

using Shape = std::function<bool(float, float)>;

Shape Circle(float cx, float cy, float r)
{
    return [=](float u, float v) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; };
}

Shape RoundBox(float half, float radius)
{
    return [=](float u, float v) {
        float qx = std::max(std::fabs(u) - (half - radius), 0.0f);
        float qy = std::max(std::fabs(v) - (half - radius), 0.0f);
        return qx * qx + qy * qy <= radius * radius;
    };
}

Shape Polygon(std::vector<std::pair<float, float>> points)
{
    return [points](float u, float v) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& a = points[i];
            const auto& b = points[j];
            if ((a.second > v) != (b.second > v) &&
                u < (b.first - a.first) * (v - a.second) / (b.second - a.second) + a.first)
                in = !in;
        }
        return in;
    };
}

Shape Star(int points, float outer, float inner, float turn = 0)
{
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < points * 2; ++i) {
        float angle = turn - float(M_PI) / 2 + float(M_PI) * i / points;
        float r = i % 2 == 0 ? outer : inner;
        corners.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return Polygon(corners);
}

Shape Regular(int sides, float r)
{
    std::vector<std::pair<float, float>> corners;
    for (int i = 0; i < sides; ++i) {
        float angle = -float(M_PI) / 2 + 2 * float(M_PI) * i / sides;
        corners.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return Polygon(corners);
}

// One distinct mark per tile kind.
Shape KindShape(int kind, float scale)
{
    const float s = scale;
    switch (kind) {
    case 0: return Circle(0, 0, 0.62f * s);
    case 1: return RoundBox(0.55f * s, 0.15f * s);
    case 2: return Regular(3, 0.72f * s);
    case 3: return [s](float u, float v) { return std::fabs(u) + std::fabs(v) <= 0.72f * s; };
    case 4: return Star(5, 0.72f * s, 0.32f * s);
    case 5: return Regular(6, 0.65f * s);
    case 6:
        return [s](float u, float v) {
            return (std::fabs(u) <= 0.22f * s && std::fabs(v) <= 0.68f * s) ||
                   (std::fabs(v) <= 0.22f * s && std::fabs(u) <= 0.68f * s);
        };
    default:
        return [s](float u, float v) {
            float d = u * u + v * v;
            return d <= 0.66f * 0.66f * s * s && d >= 0.36f * 0.36f * s * s;
        };
    }
}

// --- the tiles -----------------------------------------------------------------

struct TileSet
{
    const char* name;
    Colour plate; // the block's ground, layer 1
};
const TileSet kSets[] = {
    {"fruit", {0.99f, 0.95f, 0.86f, 1}},
    {"special", {0.86f, 0.90f, 0.98f, 1}},
    {"animal", {0.93f, 0.88f, 0.80f, 1}},
};

void DrawTile(Canvas& canvas, int x0, const TileSet& set, int layer, int kind)
{
    const Colour hue = kHues[kind];
    const std::string name = set.name;
    if (layer == 1) {
        canvas.Fill(x0, 0, kTile, Mix(set.plate, kBlack, 0.25f), RoundBox(0.94f, 0.22f));
        canvas.Fill(x0, 0, kTile, Mix(set.plate, hue, 0.12f), RoundBox(0.86f, 0.18f));
        return;
    }
    if (layer == 3) {
        // Gloss over the upper left and a rim in the kind's colour.
        canvas.Fill(x0, 0, kTile, Colour{1, 1, 1, 0.35f}, Circle(-0.35f, -0.40f, 0.38f));
        canvas.Fill(x0, 0, kTile, Colour{hue.r, hue.g, hue.b, 0.8f}, [](float u, float v) {
            float q = std::max(std::fabs(u), std::fabs(v));
            return q <= 0.90f && q >= 0.82f;
        });
        return;
    }
    if (name == "animal") {
        canvas.Fill(x0, 0, kTile, Mix(hue, kBlack, 0.2f), Circle(-0.45f, -0.45f, 0.22f));
        canvas.Fill(x0, 0, kTile, Mix(hue, kBlack, 0.2f), Circle(0.45f, -0.45f, 0.22f));
        canvas.Fill(x0, 0, kTile, hue, Circle(0, 0.08f, 0.58f));
        canvas.Fill(x0, 0, kTile, kWhite, KindShape(kind, 0.28f));
        canvas.Fill(x0, 0, kTile, kBlack, Circle(-0.22f, -0.05f, 0.08f));
        canvas.Fill(x0, 0, kTile, kBlack, Circle(0.22f, -0.05f, 0.08f));
    } else if (name == "special") {
        canvas.Fill(x0, 0, kTile, Mix(hue, kBlack, 0.35f), KindShape(kind, 1.0f));
        canvas.Fill(x0, 0, kTile, Mix(hue, kWhite, 0.45f), KindShape(kind, 0.72f));
    } else {
        canvas.Fill(x0, 0, kTile, Mix(hue, kBlack, 0.3f), KindShape(kind, 1.0f));
        canvas.Fill(x0, 0, kTile, hue, KindShape(kind, 0.86f));
        canvas.Fill(x0, 0, kTile, Colour{0.25f, 0.65f, 0.20f, 1}, Circle(0.18f, -0.70f, 0.14f));
    }
}

// --- the effects ---------------------------------------------------------------

// One picture of the effects texture: its name (the image, frame and actor
// name) and how it is drawn into its cell.
struct Effect
{
    std::string name;
    std::function<void(Canvas&, int, int)> draw;
};

Colour LinkColour(const std::string& type)
{
    if (type == "combo")
        return {0.98f, 0.60f, 0.15f, 1};
    if (type == "fever")
        return {0.95f, 0.22f, 0.25f, 1};
    return {0.55f, 0.85f, 1.0f, 1};
}

// The board's effect pictures: hint frame, attachments, fever and bomb
// displays, coins and bursts, the foreground marks and the touch cover.
void PairlinkEffects(std::vector<Effect>& effects)
{
    const Colour gold{1.0f, 0.82f, 0.20f, 1};
    const Colour red{0.92f, 0.25f, 0.20f, 1};
    const Colour blue{0.30f, 0.60f, 0.98f, 1};
    auto ring = [](float outer, float inner) {
        return [=](float u, float v) {
            float q = std::max(std::fabs(u), std::fabs(v));
            return q <= outer && q >= inner;
        };
    };
    effects.push_back({"hint_frame", [=](Canvas& c, int x, int y) { c.Fill(x, y, kTile, gold, ring(0.98f, 0.86f)); }});
    effects.push_back({"clock", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, kWhite, Circle(0, 0, 0.5f));
                           c.Fill(x, y, kTile, blue, [](float u, float v) {
                               return (std::fabs(u) <= 0.06f && v <= 0 && v >= -0.4f) ||
                                      (std::fabs(v) <= 0.06f && u >= 0 && u <= 0.3f);
                           });
                       }});
    const struct
    {
        const char* name;
        Colour colour;
        int sides;
    } attaches[] = {{"attach_time", blue, 0}, {"attach_x2", gold, 4}, {"attach_x4", red, 4}, {"attach_fresh", gold, 5},
                    {"attach_bomb", red, 3},  {"bombx2", gold, 6},    {"bombx4", red, 6}};
    for (const auto& a : attaches) {
        const Colour colour = a.colour;
        const int sides = a.sides;
        effects.push_back({a.name, [=](Canvas& c, int x, int y) {
                               const Shape badge = sides == 0   ? Circle(0.55f, 0.55f, 0.3f)
                                                   : sides == 5 ? Star(5, 0.35f, 0.15f)
                                                                : Regular(sides, 0.3f);
                               if (sides == 0) {
                                   c.Fill(x, y, kTile, colour, badge);
                               } else {
                                   c.Fill(x, y, kTile, colour,
                                          [badge](float u, float v) { return badge(u - 0.55f, v - 0.55f); });
                               }
                           }});
    }
    effects.push_back({"coin", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Mix(gold, kBlack, 0.3f), Circle(0, 0, 0.5f));
                           c.Fill(x, y, kTile, gold, Circle(0, 0, 0.4f));
                       }});
    effects.push_back({"burst", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{1, 0.6f, 0.2f, 0.8f}, Star(8, 0.95f, 0.4f));
                       }});
    effects.push_back({"fever", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{1, 0.3f, 0.1f, 0.35f}, ring(1.0f, 0.7f));
                       }});
    effects.push_back({"shine", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{1, 1, 1, 0.3f}, Circle(0, 0, 0.9f));
                       }});
    effects.push_back({"timeover", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, red, RoundBox(0.9f, 0.2f));
                           c.Fill(x, y, kTile, kWhite, Circle(0, 0, 0.4f));
                       }});
    effects.push_back(
        {"pinwheel", [=](Canvas& c, int x, int y) { c.Fill(x, y, kTile, blue, Star(4, 0.95f, 0.25f, 0.4f)); }});
    effects.push_back({"boom", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{0.9f, 0.3f, 0.1f, 0.4f}, RoundBox(1.0f, 0.1f));
                       }});
    effects.push_back({"fg_hint", [=](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, gold, Polygon({{-0.2f, -0.8f}, {0.2f, -0.8f}, {0.0f, 0.2f}}));
                       }});
    // Fully transparent: it only gives the touch background its size.
    effects.push_back({"touch", [](Canvas&, int, int) {}});
}

std::vector<Effect> Effects()
{
    std::vector<Effect> effects;
    effects.push_back({"bomb", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{0.95f, 0.55f, 0.10f, 1},
                                  [](float u, float v) { return std::fabs(u) <= 0.09f && v >= -0.9f && v <= -0.4f; });
                           c.Fill(x, y, kTile, Colour{0.15f, 0.15f, 0.18f, 1}, Circle(0, 0.15f, 0.68f));
                           c.Fill(x, y, kTile, Colour{1, 1, 1, 0.4f}, Circle(-0.25f, -0.05f, 0.16f));
                       }});
    effects.push_back({"star", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{0.85f, 0.60f, 0.05f, 1}, Star(5, 0.95f, 0.42f));
                           c.Fill(x, y, kTile, Colour{1.0f, 0.88f, 0.25f, 1}, Star(5, 0.80f, 0.35f));
                       }});
    for (const char* type : {"normal", "combo", "fever"}) {
        const Colour colour = LinkColour(type);
        effects.push_back({std::string("line_") + type, [colour](Canvas& c, int x, int y) {
                               c.Fill(x, y, kTile, Colour{colour.r, colour.g, colour.b, 0.45f},
                                      [](float, float v) { return std::fabs(v) <= 0.28f; });
                               c.Fill(x, y, kTile, colour, [](float, float v) { return std::fabs(v) <= 0.14f; });
                           }});
        effects.push_back({std::string("start_") + type, [colour](Canvas& c, int x, int y) {
                               c.Fill(x, y, kTile, colour, Circle(0, 0, 0.45f));
                               c.Fill(x, y, kTile, kWhite, Circle(0, 0, 0.2f));
                           }});
        effects.push_back({std::string("end_") + type, [colour](Canvas& c, int x, int y) {
                               c.Fill(x, y, kTile, colour, [](float u, float v) {
                                   float d = u * u + v * v;
                                   return d <= 0.55f * 0.55f && d >= 0.35f * 0.35f;
                               });
                           }});
    }
    effects.push_back({"fly", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{1.0f, 0.92f, 0.45f, 0.9f}, Star(4, 0.9f, 0.2f));
                           c.Fill(x, y, kTile, kWhite, Circle(0, 0, 0.18f));
                       }});
    effects.push_back({"meadow", [](Canvas& c, int x, int y) {
                           c.Gradient(x, y, kTile, {0.62f, 0.86f, 0.98f, 1}, {0.45f, 0.80f, 0.35f, 1});
                       }});
    effects.push_back({"forest", [](Canvas& c, int x, int y) {
                           c.Gradient(x, y, kTile, {0.35f, 0.62f, 0.40f, 1}, {0.10f, 0.32f, 0.15f, 1});
                       }});
    effects.push_back({"night", [](Canvas& c, int x, int y) {
                           c.Gradient(x, y, kTile, {0.05f, 0.08f, 0.25f, 1}, {0.02f, 0.02f, 0.08f, 1});
                           c.Fill(x, y, kTile, kWhite, Circle(0.5f, -0.5f, 0.05f));
                           c.Fill(x, y, kTile, kWhite, Circle(-0.4f, -0.2f, 0.04f));
                       }});
    effects.push_back({"board_quick", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{0.45f, 0.30f, 0.18f, 1}, RoundBox(1.0f, 0.2f));
                           c.Fill(x, y, kTile, Colour{0.62f, 0.45f, 0.28f, 1}, RoundBox(0.88f, 0.15f));
                       }});
    effects.push_back({"board_endless", [](Canvas& c, int x, int y) {
                           c.Fill(x, y, kTile, Colour{0.30f, 0.20f, 0.45f, 1}, RoundBox(1.0f, 0.2f));
                           c.Fill(x, y, kTile, Colour{0.45f, 0.32f, 0.62f, 1}, RoundBox(0.88f, 0.15f));
                       }});
    PairlinkEffects(effects);
    return effects;
}

// --- the sprite files ----------------------------------------------------------

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body;
}

std::string Attr(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string Num(long value)
{
    return std::to_string(value);
}

struct Image
{
    int x, y, w, h;
    std::string name;
};

// An image file over one texture.
std::string ImageFile(const std::string& texture, const std::vector<Image>& images)
{
    std::string body = "<SCTexList" + Attr("SCTexAuto", "True") + Attr("SCTexAsyn", "False") +
                       Attr("SCTexManaged", "True") + Attr("SCTexIndex", "0") + "><SCTex" + Attr("Path", kArtPath) +
                       Attr("File", texture) + "/></SCTexList>\n<ImageList>\n";
    for (size_t id = 0; id < images.size(); ++id) {
        const Image& image = images[id];
        body += "  <Image" + Attr("ID", Num(long(id))) + Attr("Name", image.name) + Attr("SrcX", Num(image.x)) +
                Attr("SrcY", Num(image.y)) + Attr("SrcW", Num(image.w)) + Attr("SrcH", Num(image.h)) +
                Attr("Alphablend", "True") + "/>\n";
    }
    return Xml(body + "</ImageList>\n");
}

// Touches hit a frame only inside a hit area: the touch background's frame
// has one over its whole picture.
std::string HitArea(const Image& image)
{
    if (image.name != "touch")
        return "";
    return "<ColliderList><Collider" + Attr("Name", "hit") + Attr("Type", "0") + Attr("LT", Num(-image.w / 2)) +
           Attr("TP", Num(-image.h / 2)) + Attr("RT", Num(image.w / 2)) + Attr("BM", Num(image.h / 2)) +
           "/></ColliderList>";
}

// A frame file: frame n shows image n of the image file, centred on the
// frame's origin.
std::string FrameFile(uint32_t imageGuid, const std::vector<Image>& images)
{
    std::string body = "<ImageFile><File" + Attr("Resfile", Num(imageGuid)) + "/></ImageFile>\n<FrameList>\n";
    for (size_t id = 0; id < images.size(); ++id) {
        const Image& image = images[id];
        if (image.name == "touch") {
            // Only a hit area: the touch background draws nothing.
            body += "  <Frame" + Attr("ID", Num(long(id))) + Attr("Name", image.name) + "><ImageRefList/>" +
                    HitArea(image) + "</Frame>\n";
            continue;
        }
        body += "  <Frame" + Attr("ID", Num(long(id))) + Attr("Name", image.name) + "><ImageRefList><ImageRef" +
                Attr("Resfile", Num(imageGuid)) + Attr("Imageid", Num(long(id))) + "><LocalTrans" +
                Attr("x", Num(-image.w / 2)) + Attr("y", Num(-image.h / 2)) + Attr("z", "0") +
                "/></ImageRef></ImageRefList>" + HitArea(image) + "</Frame>\n";
    }
    return Xml(body + "</FrameList>\n");
}

// One layer of an actor: a frame held from tick 0 (no frame: an empty
// layer, kept so that layer numbers match the configuration).
struct LayerFrame
{
    uint32_t frameGuid = 0;
    int frame = -1;
};

struct Actor
{
    std::string name;
    uint32_t frameGuid;
    int frame;
    // Ticks a one-shot action lasts; 0 loops.
    int once = 0;
    // Extra layers after the first (tile actors: the block layers).
    std::vector<LayerFrame> more = {};
    // Placement elements of the first layer's key frames.
    std::string placement = "";
};

std::string LayerXml(const LayerFrame& layer, int once, const std::string& placement = "")
{
    std::string body = "<Layer" + Attr("Name", "main") + Attr("Lead", "False") + ">";
    if (layer.frame >= 0) {
        const std::string ref =
            "<FrameRef" + Attr("Resfile", Num(layer.frameGuid)) + Attr("Frameid", Num(layer.frame)) + ">" + placement;
        body += ref + "<Time>0</Time></FrameRef>";
        if (once > 0)
            body += ref + "<Time>" + Num(once) + "</Time></FrameRef>";
    }
    return body + "</Layer>";
}

// An actor file: each actor holds one frame per layer, looping or for a
// number of ticks once.
std::string ActorFile(const std::vector<Actor>& actors)
{
    std::vector<uint32_t> frameFiles;
    auto cite = [&](uint32_t guid) {
        if (guid != 0 && std::find(frameFiles.begin(), frameFiles.end(), guid) == frameFiles.end())
            frameFiles.push_back(guid);
    };
    for (const Actor& actor : actors) {
        cite(actor.frameGuid);
        for (const LayerFrame& layer : actor.more)
            cite(layer.frameGuid);
    }
    std::string body = "<FrameFile>";
    for (uint32_t guid : frameFiles)
        body += "<File" + Attr("Resfile", Num(guid)) + "/>";
    body += "</FrameFile>\n<ActorList>\n";
    for (size_t id = 0; id < actors.size(); ++id) {
        const Actor& actor = actors[id];
        body += "  <Actor" + Attr("ID", Num(long(id))) + Attr("Name", actor.name) + "><Loop>" +
                (actor.once > 0 ? "False" : "True") + "</Loop><LoopStart>0</LoopStart><LayerList>" +
                LayerXml({actor.frameGuid, actor.frame}, actor.once, actor.placement);
        for (const LayerFrame& layer : actor.more)
            body += LayerXml(layer, actor.once);
        body += "</LayerList></Actor>\n";
    }
    return Xml(body + "</ActorList>\n");
}

bool WriteText(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << text;
        if (!out.good())
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    return !error;
}

// The catalogue entries of one section, in id order.
struct Section
{
    std::string text;
    void Add(uint32_t guid, const std::string& file, const char* path = kArtPath)
    {
        text += "  <Meta" + Attr("Guid", Num(long(guid))) + Attr("Path", path) + Attr("File", file) + "/>\n";
    }
};

class Writer
{
public:
    explicit Writer(std::string bundle) : m_bundle(std::move(bundle)) {}

    bool Run()
    {
        std::error_code error;
        std::filesystem::create_directories(m_bundle + "/" + kArtPath, error);
        if (error) {
            std::cerr << "artgen: cannot make " << m_bundle << "/" << kArtPath << ": " << error.message() << "\n";
            return false;
        }
        std::filesystem::create_directories(m_bundle + "/" + kGuiPath, error);
        if (error) {
            std::cerr << "artgen: cannot make " << m_bundle << "/" << kGuiPath << ": " << error.message() << "\n";
            return false;
        }
        std::filesystem::create_directories(m_bundle + "/" + kSharePath, error);
        if (error) {
            std::cerr << "artgen: cannot make " << m_bundle << "/" << kSharePath << ": " << error.message() << "\n";
            return false;
        }
        return Tiles() && Squares() && EffectsAndActors() && Gui() && Share() && Catalogue();
    }

private:
    std::string ArtFile(const std::string& name) const { return m_bundle + "/" + kArtPath + name; }

    bool Check(bool ok, const std::string& name)
    {
        if (!ok)
            std::cerr << "artgen: cannot write " << name << "\n";
        return ok;
    }

    // Per set: one texture "<set>.png" holding the three layers as rows, so
    // that a tile's layers draw from one texture and a board batches; per
    // layer an image file "<set>_<k>_image.xml" over its row and a frame
    // file "<set>_<k>.xml" with one frame per kind (the names GameCfg.xml's
    // NormalBlockSprite gives, with the layer number before the extension).
    bool Tiles()
    {
        for (const TileSet& set : kSets) {
            Canvas canvas(kTile * kKinds, kTile * 4); // three rows, height a power of two
            const std::string texture = std::string(set.name) + ".png";
            for (int layer = 1; layer <= kLayers; ++layer) {
                const std::string base = std::string(set.name) + "_" + Num(layer);
                const int row = (layer - 1) * kTile;
                Canvas cell(kTile * kKinds, kTile);
                std::vector<Image> images;
                for (int kind = 0; kind < kKinds; ++kind) {
                    DrawTile(cell, kind * kTile, set, layer, kind);
                    images.push_back({kind * kTile, row, kTile, kTile, "tile_" + Num(kind)});
                }
                canvas.Paste(cell, 0, row);
                const uint32_t imageGuid = m_nextGuid++;
                const uint32_t frameGuid = m_nextGuid++;
                if (!Check(WriteText(ArtFile(base + "_image.xml"), ImageFile(texture, images)), base) ||
                    !Check(WriteText(ArtFile(base + ".xml"), FrameFile(imageGuid, images)), base))
                    return false;
                m_modules.Add(imageGuid, base + "_image.xml");
                m_sprites.Add(frameGuid, base + ".xml");
                if (set.name == std::string("fruit"))
                    m_blockLayerGuids[layer - 1] = frameGuid;
                if (set.name == std::string("fruit") && layer == 2)
                    m_blockFrameGuid = frameGuid;
            }
            if (!Check(canvas.WritePng(ArtFile(texture)), texture))
                return false;
        }
        return true;
    }

    // The board squares that Square.csv names, one texture each.
    bool Squares()
    {
        const Colour tints[kSquares] = {
            {0.96f, 0.92f, 0.82f, 1}, {0.88f, 0.83f, 0.72f, 1}, {0.80f, 0.88f, 0.95f, 1}, {0.92f, 0.82f, 0.90f, 1}};
        for (int n = 0; n < kSquares; ++n) {
            Canvas canvas(kTile, kTile);
            canvas.Fill(0, 0, kTile, Mix(tints[n], kBlack, 0.15f), RoundBox(1.0f, 0.1f));
            canvas.Fill(0, 0, kTile, tints[n], RoundBox(0.92f, 0.08f));
            const std::string name = "square_" + Num(n) + ".png";
            if (!Check(canvas.WritePng(ArtFile(name)), name))
                return false;
        }
        return true;
    }

    // "effects.png" with its image and frame files, and the actor files
    // GameCfg.xml, QuickMode.xml and EndlessMode.xml name.
    bool EffectsAndActors()
    {
        const std::vector<Effect> effects = Effects();
        constexpr int kColumns = 8;
        const int rows = (int(effects.size()) + kColumns - 1) / kColumns;
        int height = 1;
        while (height < rows * kTile)
            height *= 2;
        Canvas canvas(kColumns * kTile, height);
        std::vector<Image> images;
        for (size_t i = 0; i < effects.size(); ++i) {
            int x = int(i % kColumns) * kTile, y = int(i / kColumns) * kTile;
            effects[i].draw(canvas, x, y);
            images.push_back({x, y, kTile, kTile, effects[i].name});
        }
        const uint32_t imageGuid = m_nextGuid++;
        const uint32_t frameGuid = m_nextGuid++;
        if (!Check(canvas.WritePng(ArtFile("effects.png")), "effects.png") ||
            !Check(WriteText(ArtFile("effects_image.xml"), ImageFile("effects.png", images)), "effects_image.xml") ||
            !Check(WriteText(ArtFile("effects.xml"), FrameFile(imageGuid, images)), "effects.xml"))
            return false;
        m_modules.Add(imageGuid, "effects_image.xml");
        m_sprites.Add(frameGuid, "effects.xml");

        auto frameOf = [&](const std::string& name) {
            for (size_t i = 0; i < effects.size(); ++i)
                if (name == effects[i].name)
                    return int(i);
            return -1;
        };
        auto effectActors = [&](const std::vector<std::string>& names) {
            std::vector<Actor> actors;
            for (const std::string& name : names)
                actors.push_back({name, frameGuid, frameOf(name)});
            return actors;
        };
        struct ActorFileEntry
        {
            std::string file;
            std::vector<Actor> actors;
        };
        std::vector<ActorFileEntry> files = {
            {"bomb.xml", Actions(frameGuid, frameOf("bomb"),
                                 {"idle", "stay", "stayPro", "pressing", "appear", "disappear", "jump", "unlimited",
                                  "lastpang", "hide", "breath", "breathPro"})},
            {"star.xml", Actions(frameGuid, frameOf("star"),
                                 {"idle", "stay", "pressing", "pressed", "appear", "disappear", "unlimited"})},
            {"block.xml", BlockActions()},
            {"background.xml", effectActors({"meadow", "forest", "night"})},
            {"link.xml", effectActors({"line_normal", "start_normal", "end_normal", "line_combo", "start_combo",
                                       "end_combo", "line_fever", "start_fever", "end_fever"})},
            {"star_effect.xml", effectActors({"fly"})},
            {"board_quick.xml", {{"idle", frameGuid, frameOf("board_quick")}}},
            {"board_endless.xml", {{"idle", frameGuid, frameOf("board_endless")}}},
        };
        for (const ActorFileEntry& entry : files) {
            if (!Check(WriteText(ArtFile(entry.file), ActorFile(entry.actors)), entry.file))
                return false;
            m_actions.Add(m_nextGuid++, entry.file);
        }
        return ActionFolder(frameGuid, frameOf);
    }

    // Every action of a tile, bomb or star actor: looping stays, one-shot
    // presses, appearances and removals.
    static bool Loops(const std::string& action)
    {
        for (const char* name : {"idle", "stay", "stayPro", "stayHint", "unlimited", "ice"})
            if (action == name)
                return true;
        return false;
    }

    static std::vector<Actor> Actions(uint32_t guid, int frame, const std::vector<std::string>& names)
    {
        std::vector<Actor> actors;
        for (const std::string& name : names)
            actors.push_back({name, guid, frame, Loops(name) ? 0 : kOnceTicks});
        return actors;
    }

    // The normal tile: an empty layer 0 and the three block layers that
    // NormalBlockLayer numbers 1 to 3, which each appearance copy points at
    // its own frames.
    std::vector<Actor> BlockActions() const
    {
        std::vector<Actor> actors;
        for (const char* name :
             {"idle", "stay", "stayHint", "pressing", "wrong", "pressed", "appear", "disappear", "ice", "iceAppear",
              "icebreak", "unlimited", "refresh_01", "refresh_02", "beat", "roll", "bomb"}) {
            Actor actor{name, 0, -1, Loops(name) ? 0 : kOnceTicks};
            for (int layer = 0; layer < kLayers; ++layer)
                actor.more.push_back({m_blockLayerGuids[layer], 0});
            actors.push_back(actor);
        }
        return actors;
    }

    // The ".npAction" files under "Art/Pairlink/Action/" (actor files in
    // the sprite system's XML form).
    template <class FrameOf>
    bool ActionFolder(uint32_t frameGuid, FrameOf frameOf)
    {
        auto one = [&](const std::string& name, const std::string& picture, bool loop) {
            return Actor{name, frameGuid, frameOf(picture), loop ? 0 : kOnceTicks};
        };
        std::vector<Actor> hint = {one("hint", "hint_frame", true), one("Clock", "clock", false)};
        const struct
        {
            const char* stay;
            const char* press;
            const char* picture;
        } attaches[] = {{"time", "timepress", "attach_time"},
                        {"squarex2", "squarex2press", "attach_x2"},
                        {"squarex4", "squarex4press", "attach_x4"},
                        {"fresh", "freshpress", "attach_fresh"},
                        {"BombAttachLow", "BombAttachLowPress", "attach_bomb"},
                        {"BombAttachMid", "BombAttachMidPress", "attach_bomb"},
                        {"BombAttachHigh", "BombAttachHighPress", "attach_bomb"}};
        // Each stay action is directly followed by its press action.
        for (const auto& a : attaches) {
            hint.push_back(one(a.stay, a.picture, true));
            hint.push_back(one(a.press, a.picture, false));
        }
        for (const char* name : {"bombx2stay", "bombx2breath"})
            hint.push_back(one(name, "bombx2", std::string(name).find("stay") != std::string::npos));
        for (const char* name : {"bombx4stay", "bombx4breath"})
            hint.push_back(one(name, "bombx4", std::string(name).find("stay") != std::string::npos));

        const struct
        {
            const char* folder;
            const char* file;
            std::vector<Actor> actors;
        } files[] = {
            {"Effect/", "Hint.npAction", hint},
            {"Effect/",
             "foregroundEffect.npAction",
             {one("Hint", "fg_hint", true), one("timefly", "clock", false), one("time", "clock", false)}},
            {"Square/", "Square_Effect.npAction", {one("Addcoin", "coin", false), one("baozhaPro", "burst", false)}},
            {"Bg/", "bg_touch.npAction", {TouchActor(frameGuid, frameOf("touch"))}},
            {"Bg/",
             "fengcheBG.npAction",
             {one("hold", "pinwheel", true), one("in", "pinwheel", false), one("out", "pinwheel", false)}},
            {"Bg/",
             "3boom_BG.npAction",
             {one("hold", "boom", true), one("in", "boom", false), one("out", "boom", false)}},
            {"Hud/",
             "Fever.npAction",
             {one("timeover", "timeover", true), one("fever", "fever", true), one("fever_in", "fever", false),
              one("fever_out", "fever", false), one("BG_Shine", "shine", true)}},
        };
        for (const auto& entry : files) {
            const std::string folder = std::string(kActionPath) + entry.folder;
            std::error_code error;
            std::filesystem::create_directories(m_bundle + "/" + folder, error);
            if (error || !Check(WriteText(m_bundle + "/" + folder + entry.file, ActorFile(entry.actors)), entry.file))
                return false;
            m_actions.Add(m_nextGuid++, entry.file, folder.c_str());
        }
        // The login screen's background plays its one "splash" action once
        // after the logo.
        const std::string loginFolder = kLoginActionPath;
        std::error_code error;
        std::filesystem::create_directories(m_bundle + "/" + loginFolder, error);
        if (error || !Check(WriteText(m_bundle + "/" + loginFolder + "Splash.npAction",
                                      ActorFile({one("splash", "shine", false)})),
                            "Splash.npAction"))
            return false;
        m_actions.Add(m_nextGuid++, "Splash.npAction", kLoginActionPath);
        return true;
    }

    // The touch background covers the design screen from its origin, so
    // every touch on the board reaches the game entity.
    static Actor TouchActor(uint32_t guid, int frame)
    {
        Actor actor{"touch", guid, frame, 0};
        actor.placement = "<LocalTrans x=\"480\" y=\"320\" z=\"0\"/><LocalScale x=\"" + Num(960 / kTile) + "\" y=\"" +
                          Num(640 / kTile) + "\" z=\"1\"/>";
        return actor;
    }

    // The GUI's art in "Art/GUI/": texture "gui.png"; image file
    // "gui_image.xml"; frame file "gui.xml" with frame 0 "panel" (nine-slice
    // of a 24 x 24 grey box with a dark 8-pixel rim), 1 "button" (a blue
    // 30 x 20 box), 2 "badge" (a yellow 16 x 16 box); actor file
    // "gui_actor.xml" with actor 0 "flash" showing the badge for three
    // ticks once. GUI frames keep their origin at the top-left corner, where
    // controls place them.
    bool Gui()
    {
        Canvas canvas(64, 64);
        const Colour rim{0.20f, 0.22f, 0.28f, 1};
        const Colour face{0.70f, 0.72f, 0.78f, 1};
        auto box = [](float, float) { return true; };
        canvas.Fill(0, 0, 24, rim, box);
        canvas.Fill(8, 8, 8, face, box);
        canvas.Fill(32, 0, 30, Colour{0.15f, 0.35f, 0.90f, 1}, [](float, float v) { return v < 1.0f / 3.0f; });
        canvas.Fill(32, 32, 16, Colour{0.98f, 0.86f, 0.20f, 1}, box);
        std::vector<Image> images;
        const int cuts[4] = {0, 8, 16, 24};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                images.push_back({cuts[col], cuts[row], 8, 8, "panel_" + Num(row * 3 + col)});
        images.push_back({32, 0, 30, 20, "button"});
        images.push_back({32, 32, 16, 16, "badge"});
        const uint32_t imageGuid = m_nextGuid++;
        const uint32_t frameGuid = m_nextGuid++;
        const uint32_t actorGuid = m_nextGuid++;
        auto ref = [&](int image) {
            return "<ImageRef" + Attr("Resfile", Num(imageGuid)) + Attr("Imageid", Num(image)) +
                   "><LocalTrans x=\"0\" y=\"0\" z=\"0\"/></ImageRef>";
        };
        std::string nine;
        for (int i = 0; i < 9; ++i)
            nine += ref(i);
        const std::string frames = "<ImageFile><File" + Attr("Resfile", Num(imageGuid)) +
                                   "/></ImageFile>\n<FrameList>\n" +
                                   "  <Frame ID=\"0\" Name=\"panel\"><AcceptScale>True</AcceptScale><ImageRefList>" +
                                   nine + "</ImageRefList></Frame>\n  <Frame ID=\"1\" Name=\"button\"><ImageRefList>" +
                                   ref(9) + "</ImageRefList></Frame>\n  <Frame ID=\"2\" Name=\"badge\"><ImageRefList>" +
                                   ref(10) + "</ImageRefList></Frame>\n</FrameList>\n";
        const std::string actors = "<FrameFile><File" + Attr("Resfile", Num(frameGuid)) +
                                   "/></FrameFile>\n<ActorList>\n  <Actor ID=\"0\" Name=\"flash\"><Loop>False</Loop>"
                                   "<LoopStart>0</LoopStart><LayerList><Layer Name=\"main\" Lead=\"False\"><FrameRef" +
                                   Attr("Resfile", Num(frameGuid)) + Attr("Frameid", "2") +
                                   "><Time>0</Time></FrameRef><FrameRef" + Attr("Resfile", Num(frameGuid)) +
                                   Attr("Frameid", "2") +
                                   "><Time>3</Time></FrameRef></Layer></LayerList></Actor>\n"
                                   "</ActorList>\n";
        std::string imageXml = ImageFile("gui.png", images);
        // The image file's texture lies in the GUI's folder.
        const std::string from = Attr("Path", kArtPath);
        imageXml.replace(imageXml.find(from), from.size(), Attr("Path", kGuiPath));
        const std::string dir = m_bundle + "/" + kGuiPath;
        if (!Check(canvas.WritePng(dir + "gui.png"), "gui.png") ||
            !Check(WriteText(dir + "gui_image.xml", imageXml), "gui_image.xml") ||
            !Check(WriteText(dir + "gui.xml", Xml(frames)), "gui.xml") ||
            !Check(WriteText(dir + "gui_actor.xml", Xml(actors)), "gui_actor.xml"))
            return false;
        m_modules.Add(imageGuid, "gui_image.xml", kGuiPath);
        m_sprites.Add(frameGuid, "gui.xml", kGuiPath);
        m_actions.Add(actorGuid, "gui_actor.xml", kGuiPath);
        return true;
    }

    // One picture per share message: a coloured card with its sign.
    bool Share()
    {
        struct Picture
        {
            const char* name;
            Colour top, bottom;
            Shape sign;
        };
        const Picture pictures[] = {
            {"invite.png", {0.35f, 0.75f, 0.95f, 1}, {0.15f, 0.45f, 0.8f, 1}, Circle(0, -0.1f, 0.45f)},
            {"topten.png", {1.0f, 0.85f, 0.3f, 1}, {0.9f, 0.55f, 0.1f, 1}, Star(5, 0.7f, 0.3f)},
            {"highscore.png", {0.55f, 0.9f, 0.45f, 1}, {0.2f, 0.6f, 0.25f, 1}, Regular(3, 0.65f)},
            {"bestscore.png", {0.95f, 0.5f, 0.6f, 1}, {0.7f, 0.2f, 0.4f, 1}, Star(8, 0.7f, 0.45f)},
        };
        for (const Picture& picture : pictures) {
            Canvas canvas(kSharePictureSize, kSharePictureSize);
            canvas.Gradient(0, 0, kSharePictureSize, picture.top, picture.bottom);
            canvas.Fill(0, 0, kSharePictureSize, {1, 1, 1, 0.9f}, picture.sign);
            if (!Check(canvas.WritePng(m_bundle + "/" + kSharePath + picture.name), picture.name))
                return false;
        }
        return true;
    }

    bool Catalogue()
    {
        const std::string text = Xml("<Module>\n" + m_modules.text + "</Module>\n<Sprite>\n" + m_sprites.text +
                                     "</Sprite>\n<Action>\n" + m_actions.text + "</Action>\n");
        return Check(WriteText(m_bundle + "/" + kCatalogue, text), kCatalogue);
    }

    std::string m_bundle;
    uint32_t m_nextGuid = kFirstGuid;
    uint32_t m_blockFrameGuid = 0;
    uint32_t m_blockLayerGuids[kLayers] = {};
    Section m_modules, m_sprites, m_actions;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: artgen <bundle folder>\n";
        return 2;
    }
    return Writer(argv[1]).Run() ? 0 : 1;
}
