/*
 * Finds a glyph by character code, and on a miss has the subclass's AddCharInfo make it and file
 * it in m_glyphs.
 */
#include "NPFontTexture.h"

const NPFontTexture::CharInfo* NPFontTexture::GetCharInfo(uint32_t character)
{
    auto it = m_glyphs.find(character);
    if (it != m_glyphs.end())
        return &it->second;
    return AddCharInfo(character);
}

const NPFontTexture::CharInfo* NPFontTexture::File(const CharInfo& info)
{
    CharInfo& filed = m_glyphs[info.character];
    filed = info;
    return &filed;
}
