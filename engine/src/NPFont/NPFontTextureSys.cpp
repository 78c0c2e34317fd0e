/*
 * Rasterises the characters of one system font and packs them into one alpha texture. AddCharInfo
 * gets the bitmap from the creator, lets AddCharInfoCheck empty a nearly full atlas, uploads the
 * coverage and, for outlined fonts, the stroke, then files the result. The cursor and row height
 * are the packing state that the check, the upload and the reset share, so the check has to come
 * before the uploads it makes room for.
 */
#include "NPFontTextureSys.h"

#include <algorithm>

#include "Debug.h"
#include "NP2DSTextureCache.h"
#include "NPCommonTexture.h"
#include "NPFontCreatorFT.h"
#include "NPPixelFormat.h"

uint32_t NPFontTextureSys::FONT_TEXTURE_DEF_W = 1024;
uint32_t NPFontTextureSys::FONT_TEXTURE_DEF_H = 512;
void (*NPFontTextureSys::sRedrawAll)() = nullptr;

void NPFontTextureSys::SetDefaultFontTextureSize(uint32_t width, uint32_t height)
{
    FONT_TEXTURE_DEF_W = width;
    FONT_TEXTURE_DEF_H = height;
}

NPFontTextureSys::NPFontTextureSys(const NPFontInfo& font, NPFontCreatorFT* creator)
    : NPFontTexture(font), m_pCreator(creator), m_uWidth(FONT_TEXTURE_DEF_W), m_uHeight(FONT_TEXTURE_DEF_H)
{
    if (NP2DSTextureCache::sInstance != nullptr)
        m_uAtlas = NP2DSTextureCache::sInstance->GetCommonTextureID(m_uWidth, m_uHeight, NPPixelFormat::kA8);
}

NPFontTextureSys::~NPFontTextureSys()
{
    if (m_uAtlas != kNoTexture && NP2DSTextureCache::sInstance != nullptr)
        NP2DSTextureCache::sInstance->DelCommonTexture(m_uAtlas);
}

void NPFontTextureSys::AddCharInfoCheck(int32_t w, int32_t h)
{
    const int32_t width = static_cast<int32_t>(m_uWidth);
    const int32_t height = static_cast<int32_t>(m_uHeight);
    // Twice the size leaves room for the stroke that AddCharInfo uploads as a second rectangle. In
    // a 1024 x 512 atlas with the cursor at (990, 440) and row height 30, a 20 x 24 glyph resets:
    // 40 >= 34 and 48 >= 42.
    if (2 * w >= width - m_iCursorX && 2 * h >= height - m_iCursorY - m_iRowHeight) {
        Reset();
        return;
    }
    // A glyph that would land below the atlas even on a fresh row cannot be
    // drawn from it; start again rather than lose it.
    const int32_t top = m_iCursorX + w > width ? m_iCursorY + m_iRowHeight : m_iCursorY;
    if (top + h > height)
        Reset();
}

NPRect NPFontTextureSys::Upload(int32_t w, int32_t h, const uint8_t* bytes)
{
    // Starts a new row below the tallest glyph of the current one when the width runs out.
    if (m_iCursorX + w > static_cast<int32_t>(m_uWidth)) {
        m_iCursorX = 0;
        m_iCursorY += m_iRowHeight;
        m_iRowHeight = 0;
    }
    const NPRect rect(m_iCursorX, m_iCursorY, m_iCursorX + w, m_iCursorY + h);
    if (w > 0 && h > 0 && NP2DSTextureCache::sInstance != nullptr) {
        auto* texture = NPObjectRef::DynamicCast<NPCommonTexture>(NP2DSTextureCache::sInstance->GetTexture(m_uAtlas));
        if (texture != nullptr) {
            Debug::TraceTimeBegin(30, false);
            texture->Upload(rect, bytes);
            Debug::TraceTimeEnd("NPCommonTexture upload");
        }
    }
    // The place is used up even when nothing was copied, so the returned rectangle is never handed
    // out twice between resets.
    m_iCursorX += w;
    m_iRowHeight = std::max(m_iRowHeight, h);
    return rect;
}

void NPFontTextureSys::Reset()
{
    // This destroys the filed CharInfo objects, so pointers obtained from GetCharInfo before a
    // reset must not be used after it.
    m_glyphs.clear();
    m_iCursorX = 0;
    m_iCursorY = 0;
    m_iRowHeight = 0;
    if (sRedrawAll != nullptr)
        sRedrawAll();
}

const NPFontTexture::CharInfo* NPFontTextureSys::AddCharInfo(uint32_t character)
{
    Debug::TraceTimeBegin(30, false);
    const NPFontCreatorFT::FTInfo* glyph = m_pCreator->CreateChar(m_font, character);
    Debug::TraceTimeEnd("NPFontImpl CreateChar");

    Debug::TraceTimeBegin(30, false);
    // Has to run before the first upload: a reset between the two uploads would let later glyphs
    // overwrite the first rectangle.
    AddCharInfoCheck(glyph->width, glyph->height);
    Debug::TraceTimeEnd("NPFontTextureSys AddCharInfoCheck");

    CharInfo info;
    Debug::TraceTimeBegin(30, false);
    info.glyphRect = Upload(glyph->width, glyph->height, glyph->coverage.data());
    info.outlineRect = m_font.outline != 0 ? Upload(glyph->width, glyph->height, glyph->stroke.data()) : info.glyphRect;
    Debug::TraceTimeEnd("NPFontTextureSys upload");
    info.texture = m_uAtlas;
    info.bearingX = glyph->bearingX;
    info.bearingY = glyph->bearingY;
    info.advance = glyph->advance;
    info.character = character;
    return File(info);
}
