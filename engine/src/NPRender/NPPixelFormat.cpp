/*
 * Maps pixel format codes to OpenGL format, type and unit size through one table indexed by the
 * code. The lookups check the range first and give 0 for codes beyond the table.
 */
#include "NPPixelFormat.h"

#include "NPGL.h"

namespace {

struct FormatRow
{
    unsigned int format;
    unsigned int type;
    uint32_t unitSize;
};

// Rows must stay in the order of the Code enum. The DXT rows are zero, so those codes have no
// OpenGL format and unit size 0, although IsCompressed is true for them. PVRTC rows have type 0
// because compressed uploads take no type.
const FormatRow kFormats[NPPixelFormat::kCodeCount] = {
    {0, 0, 0},
    {GL_LUMINANCE, GL_UNSIGNED_BYTE, 1},
    {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
    {GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
    {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
    {GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {GL_STENCIL_INDEX8, GL_UNSIGNED_BYTE, 1},
    {GL_DEPTH_COMPONENT16, GL_UNSIGNED_SHORT, 2},
    {0, 0, 0},
    {0, 0, 0},
    {0, 0, 0},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 4},
};

} // namespace

unsigned int NPPixelFormat::GetAPIInternalFormat(uint32_t code)
{
    return code < kCodeCount ? kFormats[code].format : 0;
}

unsigned int NPPixelFormat::GetAPIFormat(uint32_t code)
{
    return GetAPIInternalFormat(code);
}

unsigned int NPPixelFormat::GetAPIType(uint32_t code)
{
    return code < kCodeCount ? kFormats[code].type : 0;
}

uint32_t NPPixelFormat::GetUnitSize(uint32_t code)
{
    return code < kCodeCount ? kFormats[code].unitSize : 0;
}

bool NPPixelFormat::IsCompressed(uint32_t code)
{
    return code >= kDXT1 && code <= kPVRTC_RGBA4;
}
