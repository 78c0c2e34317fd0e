/*
 * Starts and stops the touch manager and converts platform touch positions to 16-bit game pixels.
 */
#include "NPInput.h"

#include <cmath>
#include <limits>

#include "NPTouchManager.h"

void NPInput::Init()
{
    NPTouchManager::Init();
}

void NPInput::ShutDown()
{
    NPTouchManager::ShutDown();
}

namespace {
int16_t ToPixel(float points, float scale)
{
    const float pixels = points * scale;
    // NaN would fail both range tests below, and converting it to an integer is undefined, so it
    // is settled first.
    if (std::isnan(pixels))
        return 0;
    if (pixels >= std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    if (pixels <= std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(pixels); // truncates toward zero
}
} // namespace

void NPInput::ToGamePoint(float x, float y, float scale, int16_t& gameX, int16_t& gameY)
{
    gameX = ToPixel(x, scale);
    gameY = ToPixel(y, scale);
}
