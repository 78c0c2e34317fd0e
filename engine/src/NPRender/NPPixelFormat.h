#pragma once

#include <cstdint>

// Pixel format codes of decoded images and textures. The same OpenGL value
// serves as internal format and format. Unit sizes are bytes per pixel for
// uncompressed codes and bits per pixel for the PVRTC codes.
class NPPixelFormat
{
public:
    enum Code : uint32_t
    {
        kNone = 0,
        kL8 = 1,
        kLA88 = 2,
        kRGB565 = 3,
        kRGBA4444 = 4,
        kRGBA5551 = 5,
        kRGB888 = 6,
        kRGBA8888 = 7,
        kA8 = 8,
        kStencil8 = 9,
        kDepth16 = 10,
        kDXT1 = 11,
        kDXT3 = 12,
        kDXT5 = 13,
        kPVRTC_RGB2 = 14,
        kPVRTC_RGBA2 = 15,
        kPVRTC_RGB4 = 16,
        kPVRTC_RGBA4 = 17,
        kCodeCount = 18,
    };

    static unsigned int GetAPIInternalFormat(uint32_t code);
    static unsigned int GetAPIFormat(uint32_t code);
    static unsigned int GetAPIType(uint32_t code);
    static uint32_t GetUnitSize(uint32_t code); // 0 outside the table
    static bool IsCompressed(uint32_t code);    // codes 11..17
};
