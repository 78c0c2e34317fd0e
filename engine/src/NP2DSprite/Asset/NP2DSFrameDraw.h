#pragma once

#include <cstdint>

#include "NPColor.h"
#include "NPMatrix4x4.h"
#include "NPRect.h"

class NP2DSFrame;

// Drawing a whole frame through the sprite drawing utilities: plainly (its
// image references, or for a per-language frame only the current
// language's) or, for a nine-slice frame, stretched over a rectangle.
class NP2DSFrameDraw
{
public:
    static void DrawFrame(const NP2DSFrame* frame, const NPMatrix4x4& matrix, const NPColor& colour, uint32_t program,
                          uint32_t filter, uint32_t srcABM, uint32_t dstABM);
    // Only AcceptScale frames are drawn; slices without an image (or
    // missing from a frame of fewer than nine) are skipped.
    static void DrawFrameStrench(const NP2DSFrame* frame, const NPRect& target, const NPMatrix4x4& matrix,
                                 const NPColor& colour, uint32_t program, uint32_t filter, uint32_t srcABM,
                                 uint32_t dstABM);
};
