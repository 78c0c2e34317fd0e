#pragma once

#include "NPRect.h"
#include "NPTexture.h"

// A blank texture filled piecewise at run time (glyph atlases, remote
// pictures).
class NPCommonTexture : public NPTexture
{
    NP_DECLARE_RTTI

public:
    NPCommonTexture(uint32_t width, uint32_t height, uint32_t format) : NPTexture(width, height, format) {}

    // Replaces the pixels of the rectangle (left, top, right - left wide,
    // bottom - top high) with tightly packed rows of the texture's format.
    // Compressed formats and rectangles outside the storage are skipped.
    void Upload(const NPRect& rect, const void* pixels);
};
