#pragma once

#include <cstdint>

#include "NPFontTexture.h"

// An art font: an image file of the sprite library whose image with id n is
// the glyph of character n. The file is loaded when the art font is made
// and unloaded (textures too) when it goes.
class NPFontTextureArt : public NPFontTexture
{
public:
    explicit NPFontTextureArt(const NPFontInfo& font);
    ~NPFontTextureArt() override;

    const CharInfo* AddCharInfo(uint32_t character) override;

    uint32_t GetImageFile() const { return m_uImageFile; }

private:
    uint32_t m_uImageFile = kNoTexture;
};
