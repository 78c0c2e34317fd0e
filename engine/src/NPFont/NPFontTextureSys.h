#pragma once

#include <cstdint>

#include "NPFontTexture.h"

class NPFontCreatorFT;

// A system font's glyph atlas: one alpha texture of the sprite texture
// cache, packed row by row. When a glyph does not fit (with a margin of
// twice its size) the atlas forgets every glyph and starts again at the top,
// and the GUI is asked to redraw, since its glyphs are gone.
class NPFontTextureSys : public NPFontTexture
{
public:
    static uint32_t FONT_TEXTURE_DEF_W; // 1024 at start
    static uint32_t FONT_TEXTURE_DEF_H; // 512 at start
    // For atlases made afterwards.
    static void SetDefaultFontTextureSize(uint32_t width, uint32_t height);
    // Called after an atlas reset; the GUI desktop sets it to redraw its
    // controls.
    static void (*sRedrawAll)();

    NPFontTextureSys(const NPFontInfo& font, NPFontCreatorFT* creator);
    // Gives the atlas slot back to the texture cache.
    ~NPFontTextureSys() override;

    const CharInfo* AddCharInfo(uint32_t character) override;

    // Resets the atlas first when a w x h glyph may not fit.
    void AddCharInfoCheck(int32_t w, int32_t h);
    // Copies w x h coverage bytes into the next free place; its rectangle.
    NPRect Upload(int32_t w, int32_t h, const uint8_t* bytes);
    // Forgets every glyph and packs from the top again.
    void Reset();

    uint32_t GetAtlas() const { return m_uAtlas; }
    uint32_t GetWidth() const { return m_uWidth; }
    uint32_t GetHeight() const { return m_uHeight; }
    int32_t m_iCursorX = 0;
    int32_t m_iCursorY = 0;
    int32_t m_iRowHeight = 0;

private:
    NPFontCreatorFT* m_pCreator; // not owned
    uint32_t m_uAtlas = kNoTexture;
    uint32_t m_uWidth;
    uint32_t m_uHeight;
};
