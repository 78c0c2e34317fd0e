/*
 * Loads a colour bitmap font through FreeType and turns single glyphs into cropped cairo surfaces.
 * Open must succeed before Glyph is used, because it selects the bitmap strike that Glyph loads
 * from. Each FreeType handle is stored as soon as it exists, so the destructor also releases what
 * a failed Open left behind. Glyph is const, yet each load overwrites the face's one glyph slot,
 * so its pixels are copied out before it returns.
 */
#include "EmojiFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <cstdio>

namespace {

FT_Library Library(void* p)
{
    return static_cast<FT_Library>(p);
}

FT_Face Face(void* p)
{
    return static_cast<FT_Face>(p);
}

std::string Hex(uint32_t codepoint)
{
    char text[16];
    std::snprintf(text, sizeof(text), "U+%04X", static_cast<unsigned>(codepoint));
    return text;
}

} // namespace

EmojiFont::~EmojiFont()
{
    // The face belongs to the library and goes first: FT_Done_FreeType would destroy it too and
    // leave m_face dangling.
    if (m_face != nullptr)
        FT_Done_Face(Face(m_face));
    if (m_library != nullptr)
        FT_Done_FreeType(Library(m_library));
}

bool EmojiFont::Open(const std::string& file, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        error = file + ": cannot open the emoji font";
        return false;
    }
    m_face = face;
    // The colour bitmaps come in fixed strikes; the first is the largest
    // the font carries (109 pixels per em in Noto Color Emoji).
    if (!FT_HAS_COLOR(face) || face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        error = file + ": no colour bitmaps";
        return false;
    }
    return true;
}

cairo_surface_t* EmojiFont::Glyph(uint32_t codepoint, std::string& error) const
{
    FT_Face face = Face(m_face);
    if (face == nullptr) {
        error = "no emoji font";
        return nullptr;
    }
    const FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // Index 0 is the font's missing-glyph entry; loading it would yield a placeholder instead of
    // an error.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_COLOR) != 0) {
        error = "the emoji font has no glyph " + Hex(codepoint);
        return nullptr;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // A negative pitch means rows stored bottom-up, which the offsets below, counted down from the
    // first row, do not handle.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || bitmap.width == 0 || bitmap.rows == 0 || bitmap.pitch <= 0) {
        error = "glyph " + Hex(codepoint) + " is not a colour bitmap";
        return nullptr;
    }
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    auto alphaAt = [&](int x, int y) { return bitmap.buffer[size_t(y) * size_t(bitmap.pitch) + size_t(x) * 4 + 3]; };
    // Trim the transparent margins so every face is centred on its drawn
    // pixels, not on the em box.
    int left = width, top = height, right = -1, bottom = -1;
    // The bounds start inverted, so the first drawn pixel sets all four, and right stays -1 when
    // there is none.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (alphaAt(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        error = "glyph " + Hex(codepoint) + " is empty";
        return nullptr;
    }
    // Both edges are inclusive, hence the + 1: drawn columns 10 to 12 give w = 3.
    const int w = right - left + 1, h = bottom - top + 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = "out of memory";
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are copied one at a time because the pitch and cairo's stride may differ. With left =
    // 10 each row is read from 40 bytes in.
    for (int y = 0; y < h; ++y)
        std::memcpy(data + size_t(y) * size_t(stride),
                    bitmap.buffer + size_t(top + y) * size_t(bitmap.pitch) + size_t(left) * 4, size_t(w) * 4);
    cairo_surface_mark_dirty(surface);
    return surface;
}
