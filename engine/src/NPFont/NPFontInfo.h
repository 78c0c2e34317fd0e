#pragma once

#include <cstdint>

#include "NPValueForms.h"

// Which font: a system font (face indexes NPConfig::mSysFontVec, size in
// points, outline thickness in pixels) or, with artfile non-zero, an art
// font (face indexes NPConfig::mArtFontVec, size is the glyph height in
// pixels; artfile 1 also scales the glyphs to the size).
struct NPFontInfo : public NPFontInfoForm
{
    static constexpr int32_t kDefaultSize = 12;

    NPFontInfo() { size = kDefaultSize; }
    NPFontInfo(uint32_t faceIn, int32_t sizeIn, int32_t outlineIn = 0, uint32_t artfileIn = 0)
    {
        face = faceIn;
        size = sizeIn;
        outline = outlineIn;
        artfile = artfileIn;
    }

    bool IsArt() const { return artfile != 0; }
    // A system font's key: face << 24 | size << 16 | outline << 8 (the
    // fields are not masked); an art font's key is its artfile value.
    uint32_t Key() const
    {
        if (IsArt())
            return artfile;
        return face << 24 | static_cast<uint32_t>(size) << 16 | static_cast<uint32_t>(outline) << 8;
    }

    static const NPFontInfo Default;
};
