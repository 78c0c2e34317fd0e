#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "NPFontInfo.h"
#include "NPObjectRef.h"

// Turns characters of system fonts into 8-bit coverage bitmaps through
// FreeType: one face per font file (shared by all sizes), one glyph record
// per font key reused for every character. Outlined fonts also get a
// stroke bitmap of the same box. Font files are read through the engine's
// file layer, so a font in the update folder replaces the packaged one. A
// font file that does not open gives a font without glyphs: zero metrics
// and empty bitmaps; so does a single glyph the font cannot give.
class NPFontCreatorFT : public NPObjectRef
{
public:
    // The glyph record of one font key; the bitmaps hold the last glyph
    // made (width x height bytes, rows top first, no padding) and grow to
    // whatever size a glyph needs.
    struct FTInfo
    {
        int32_t lineHeight = 0;
        int32_t ascender = 0;
        std::vector<uint8_t> coverage;
        std::vector<uint8_t> stroke;
        int32_t width = 0;
        int32_t height = 0;
        int32_t bearingX = 0;
        int32_t bearingY = 0;
        int32_t advance = 0;
    };

    // One run of a rendered outline row: FreeType's y grows upwards.
    struct Span
    {
        int32_t x;
        int32_t y;
        int32_t length;
        uint8_t coverage;
    };

    static constexpr uint32_t kMissingGlyph = 0x25A1; // white square
    static constexpr uint32_t kDpi = 96;
    // Widest and tallest glyph bitmap, in pixels: four times the largest font
    // atlas side. A larger box comes from damaged font data.
    static constexpr int32_t kMaxGlyphSide = 4096;

    NPFontCreatorFT();
    ~NPFontCreatorFT() override;

    // Makes sure the record and the face exist and sets the face's size for
    // this font; every other operation calls it first.
    FTInfo* CreateFont(const NPFontInfo& font);
    // Art fonts: their size; system fonts: the record's line height.
    int32_t GetLineHeight(const NPFontInfo& font);
    // Art fonts: 0; system fonts: the record's ascender.
    int32_t GetLineAscender(const NPFontInfo& font);
    // The character's bitmap and metrics in the font's record.
    FTInfo* CreateChar(const NPFontInfo& font, uint32_t character);
    FTInfo* CreateCharRG(const NPFontInfo& font, uint32_t character);
    FTInfo* CreateCharOL(const NPFontInfo& font, uint32_t character);
    // Frees every record and closes every face; the library stays.
    void DeleteFont();

    // The character height asked of FreeType, in 26.6 units: size x 64, less
    // twice the outline for outlined fonts.
    static int32_t CharHeight26(const NPFontInfo& font);
    // Expands a 1-bit bitmap (rows of `pitch` bytes, most significant bit
    // first) into bytes of 0 or 255.
    static void ExpandMono(const uint8_t* source, int32_t width, int32_t rows, int32_t pitch, uint8_t* destination);
    // The outline renderer's span callback: appends the spans to the
    // std::vector<Span> behind `user`.
    static void Raster(int y, int count, const FT_Span* spans, void* user);

    // The open face of a face index, or null when its file does not open.
    FT_Face GetFace(uint32_t faceIndex) const;

private:
    FT_Face OpenFace(uint32_t faceIndex);
    void RenderSpans(FT_Outline* outline, std::vector<Span>& spans);

    FT_Library m_library = nullptr;
    std::map<uint32_t, FTInfo> m_records;
    std::map<uint32_t, FT_Face> m_faces; // null entries: files that did not open
};
