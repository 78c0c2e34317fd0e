#pragma once

#include <cstdint>
#include <cstddef>
#include <map>

#include "NPFontInfo.h"
#include "NPObjectRef.h"
#include "NPRect.h"

// The glyphs of one font, made on first use and filed by character code.
class NPFontTexture : public NPObjectRef
{
public:
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

    struct CharInfo
    {
        uint32_t texture = kNoTexture; // texture cache slot holding the glyph
        int32_t bearingX = 0;          // right of the pen
        int32_t bearingY = 0;          // above the baseline
        int32_t advance = 0;
        uint32_t character = 0;
        NPRect glyphRect;   // in the texture
        NPRect outlineRect; // the outlined glyph; the glyph rect without outline
    };

    explicit NPFontTexture(const NPFontInfo& font) : m_font(font) {}
    ~NPFontTexture() override = default;

    // The filed glyph, or the one made now.
    const CharInfo* GetCharInfo(uint32_t character);
    // Makes the glyph, files it and returns it (null when it cannot be made).
    virtual const CharInfo* AddCharInfo(uint32_t character) = 0;

    const NPFontInfo& GetFont() const { return m_font; }
    size_t GetGlyphCount() const { return m_glyphs.size(); }

protected:
    const CharInfo* File(const CharInfo& info);

    NPFontInfo m_font;
    std::map<uint32_t, CharInfo> m_glyphs;
};
