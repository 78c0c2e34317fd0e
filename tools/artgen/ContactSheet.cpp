/*
 * Draws a labelled overview of a finished art bundle into one PNG, reading the same sprite XML and
 * textures that the bundle holds. WriteContactSheet runs the sections from top to bottom; each
 * takes the y to start at and returns the y for the next one. The sections read image rectangles,
 * fetch textures through a cache in Sheet and scale them onto a shared surface. Unreadable art
 * leaves a gap and the sheet is still written; the result is false when the surface can't be made
 * or the PNG can't be saved.
 */
#include "ContactSheet.h"

#include "ArtSurface.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

// The sections wrap at the width but don't check the height. Cairo drops what falls below the
// surface, so art that needs more rows needs a taller sheet.
constexpr int kSheetWidth = 1600;
constexpr int kSheetHeight = 2900;
constexpr int kMargin = 24;

struct SheetImage
{
    // The rectangle is in texture pixels. An image left at zero size is skipped by Blit.
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
};

// An image file: its texture and rectangles.
struct SheetImageFile
{
    std::string texture; // bundle-relative
    std::vector<SheetImage> images;
};

// Expects SCTexList and ImageList side by side at the top of the document. Images are appended to
// `out`, so pass a fresh one.
bool ReadImageFile(const std::string& path, SheetImageFile& out)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str()))
        return false;
    const TiXmlElement* list = doc.FirstChildElement("SCTexList");
    const TiXmlElement* tex = list ? list->FirstChildElement("SCTex") : nullptr;
    const TiXmlElement* images = doc.FirstChildElement("ImageList");
    if (tex == nullptr || images == nullptr || !tex->Attribute("Path") || !tex->Attribute("File"))
        return false;
    // Path and File are joined as they stand, so Path has to end with its own slash.
    out.texture = std::string(tex->Attribute("Path")) + tex->Attribute("File");
    for (const TiXmlElement* e = images->FirstChildElement("Image"); e; e = e->NextSiblingElement("Image")) {
        SheetImage image;
        image.name = e->Attribute("Name") ? e->Attribute("Name") : "";
        // A missing attribute leaves the 0 default. The image is added all the same, because
        // frames refer to images by position and leaving one out would shift those after it.
        e->QueryIntAttribute("SrcX", &image.x);
        e->QueryIntAttribute("SrcY", &image.y);
        e->QueryIntAttribute("SrcW", &image.w);
        e->QueryIntAttribute("SrcH", &image.h);
        out.images.push_back(image);
    }
    return true;
}

// A frame of a frame file: the images it references (each with the GUID
// of its image file) and whether it is a nine-slice.
struct SheetFrame
{
    std::string name;
    bool nine = false;
    // Runs parallel to `files`: entry i is an index into the image file whose GUID is files[i].
    std::vector<int> images;
    std::vector<unsigned> files;
};

bool ReadFrameFile(const std::string& path, std::vector<SheetFrame>& out)
{
    TiXmlDocument doc;
    if (!doc.LoadFile(path.c_str()))
        return false;
    const TiXmlElement* list = doc.FirstChildElement("FrameList");
    if (list == nullptr)
        return false;
    for (const TiXmlElement* f = list->FirstChildElement("Frame"); f; f = f->NextSiblingElement("Frame")) {
        SheetFrame frame;
        frame.name = f->Attribute("Name") ? f->Attribute("Name") : "";
        const TiXmlElement* accept = f->FirstChildElement("AcceptScale");
        // Only the exact text "True" counts. GetText gives null for an empty element, which strcmp
        // can't take.
        frame.nine = accept && accept->GetText() && std::strcmp(accept->GetText(), "True") == 0;
        const TiXmlElement* refs = f->FirstChildElement("ImageRefList");
        for (const TiXmlElement* r = refs ? refs->FirstChildElement("ImageRef") : nullptr; r;
             r = r->NextSiblingElement("ImageRef")) {
            // Stays -1 when the attribute is missing, which Gui's range check later drops.
            int id = -1;
            unsigned file = 0;
            r->QueryIntAttribute("Imageid", &id);
            r->QueryUnsignedAttribute("Resfile", &file);
            frame.images.push_back(id);
            frame.files.push_back(file);
        }
        out.push_back(frame);
    }
    return true;
}

// Lets unique_ptr release cairo surfaces. It isn't called for null, which the texture cache stores
// for files that couldn't be read.
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

class Sheet
{
public:
    explicit Sheet(std::string bundle) : m_bundle(std::move(bundle)), m_out(kSheetWidth, kSheetHeight) {}

    // The cache keeps ownership; the returned pointer is valid as long as the Sheet and mustn't be
    // destroyed by the caller. A failed read is stored as null, so it is reported once per path
    // and not tried again.
    cairo_surface_t* Texture(const std::string& relative)
    {
        auto found = m_textures.find(relative);
        if (found != m_textures.end())
            return found->second.get();
        cairo_surface_t* s = cairo_image_surface_create_from_png((m_bundle + "/" + relative).c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            std::cerr << "artgen: cannot read " << relative << "\n";
            s = nullptr;
        }
        m_textures[relative] = SurfacePtr(s);
        return s;
    }

    // Draws the rectangle `r` of `texture` at (x, y) scaled to (w, h);
    // `nearest` samples as the GUI's nine-slices do.
    void Blit(cairo_surface_t* texture, const SheetImage& r, double x, double y, double w, double h,
              bool nearest = false)
    {
        // Besides missing textures, this stops a division by zero in the scale below and skips the
        // middle of a nine-slice that has no room for one.
        if (texture == nullptr || r.w <= 0 || r.h <= 0 || w <= 0 || h <= 0)
            return;
        cairo_t* cr = m_out.Cairo();
        cairo_save(cr);
        // The whole texture is painted below, so without this clip the neighbouring sprites would
        // appear around the rectangle.
        cairo_rectangle(cr, x, y, w, h);
        cairo_clip(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, w / r.w, h / r.h);
        // The offset is in texture pixels, because the scale already applies. With r.x = 10,
        // texture column 10 lands on x, and a 64-pixel sprite drawn 128 wide is scaled by 2 from
        // there.
        cairo_set_source_surface(cr, texture, -r.x, -r.y);
        cairo_pattern_set_filter(cairo_get_source(cr), nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // A nine-slice frame stretched over (x, y, w, h) as the GUI lays it out
    // at 640 pixels of height: borders at their size, the rest stretched.
    void Nine(cairo_surface_t* texture, const std::vector<SheetImage>& s, double x, double y, double w, double h)
    {
        // Slices run row by row: 0 to 2 on top, 3 to 5 in the middle, 6 to 8 at the bottom. Any
        // other number draws nothing.
        if (s.size() != 9)
            return;
        const double lw = s[3].w, rw = s[5].w, th = s[1].h, bh = s[7].h;
        // Outer columns keep their size and the middle takes the rest. With w = 200, a left border
        // of 20 and a right one of 30, the columns start at 0, 20 and 170 from x and are 20, 150
        // and 30 wide. Slice 5 is column 5 % 3 = 2 in row 5 / 3 = 1.
        const double xs[3] = {x, x + lw, x + w - rw}, ws[3] = {lw, w - lw - rw, rw};
        const double ys[3] = {y, y + th, y + h - bh}, hs[3] = {th, h - th - bh, bh};
        for (int i = 0; i < 9; ++i)
            Blit(texture, s[size_t(i)], xs[i % 3], ys[i / 3], ws[i % 3], hs[i / 3], true);
    }

    // y is the text's baseline, not its top, which is why callers add the picture's height and
    // some more to write beneath it.
    void Label(double x, double y, const std::string& text, double size = 12, double grey = 0.15)
    {
        cairo_t* cr = m_out.Cairo();
        cairo_save(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_set_source_rgb(cr, grey, grey, grey + 0.05);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text.c_str());
        cairo_restore(cr);
    }

    void Caption(double x, double y, double w, double h, const std::string& text)
    {
        cairo_t* cr = m_out.Cairo();
        cairo_save(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 20);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, text.c_str(), &ext);
        // Centres the drawn ink, not the pen position. For w = 200, text 80 wide with a bearing of
        // 2 starts the pen at x + 58, so the ink starts at x + 60.
        const double tx = x + (w - ext.width) / 2 - ext.x_bearing, ty = y + (h - ext.height) / 2 - ext.y_bearing;
        cairo_move_to(cr, tx, ty);
        cairo_text_path(cr, text.c_str());
        cairo_set_line_width(cr, 3);
        cairo_set_source_rgba(cr, 0.1, 0.15, 0.3, 0.9);
        // The path is kept for the fill, which then covers the inner half of the 3-pixel stroke
        // and leaves a dark rim of 1.5 pixels.
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 0.95, 0.75);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    void Background()
    {
        cairo_t* cr = m_out.Cairo();
        cairo_set_source_rgb(cr, 0.93, 0.94, 0.96);
        cairo_paint(cr);
    }

    // A title, and the y below it.
    double Title(double y, const std::string& text)
    {
        Label(kMargin, y + 22, text, 20, 0.1);
        return y + 34;
    }

    // Lays the frames out in rows, wrapping at the right margin. If the catalogue or the frame
    // list can't be read, the section is just its title.
    double Gui(double y)
    {
        y = Title(y, "GUI frames (Art/GUI/gui.xml, by id)");
        std::vector<SheetFrame> frames;
        TiXmlDocument catalogue;
        // Points into `catalogue`, which therefore has to stay alive for as long as the lookup
        // below is used.
        const TiXmlElement* modules = nullptr;
        if (catalogue.LoadFile((m_bundle + "/2DSResource.meta").c_str()))
            modules = catalogue.FirstChildElement("Module");
        if (modules == nullptr || !ReadFrameFile(m_bundle + "/Art/GUI/gui.xml", frames)) {
            std::cerr << "artgen: cannot read the GUI's sprite files\n";
            return y;
        }
        // The image files the frames cite, by GUID, read once each.
        std::map<unsigned, SheetImageFile> files;
        // Finds the catalogue entry with this GUID and reads its file on first use. Entries
        // lacking a GUID, path or file are passed over. A matching entry that can't be read ends
        // the search and gives null.
        auto imageFile = [&](unsigned guid) -> const SheetImageFile* {
            auto found = files.find(guid);
            if (found != files.end())
                return &found->second;
            for (const TiXmlElement* e = modules->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
                unsigned id = 0;
                if (e->QueryUnsignedAttribute("Guid", &id) != TIXML_SUCCESS || id != guid || !e->Attribute("Path") ||
                    !e->Attribute("File"))
                    continue;
                SheetImageFile read;
                if (!ReadImageFile(m_bundle + "/" + e->Attribute("Path") + e->Attribute("File"), read))
                    break;
                // std::map doesn't move its elements on insertion, so pointers handed out earlier
                // stay valid as more files are added.
                return &(files[guid] = std::move(read));
            }
            std::cerr << "artgen: gui.xml cites an unreadable image file " << guid << "\n";
            return nullptr;
        };
        double x = kMargin, rowHeight = 0;
        // The label shows this index, so a frame that is skipped below doesn't renumber the ones
        // after it.
        for (size_t id = 0; id < frames.size(); ++id) {
            const SheetFrame& f = frames[id];
            // The first reference decides the image file, and all of the frame's image ids are
            // looked up in that one.
            const SheetImageFile* images = f.files.empty() ? nullptr : imageFile(f.files[0]);
            if (images == nullptr)
                continue;
            cairo_surface_t* texture = Texture(images->texture);
            std::vector<SheetImage> refs;
            for (int i : f.images)
                if (i >= 0 && size_t(i) < images->images.size())
                    refs.push_back(images->images[size_t(i)]);
            if (refs.empty())
                continue;
            double w, h;
            if (f.nine) {
                // Nine-slices are drawn wider than their own size to show the stretching. Slices
                // of 20, 40 and 20 make 80 * 1.6 = 128, which the minimum raises to 200.
                w = std::max(200.0, double(refs[0].w + refs[1].w + refs[2].w) * 1.6);
                h = std::max(56.0, double(refs[0].h + refs[3].h + refs[6].h));
            } else {
                // Pictures of the whole screen at half their size.
                const double scale = refs[0].w > kSheetWidth / 2 ? 0.5 : 1.0;
                w = refs[0].w * scale;
                h = refs[0].h * scale;
            }
            // The right limit is 1600 - 24 = 1576. At x = 1400 a frame 200 wide would end at 1600,
            // so it starts a new row below the tallest frame of this one, with 26 pixels left for
            // the labels.
            if (x + w > kSheetWidth - kMargin) {
                x = kMargin;
                y += rowHeight + 26;
                rowHeight = 0;
            }
            if (f.nine) {
                Nine(texture, refs, x, y, w, h);
                // A left slice wider than 30 pixels pushes the caption's box right by its width
                // less 8 and narrows it by as much. A slice of 60 moves it by 52, and the text is
                // centred in what remains.
                if (f.name.find("button") != std::string::npos)
                    Caption(x + (refs[3].w > 30 ? refs[3].w - 8 : 0), y, w - (refs[3].w > 30 ? refs[3].w - 8 : 0), h,
                            "Play now");
            } else {
                Blit(texture, refs[0], x, y, w, h);
            }
            Label(x, y + h + 14, std::to_string(id) + " " + f.name + (f.nine ? " (nine)" : ""));
            x += w + 24;
            rowHeight = std::max(rowHeight, h);
        }
        return y + rowHeight + 40;
    }

    // The tile sets' kinds as the board layers them, at twice their size.
    double Tiles(double y)
    {
        y = Title(y, "Tiles: plate + face + gloss per kind (x2), then overlays and attachments over kind 0");
        for (const char* set : {"fruit", "animal", "special"}) {
            SheetImageFile layer[3];
            bool ok = true;
            for (int k = 0; k < 3; ++k)
                ok = ok && ReadImageFile(m_bundle + "/Art/Game/Pairlink/" + set + "_" + std::to_string(k + 1) +
                                             "_image.xml",
                                         layer[k]);
            if (!ok || layer[0].images.empty() || layer[2].images.empty())
                continue;
            // One texture serves all three layers, so a set's plate, faces and gloss must lie in
            // the same picture as its faces.
            cairo_surface_t* texture = Texture(layer[1].texture);
            Label(kMargin, y + 14, set);
            double x = kMargin + 70;
            for (const SheetImage& face : layer[1].images) {
                // The order matters: the face covers the plate and the gloss goes on top of both.
                Blit(texture, layer[0].images[0], x, y, 128, 128);
                Blit(texture, face, x, y, 128, 128);
                Blit(texture, layer[2].images[0], x, y, 128, 128);
                x += 136;
            }
            y += 140;
        }
        SheetImageFile tile, effects;
        if (!ReadImageFile(m_bundle + "/Art/Game/Pairlink/fruit_2_image.xml", tile) ||
            !ReadImageFile(m_bundle + "/Art/Game/Pairlink/effects_image.xml", effects))
            return y;
        SheetImageFile plate, gloss;
        // The results aren't needed: a failed read leaves the list empty, and the check in the
        // loop then leaves out the tile beneath the overlays.
        ReadImageFile(m_bundle + "/Art/Game/Pairlink/fruit_1_image.xml", plate);
        ReadImageFile(m_bundle + "/Art/Game/Pairlink/fruit_3_image.xml", gloss);
        cairo_surface_t* tiles = Texture(tile.texture);
        cairo_surface_t* fx = Texture(effects.texture);
        double x = kMargin;
        for (const char* overlay : {"select", "ice", "ice_break", "hint_frame", "attach_time", "attach_x2",
                                    "attach_x4", "attach_fresh", "attach_bomb", "bombx2", "bombx4"}) {
            // Cells are 136 apart and start at 24, so the eleventh ends at 24 + 1360 + 128 = 1512
            // and a twelfth would pass 1576. The eleven names above fill one row.
            if (x + 128 > kSheetWidth - kMargin) {
                x = kMargin;
                y += 150;
            }
            // True for names that begin with "bombx". These are badges for the bomb sprite, so
            // they are drawn over that and not over a tile.
            const bool bombBadge = std::string(overlay).rfind("bombx", 0) == 0;
            for (const SheetImage& e : effects.images)
                if (bombBadge && e.name == "bomb")
                    Blit(fx, e, x, y, 128, 128);
            if (!bombBadge && !plate.images.empty() && !gloss.images.empty()) {
                Blit(tiles, plate.images[0], x, y, 128, 128);
                Blit(tiles, tile.images[0], x, y, 128, 128);
                Blit(tiles, gloss.images[0], x, y, 128, 128);
            }
            // Drawn last, so that the overlay lies on top. A name that the effects file lacks
            // leaves just the base and its label.
            for (const SheetImage& e : effects.images)
                if (e.name == overlay)
                    Blit(fx, e, x, y, 128, 128);
            Label(x, y + 142, overlay);
            x += 136;
        }
        return y + 160;
    }

    // Shows every image of the effects file in its order, in the same grid as the overlays. Each
    // is stretched to a 128 square whatever its own proportions.
    double Effects(double y)
    {
        y = Title(y, "Effects (Art/Game/Pairlink/effects.png) at x2");
        SheetImageFile effects;
        if (!ReadImageFile(m_bundle + "/Art/Game/Pairlink/effects_image.xml", effects))
            return y;
        cairo_surface_t* fx = Texture(effects.texture);
        double x = kMargin;
        for (const SheetImage& e : effects.images) {
            if (x + 128 > kSheetWidth - kMargin) {
                x = kMargin;
                y += 150;
            }
            Blit(fx, e, x, y, 128, 128);
            Label(x, y + 142, e.name);
            x += 136;
        }
        return y + 160;
    }

    double Backgrounds(double y)
    {
        y = Title(y, "Backgrounds (board) and the login page's background, at half size; particles x4; icons");
        SheetImageFile bgs, gui;
        double x = kMargin;
        if (ReadImageFile(m_bundle + "/Art/Game/Pairlink/backgrounds_image.xml", bgs)) {
            cairo_surface_t* t = Texture(bgs.texture);
            for (const SheetImage& b : bgs.images) {
                // This row doesn't wrap. At 496 per picture, three fit, the third ending at 24 +
                // 992 + 480 = 1496.
                Blit(t, b, x, y, 480, 320);
                Label(x, y + 334, b.name);
                x += 496;
            }
        }
        // Moves down whether or not the backgrounds could be read, so the particles keep their
        // place.
        y += 350;
        x = kMargin;
        for (const char* p : {"spark", "star", "flare", "snow", "ring"}) {
            // Particles and icons are loose PNGs without an image file, so their rectangle is the
            // whole picture. One that can't be read takes up no room in the row.
            cairo_surface_t* t = Texture(std::string("Art/Pairlink/Particle/") + p + ".png");
            if (t == nullptr)
                continue;
            const int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
            cairo_t* cr = m_out.Cairo();
            // A dark panel behind each particle, since pale, translucent sprites would hardly show
            // on the light sheet.
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.15);
            cairo_rectangle(cr, x, y, w * 4, h * 4);
            cairo_fill(cr);
            Blit(t, {p, 0, 0, w, h}, x, y, w * 4, h * 4);
            Label(x, y + h * 4 + 14, p);
            x += w * 4 + 24;
        }
        // Icons continue the particles' row at their own size, without a panel.
        for (const char* icon : {"Icon.png", "Icon@2x.png"}) {
            cairo_surface_t* t = Texture(icon);
            if (t == nullptr)
                continue;
            const int w = cairo_image_surface_get_width(t), h = cairo_image_surface_get_height(t);
            Blit(t, {icon, 0, 0, w, h}, x, y, w, h);
            Label(x, y + h + 14, icon);
            x += w + 24;
        }
        return y + 160;
    }

    bool Write(const std::string& picture)
    {
        std::string error;
        if (!m_out.WritePng(picture, error)) {
            std::cerr << "artgen: " << error << "\n";
            return false;
        }
        return true;
    }

    // Has to be checked before drawing: the methods above hand the context straight to cairo
    // without testing it for null.
    bool Ok() const { return m_out.Ok(); }

private:
    std::string m_bundle;
    ArtSurface m_out;
    std::map<std::string, SurfacePtr> m_textures;
};

} // namespace

bool WriteContactSheet(const std::string& bundle, const std::string& picture)
{
    Sheet sheet(bundle);
    if (!sheet.Ok())
        return false;
    // Paints over the entire surface, so it has to come before the sections.
    sheet.Background();
    double y = kMargin;
    y = sheet.Gui(y);
    y = sheet.Tiles(y);
    y = sheet.Effects(y);
    // The last section, so its returned y isn't needed.
    sheet.Backgrounds(y);
    return sheet.Write(picture);
}
