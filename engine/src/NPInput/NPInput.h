#pragma once

#include <cstdint>

// The engine's input library: today only the touch manager.
class NPInput
{
public:
    // Creates the touch manager (NPTouchManager::sInstance).
    static void Init();
    // Deletes it.
    static void ShutDown();

    // A platform touch position in points to game pixels: both coordinates
    // times the screen scale, truncated toward zero (100.7 at scale 2 is
    // 201), held within the 16-bit range the frame driver takes.
    static void ToGamePoint(float x, float y, float scale, int16_t& gameX, int16_t& gameY);
};
