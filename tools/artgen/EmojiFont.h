#pragma once

// The colour emoji font the tile faces are taken from (Debian's
// fonts-noto-color-emoji): its glyphs are colour bitmaps (CBDT), which
// FreeType hands out as premultiplied BGRA, the layout of a cairo ARGB32
// surface on a little-endian machine.

#include <cairo.h>

#include <cstdint>
#include <string>

class EmojiFont
{
public:
    EmojiFont() = default;
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    // Opens the font file; false with `error` set when it is missing or
    // holds no colour glyphs.
    bool Open(const std::string& file, std::string& error);

    // The glyph of `codepoint` as a new surface (the caller destroys it),
    // trimmed to its drawn pixels; null with `error` set when the font has
    // no colour glyph for it.
    cairo_surface_t* Glyph(uint32_t codepoint, std::string& error) const;

private:
    void* m_library = nullptr; // FT_Library
    void* m_face = nullptr;    // FT_Face
};
