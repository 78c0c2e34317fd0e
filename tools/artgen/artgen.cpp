// artgen: rasterises the game's art from the SVG sources in tools/artgen/svg
// (librsvg on cairo) and the tile faces from the colour emoji font
// (FreeType), packs the pictures into textures and writes them in the forms
// the sprite system reads: PNG textures, image files (rectangles in the
// textures), frame files (frames placing those images, nine-slice where the
// GUI stretches a frame), actor files (frames on layers) and the catalogue
// "2DSResource.meta" that names them all; besides, the particle textures,
// the application icons and the open API's bar as plain PNGs.
//
//   artgen <bundle folder> <source folder> <emoji font>
//   artgen --sheet <bundle folder> <picture>   a contact sheet of the art
//
// The files it writes are the ones listed in tools/artgen/CMakeLists.txt
// (the bundle keeps nothing else); the same sources always give the same
// bytes.
#include "ArtManifest.h"
#include "ArtSurface.h"
#include "ContactSheet.h"
#include "EmojiFont.h"
#include "SpriteXml.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace SpriteXml;

namespace {

constexpr const char* kArtPath = "Art/Game/Pairlink/";
constexpr const char* kGuiPath = "Art/GUI/";
constexpr const char* kParticlePath = "Art/Pairlink/Particle/";
constexpr const char* kActionPath = "Art/Pairlink/Action/";
constexpr const char* kLoginActionPath = "Art/Login/Action/";
constexpr const char* kCatalogue = "2DSResource.meta";
constexpr int kTile = 64;           // pixels of one tile or effect cell
constexpr int kFace = 46;           // pixels of the larger side of a tile face
constexpr int kLayers = 3;          // the block layers of GameCfg.xml
constexpr int kSquares = 4;         // board squares of Square.csv
constexpr int kPad = 2;             // transparent pixels between atlas pictures
constexpr int kAtlasWidth = 1024;   // GUI and background textures
constexpr int kBackgroundW = 960;   // backgrounds are drawn at the 960 x 640
constexpr int kBackgroundH = 640;   // screen's size, one texel a pixel
constexpr uint32_t kFirstGuid = 1000;
constexpr int kOnceTicks = 6; // length of a one-shot action

// GUI actors that show one frame once (ticks of 60 ms): the combo words a
// milestone pops up (their end takes the word away), and the coin the coin
// counter turns. Layouts name them by id, so entries are only appended.
struct GuiShowActor
{
    const char* frame;
    int ticks;
};
constexpr GuiShowActor kGuiShowActors[] = {
    {"word_nice", 20},      {"word_great", 20},   {"word_excellent", 20}, {"word_perfect", 20}, {"word_superior", 20},
    {"word_fantastic", 20}, {"word_awesome", 20}, {"word_crazy", 20},     {"coin_spin", 16},
};

int PowerOfTwo(int n)
{
    int p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// One picture of an atlas: where its source goes and where it landed.
struct Piece
{
    std::string name;
    std::string source; // SVG file, relative to the source folder
    int w, h;
    int x = 0, y = 0;
};

// Shelf packing: taller pictures first (manifest order among equals), rows
// left to right within `width`; returns the texture height, a power of two,
// or 0 when a picture is wider than the texture.
int Pack(std::vector<Piece*> pieces, int width)
{
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece* a, const Piece* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Piece* p : pieces) {
        if (p->w + 2 * kPad > width)
            return 0;
        if (x + p->w + 2 * kPad > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        p->x = x + kPad;
        p->y = y + kPad;
        x += p->w + 2 * kPad;
        shelf = std::max(shelf, p->h + 2 * kPad);
    }
    return PowerOfTwo(y + shelf);
}

// The nine slices of a picture, in row order.
void Slices(const Piece& p, const GuiFrameEntry& e, std::vector<ImageRect>& images)
{
    const int xs[3] = {p.x, p.x + e.left, p.x + p.w - e.right};
    const int ws[3] = {e.left, p.w - e.left - e.right, e.right};
    const int ys[3] = {p.y, p.y + e.top, p.y + p.h - e.bottom};
    const int hs[3] = {e.top, p.h - e.top - e.bottom, e.bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            images.push_back({xs[col], ys[row], ws[col], hs[row], p.name + "_" + Num(row * 3 + col)});
}

// One picture of the effects texture: its name (the image, frame and actor
// name), drawn from "effects/<name>.svg" into one cell, and how its frame
// places it.
struct EffectArt
{
    const char* name;
    FramePlacement::Kind placement;
};

const EffectArt kEffects[] = {
    // Special tiles: bombs, and the magnets of the endless game.
    {"bomb", FramePlacement::Centred},
    {"star", FramePlacement::Centred},
    // Link lines run from their start: stretched and turned from the left.
    {"line_normal", FramePlacement::LeftMiddle},
    {"start_normal", FramePlacement::Centred},
    {"end_normal", FramePlacement::Centred},
    {"line_combo", FramePlacement::LeftMiddle},
    {"start_combo", FramePlacement::Centred},
    {"end_combo", FramePlacement::Centred},
    {"line_fever", FramePlacement::LeftMiddle},
    {"start_fever", FramePlacement::Centred},
    {"end_fever", FramePlacement::Centred},
    {"fly", FramePlacement::Centred},
    {"board_quick", FramePlacement::Centred},
    {"board_endless", FramePlacement::Centred},
    // A tile's hint frame, attachments and overlays.
    {"hint_frame", FramePlacement::Centred},
    {"clock", FramePlacement::Centred},
    {"attach_time", FramePlacement::Centred},
    {"attach_x2", FramePlacement::Centred},
    {"attach_x4", FramePlacement::Centred},
    {"attach_fresh", FramePlacement::Centred},
    {"attach_bomb", FramePlacement::Centred},
    {"bombx2", FramePlacement::Centred},
    {"bombx4", FramePlacement::Centred},
    {"ice", FramePlacement::Centred},
    {"ice_break", FramePlacement::Centred},
    {"select", FramePlacement::Centred},
    // Coins, bursts, fever and bomb displays, the foreground marks.
    {"coin", FramePlacement::Centred},
    {"burst", FramePlacement::Centred},
    {"fever", FramePlacement::Centred},
    {"shine", FramePlacement::Centred},
    {"timeover", FramePlacement::Centred},
    {"pinwheel", FramePlacement::Centred},
    {"boom", FramePlacement::Centred},
    {"fg_hint", FramePlacement::Centred},
    // Nothing drawn: it only gives the touch background its size.
    {"touch", FramePlacement::Empty},
};

const char* const kBackgrounds[] = {"meadow", "forest", "night"};

// The particle textures the effect files name, drawn whole.
struct PlainPicture
{
    const char* source;
    const char* file; // bundle-relative
    int w, h;
};

const PlainPicture kPlainPictures[] = {
    {"particles/spark.svg", "Art/Pairlink/Particle/spark.png", 16, 16},
    {"particles/star.svg", "Art/Pairlink/Particle/star.png", 16, 16},
    {"particles/flare.svg", "Art/Pairlink/Particle/flare.png", 32, 16},
    {"particles/snow.svg", "Art/Pairlink/Particle/snow.png", 16, 16},
    {"particles/ring.svg", "Art/Pairlink/Particle/ring.png", 16, 16},
    // The application's icon, at the two sizes "Settings/app-info.json" lists.
    {"gui/icon.svg", "Icon.png", 57, 57},
    {"gui/icon.svg", "Icon@2x.png", 114, 114},
    // The open API's web view bar.
    {"gui/navigation_bar.svg", "VarnholtOpenApi_IOS_Bundle.bundle/varnholtSDKNavigationBar.png", 4, 44},
    // The pictures sent with share messages ("Config/shareConfig.csv"); the
    // game reads each whole into a buffer of 32,768 bytes, so they stay small.
    {"share/invite.svg", "Art/Share/invite.png", 96, 96},
    {"share/topten.svg", "Art/Share/topten.png", 96, 96},
    {"share/highscore.svg", "Art/Share/highscore.png", 96, 96},
    {"share/bestscore.svg", "Art/Share/bestscore.png", 96, 96},
};

class Writer
{
public:
    Writer(std::string bundle, std::string sources) : m_bundle(std::move(bundle)), m_sources(std::move(sources)) {}

    bool Run(const std::string& emojiFont)
    {
        for (const char* folder : {kArtPath, kGuiPath, kParticlePath}) {
            std::error_code error;
            std::filesystem::create_directories(m_bundle + "/" + folder, error);
            if (error)
                return Fail(m_bundle + "/" + folder + ": " + error.message());
        }
        std::string error;
        if (!m_emoji.Open(emojiFont, error))
            return Fail(error);
        return Tiles() && Squares() && EffectsAndActors() && Backgrounds() && Gui() && PlainPictures() &&
               Catalogue();
    }

private:
    static bool Fail(const std::string& message)
    {
        std::cerr << "artgen: " << message << "\n";
        return false;
    }

    std::string Source(const std::string& relative) const { return m_sources + "/" + relative; }
    std::string Out(const std::string& relative) const { return m_bundle + "/" + relative; }

    bool Svg(ArtSurface& surface, const std::string& relative, double x, double y, double w, double h)
    {
        std::string error;
        return surface.DrawSvg(Source(relative), x, y, w, h, error) || Fail(error);
    }

    bool Png(const ArtSurface& surface, const std::string& relative)
    {
        std::string error;
        return surface.WritePng(Out(relative), error) || Fail(error);
    }

    bool Text(const std::string& relative, const std::string& text)
    {
        return WriteText(Out(relative), text) || Fail("cannot write " + relative);
    }

    // A tile face from the emoji font, centred in the cell at x with its
    // larger side kFace pixels, over a soft shadow.
    bool Face(ArtSurface& surface, int x, uint32_t codepoint)
    {
        std::string error;
        cairo_surface_t* glyph = m_emoji.Glyph(codepoint, error);
        if (glyph == nullptr)
            return Fail(error);
        const int gw = cairo_image_surface_get_width(glyph), gh = cairo_image_surface_get_height(glyph);
        const double scale = double(kFace) / std::max(gw, gh);
        const double left = x + (kTile - gw * scale) / 2, top = (kTile - gh * scale) / 2 - 1;
        surface.DrawSilhouette(glyph, left + 1, top + 2.5, scale, scale, 0x50301800);
        surface.DrawSurface(glyph, left, top, scale, scale);
        cairo_surface_destroy(glyph);
        return true;
    }

    // Per set: one texture "<set>.png" holding the plate, the faces and the
    // gloss in one row, so that a tile's layers draw from one texture and a
    // board batches; per layer an image file "<set>_<k>_image.xml" and a
    // frame file "<set>_<k>.xml" with one frame per kind (the names
    // GameCfg.xml's NormalBlockSprite gives, with the layer number before
    // the extension). Every kind shares the plate and the gloss.
    bool Tiles()
    {
        std::vector<TileSetEntry> sets;
        std::string error;
        if (!ReadTileSets(Source("tiles/tiles.txt"), sets, error))
            return Fail(error);
        for (const TileSetEntry& set : sets) {
            const int kinds = int(set.faces.size());
            const int cells = kinds + 2;
            ArtSurface texture(PowerOfTwo(cells * kTile), kTile);
            const std::string file = set.name + ".png";
            if (!Svg(texture, "tiles/" + set.plate, 0, 0, kTile, kTile) ||
                !Svg(texture, "tiles/" + set.gloss, (cells - 1) * kTile, 0, kTile, kTile))
                return false;
            std::vector<ImageRect> faces;
            for (int kind = 0; kind < kinds; ++kind) {
                if (!Face(texture, (kind + 1) * kTile, set.faces[size_t(kind)]))
                    return false;
                faces.push_back({(kind + 1) * kTile, 0, kTile, kTile, "tile_" + Num(kind)});
            }
            const std::vector<ImageRect> layerImages[kLayers] = {
                {{0, 0, kTile, kTile, "plate"}}, faces, {{(cells - 1) * kTile, 0, kTile, kTile, "gloss"}}};
            for (int layer = 1; layer <= kLayers; ++layer) {
                const std::vector<ImageRect>& images = layerImages[layer - 1];
                std::vector<Frame> frames;
                for (int kind = 0; kind < kinds; ++kind)
                    frames.push_back({"tile_" + Num(kind), images.size() == 1 ? 0 : kind, {}});
                const std::string base = set.name + "_" + Num(layer);
                const uint32_t imageGuid = m_nextGuid++;
                const uint32_t frameGuid = m_nextGuid++;
                if (!Text(kArtPath + base + "_image.xml", ImageFile(kArtPath, file, images)) ||
                    !Text(kArtPath + base + ".xml", FrameFile(imageGuid, images, frames)))
                    return false;
                m_modules.Add(imageGuid, base + "_image.xml", kArtPath);
                m_sprites.Add(frameGuid, base + ".xml", kArtPath);
                if (&set == &sets.front())
                    m_blockLayerGuids[layer - 1] = frameGuid;
            }
            if (!Png(texture, kArtPath + file))
                return false;
        }
        return true;
    }

    // The board squares that Square.csv names, one texture each.
    bool Squares()
    {
        for (int n = 0; n < kSquares; ++n) {
            ArtSurface square(kTile, kTile);
            const std::string name = "square_" + Num(n);
            if (!Svg(square, "tiles/" + name + ".svg", 0, 0, kTile, kTile) || !Png(square, kArtPath + name + ".png"))
                return false;
        }
        return true;
    }

    int EffectFrame(const std::string& name) const
    {
        for (size_t i = 0; i < std::size(kEffects); ++i)
            if (name == kEffects[i].name)
                return int(i);
        return -1;
    }

    // "effects.png" with its image and frame files, and the actor files
    // GameCfg.xml, QuickMode.xml and EndlessMode.xml name.
    bool EffectsAndActors()
    {
        // Cells lie apart by twice the padding: board sprites are sampled
        // linearly, and a cell's edge must not pick up its neighbour's.
        constexpr int kStride = kTile + 2 * kPad;
        constexpr int kColumns = 7;
        const int count = int(std::size(kEffects));
        const int rows = (count + kColumns - 1) / kColumns;
        ArtSurface texture(PowerOfTwo(kColumns * kStride), PowerOfTwo(rows * kStride));
        std::vector<ImageRect> images;
        std::vector<Frame> frames;
        for (int i = 0; i < count; ++i) {
            const EffectArt& e = kEffects[i];
            const int x = (i % kColumns) * kStride + kPad, y = (i / kColumns) * kStride + kPad;
            if (e.placement != FramePlacement::Empty &&
                !Svg(texture, std::string("effects/") + e.name + ".svg", x, y, kTile, kTile))
                return false;
            images.push_back({x, y, kTile, kTile, e.name});
            frames.push_back({e.name, i, {e.placement}});
        }
        const uint32_t imageGuid = m_nextGuid++;
        m_effectsGuid = m_nextGuid++;
        if (!Png(texture, std::string(kArtPath) + "effects.png") ||
            !Text(std::string(kArtPath) + "effects_image.xml", ImageFile(kArtPath, "effects.png", images)) ||
            !Text(std::string(kArtPath) + "effects.xml", FrameFile(imageGuid, images, frames)))
            return false;
        m_modules.Add(imageGuid, "effects_image.xml", kArtPath);
        m_sprites.Add(m_effectsGuid, "effects.xml", kArtPath);

        auto effectActors = [&](const std::vector<std::string>& names) {
            std::vector<Actor> actors;
            for (const std::string& name : names)
                actors.push_back({name, m_effectsGuid, EffectFrame(name)});
            return actors;
        };
        struct ActorFileEntry
        {
            std::string file;
            std::vector<Actor> actors;
        };
        const std::vector<ActorFileEntry> files = {
            {"bomb.xml", Actions(m_effectsGuid, EffectFrame("bomb"),
                                 {"idle", "stay", "stayPro", "pressing", "appear", "disappear", "jump", "unlimited",
                                  "lastpang", "hide", "breath", "breathPro"})},
            {"star.xml", Actions(m_effectsGuid, EffectFrame("star"),
                                 {"idle", "stay", "pressing", "pressed", "appear", "disappear", "unlimited"})},
            {"block.xml", BlockActions()},
            {"link.xml", effectActors({"line_normal", "start_normal", "end_normal", "line_combo", "start_combo",
                                       "end_combo", "line_fever", "start_fever", "end_fever"})},
            {"star_effect.xml", effectActors({"fly"})},
            {"board_quick.xml", {{"idle", m_effectsGuid, EffectFrame("board_quick")}}},
            {"board_endless.xml", {{"idle", m_effectsGuid, EffectFrame("board_endless")}}},
        };
        for (const ActorFileEntry& entry : files) {
            if (!Text(kArtPath + entry.file, ActorFile(entry.actors)))
                return false;
            m_actions.Add(m_nextGuid++, entry.file, kArtPath);
        }
        return ActionFolder();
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
    // its own frames; over them, for some actions, an overlay layer: the
    // ice over a frozen tile, the selection ring over a pressed one (the
    // tiles play "wrong" both for the second tile of a pair and for a
    // cancelled choice, so it keeps the ring of a chosen tile).
    std::vector<Actor> BlockActions() const
    {
        struct BlockAction
        {
            const char* name;
            const char* overlay; // effect frame over the tile, or null
        };
        const BlockAction kActions[] = {
            {"idle", nullptr},     {"stay", nullptr},         {"stayHint", nullptr},   {"pressing", "select"},
            {"wrong", "select"},    {"pressed", "select"},     {"appear", nullptr},     {"disappear", nullptr},
            {"ice", "ice"},        {"iceAppear", "ice"},      {"icebreak", "ice_break"}, {"unlimited", nullptr},
            {"refresh_01", nullptr}, {"refresh_02", nullptr}, {"beat", nullptr},       {"roll", nullptr},
            {"bomb", nullptr},
        };
        std::vector<Actor> actors;
        for (const BlockAction& a : kActions) {
            Actor actor{a.name, 0, -1, Loops(a.name) ? 0 : kOnceTicks};
            for (int layer = 0; layer < kLayers; ++layer)
                actor.more.push_back({m_blockLayerGuids[layer], 0});
            if (a.overlay != nullptr)
                actor.more.push_back({m_effectsGuid, EffectFrame(a.overlay)});
            actors.push_back(actor);
        }
        return actors;
    }

    // The ".npAction" files under "Art/Pairlink/Action/" (actor files in
    // the sprite system's XML form).
    bool ActionFolder()
    {
        auto one = [&](const std::string& name, const std::string& picture, bool loop) {
            return Actor{name, m_effectsGuid, EffectFrame(picture), loop ? 0 : kOnceTicks};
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
            {"Bg/", "bg_touch.npAction", {TouchActor()}},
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
            std::filesystem::create_directories(Out(folder), error);
            if (error)
                return Fail(Out(folder) + ": " + error.message());
            if (!Text(folder + entry.file, ActorFile(entry.actors)))
                return false;
            m_actions.Add(m_nextGuid++, entry.file, folder);
        }
        // The login screen's background plays its one "splash" action once
        // after the logo.
        std::error_code error;
        std::filesystem::create_directories(Out(kLoginActionPath), error);
        if (error)
            return Fail(Out(kLoginActionPath) + ": " + error.message());
        if (!Text(std::string(kLoginActionPath) + "Splash.npAction", ActorFile({one("splash", "shine", false)})))
            return false;
        m_actions.Add(m_nextGuid++, "Splash.npAction", kLoginActionPath);
        return true;
    }

    // The touch background covers the design screen from its origin, so
    // every touch on the board reaches the game entity.
    Actor TouchActor() const
    {
        Actor actor{"touch", m_effectsGuid, EffectFrame("touch"), 0};
        actor.placement = "<LocalTrans x=\"480\" y=\"320\" z=\"0\"/><LocalScale x=\"" + Num(960 / kTile) +
                          "\" y=\"" + Num(640 / kTile) + "\" z=\"1\"/>";
        return actor;
    }

    // The board's backgrounds ("background.xml", one action per picture):
    // each drawn at the screen's size into "backgrounds.png" and shown
    // unscaled, centred on the design screen, so the renderer samples one
    // texel a pixel. The sources are drawn at half that size; vector art
    // scales without loss.
    bool Backgrounds()
    {
        std::vector<Piece> pieces;
        for (const char* name : kBackgrounds)
            pieces.push_back({name, std::string("backgrounds/") + name + ".svg", kBackgroundW, kBackgroundH});
        std::vector<Piece*> order;
        for (Piece& p : pieces)
            order.push_back(&p);
        const int height = Pack(order, kAtlasWidth);
        ArtSurface texture(kAtlasWidth, height);
        std::vector<ImageRect> images;
        std::vector<Frame> frames;
        for (const Piece& p : pieces) {
            if (!Svg(texture, p.source, p.x, p.y, p.w, p.h))
                return false;
            frames.push_back({p.name, int(images.size()), {FramePlacement::Centred}});
            images.push_back({p.x, p.y, p.w, p.h, p.name});
        }
        const uint32_t imageGuid = m_nextGuid++;
        const uint32_t frameGuid = m_nextGuid++;
        if (!Png(texture, std::string(kArtPath) + "backgrounds.png") ||
            !Text(std::string(kArtPath) + "backgrounds_image.xml", ImageFile(kArtPath, "backgrounds.png", images)) ||
            !Text(std::string(kArtPath) + "backgrounds.xml", FrameFile(imageGuid, images, frames)))
            return false;
        m_modules.Add(imageGuid, "backgrounds_image.xml", kArtPath);
        m_sprites.Add(frameGuid, "backgrounds.xml", kArtPath);
        std::vector<Actor> actors;
        for (size_t i = 0; i < frames.size(); ++i) {
            Actor actor{frames[i].name, frameGuid, int(i), 0};
            actor.placement = "<LocalTrans x=\"480\" y=\"320\" z=\"0\"/><LocalScale x=\"" +
                              Num(960 / kBackgroundW) + "\" y=\"" + Num(640 / kBackgroundH) + "\" z=\"1\"/>";
            actors.push_back(actor);
        }
        if (!Text(std::string(kArtPath) + "background.xml", ActorFile(actors)))
            return false;
        m_actions.Add(m_nextGuid++, "background.xml", kArtPath);
        return true;
    }

    // The GUI's art in "Art/GUI/": texture "gui.png", image file
    // "gui_image.xml", frame file "gui.xml" with the frames of
    // "gui/frames.txt" under their ids (GUI frames keep their origin at the
    // top-left corner, where controls place them), and actor file
    // "gui_actor.xml" with actor 0 "flash" showing the badge (frame 2) for
    // three ticks once, then one actor per entry of kGuiShowActors (ids 1,
    // 2, ... in its order) showing its frame once for its ticks. Pictures of
    // the screen's size (the pages' backdrops) go into a texture of their
    // own, "backdrops.png" with image file "backdrops_image.xml", which
    // their frames in "gui.xml" cite: shown over the screen they sample one
    // texel a pixel.
    bool Gui()
    {
        std::vector<GuiFrameEntry> entries;
        std::string error;
        if (!ReadGuiFrames(Source("gui/frames.txt"), entries, error))
            return Fail(error);
        std::vector<Piece> pieces;
        for (const GuiFrameEntry& e : entries)
            pieces.push_back({e.name, "gui/" + e.source, e.width, e.height});
        auto isBackdrop = [](const GuiFrameEntry& e) {
            return !e.NineSlice() && e.width == kBackgroundW && e.height == kBackgroundH;
        };
        std::vector<Piece*> order, backdropOrder;
        for (size_t i = 0; i < entries.size(); ++i)
            (isBackdrop(entries[i]) ? backdropOrder : order).push_back(&pieces[i]);
        const int height = Pack(order, kAtlasWidth);
        if (height == 0 || height > kAtlasWidth * 2)
            return Fail("the GUI's pictures do not fit one texture");
        const int backdropHeight = backdropOrder.empty() ? 1 : Pack(backdropOrder, kAtlasWidth);
        if (backdropHeight == 0 || backdropHeight > kAtlasWidth * 2)
            return Fail("the GUI's backdrops do not fit one texture");
        ArtSurface texture(kAtlasWidth, height);
        ArtSurface backdrops(kAtlasWidth, backdropHeight);
        enum
        {
            kGuiImages,
            kBackdropImages
        };
        const uint32_t imageGuid = m_nextGuid++;
        const uint32_t frameGuid = m_nextGuid++;
        const uint32_t actorGuid = m_nextGuid++;
        const uint32_t backdropGuid = backdropOrder.empty() ? 0 : m_nextGuid++;
        std::vector<ImageSource> files = {{imageGuid, {}}, {backdropGuid, {}}};
        std::vector<Frame> frames;
        for (size_t i = 0; i < entries.size(); ++i) {
            const GuiFrameEntry& e = entries[i];
            const Piece& p = pieces[i];
            const int file = isBackdrop(e) ? kBackdropImages : kGuiImages;
            std::vector<ImageRect>& images = files[size_t(file)].images;
            if (!Svg(file == kBackdropImages ? backdrops : texture, p.source, p.x, p.y, p.w, p.h))
                return false;
            Frame frame{e.name, int(images.size()), {FramePlacement::TopLeft}, file};
            if (e.NineSlice()) {
                frame.placement = {FramePlacement::NineSlice, e.left, e.top, e.right, e.bottom};
                Slices(p, e, images);
            } else {
                images.push_back({p.x, p.y, p.w, p.h, e.name});
            }
            frames.push_back(frame);
        }
        if (backdropOrder.empty())
            files.pop_back();
        constexpr int kFlashFrame = 2;
        if (entries.size() <= kFlashFrame)
            return Fail("the GUI needs at least the panel, button and badge frames");
        auto once = [&](int id, const std::string& name, int frameId, int ticks) {
            const std::string ref = "<FrameRef" + Attr("Resfile", Num(frameGuid)) + Attr("Frameid", Num(frameId)) + ">";
            return "  <Actor" + Attr("ID", Num(id)) + Attr("Name", name) +
                   "><Loop>False</Loop><LoopStart>0</LoopStart><LayerList><Layer Name=\"main\" Lead=\"False\">" + ref +
                   "<Time>0</Time></FrameRef>" + ref + "<Time>" + Num(ticks) +
                   "</Time></FrameRef></Layer></LayerList></Actor>\n";
        };
        std::string actors = "<FrameFile><File" + Attr("Resfile", Num(frameGuid)) + "/></FrameFile>\n<ActorList>\n" +
                             once(0, "flash", kFlashFrame, 3);
        int actorId = 1;
        for (const GuiShowActor& shown : kGuiShowActors) {
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&](const GuiFrameEntry& e) { return e.name == shown.frame; });
            if (entry == entries.end())
                return Fail(std::string("gui_actor.xml shows a frame not in gui/frames.txt: ") + shown.frame);
            actors += once(actorId++, shown.frame, entry->id, shown.ticks);
        }
        actors += "</ActorList>\n";
        if (!Png(texture, std::string(kGuiPath) + "gui.png") ||
            !Text(std::string(kGuiPath) + "gui_image.xml", ImageFile(kGuiPath, "gui.png", files[kGuiImages].images)) ||
            !Text(std::string(kGuiPath) + "gui.xml", FrameFile(files, frames)) ||
            !Text(std::string(kGuiPath) + "gui_actor.xml", Xml(actors)))
            return false;
        m_modules.Add(imageGuid, "gui_image.xml", kGuiPath);
        if (backdropGuid != 0) {
            if (!Png(backdrops, std::string(kGuiPath) + "backdrops.png") ||
                !Text(std::string(kGuiPath) + "backdrops_image.xml",
                      ImageFile(kGuiPath, "backdrops.png", files[kBackdropImages].images)))
                return false;
            m_modules.Add(backdropGuid, "backdrops_image.xml", kGuiPath);
        }
        m_sprites.Add(frameGuid, "gui.xml", kGuiPath);
        m_actions.Add(actorGuid, "gui_actor.xml", kGuiPath);
        return true;
    }

    bool PlainPictures()
    {
        for (const PlainPicture& p : kPlainPictures) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(Out(p.file)).parent_path(), error);
            if (error)
                return Fail(Out(p.file) + ": " + error.message());
            ArtSurface picture(p.w, p.h);
            if (!Svg(picture, p.source, 0, 0, p.w, p.h) || !Png(picture, p.file))
                return false;
        }
        return true;
    }

    bool Catalogue()
    {
        return Text(kCatalogue, Xml("<Module>\n" + m_modules.text + "</Module>\n<Sprite>\n" + m_sprites.text +
                                    "</Sprite>\n<Action>\n" + m_actions.text + "</Action>\n"));
    }

    std::string m_bundle;
    std::string m_sources;
    EmojiFont m_emoji;
    uint32_t m_nextGuid = kFirstGuid;
    uint32_t m_effectsGuid = 0;
    uint32_t m_blockLayerGuids[kLayers] = {};
    Section m_modules, m_sprites, m_actions;
};

} // namespace

// In sanitizer builds: the font configuration that librsvg reaches through
// Pango keeps its caches until the process ends. Our own code gets no entry.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libpango\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// In ThreadSanitizer builds: Pango sets up the font configuration on a
// thread of its own, and fontconfig, GLib and Pango order that work in ways
// an uninstrumented library does not show. Our own code gets no entry.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libpango\n"
           "race:libharfbuzz.so\n"
           "race:libcairo.so\n";
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--sheet")
        return WriteContactSheet(argv[2], argv[3]) ? 0 : 1;
    if (argc != 4) {
        std::cerr << "usage: artgen <bundle folder> <source folder> <emoji font>\n"
                     "       artgen --sheet <bundle folder> <picture.png>\n";
        return 2;
    }
    return Writer(argv[1], argv[2]).Run(argv[3]) ? 0 : 1;
}
