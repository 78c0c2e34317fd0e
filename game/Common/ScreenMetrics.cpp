/*
 * Keeps the screen metrics as globals that start at their design values. InitScreen works out the
 * axis scales, then g_SCALE, and only then the tile sizes, because Scaled reads g_SCALE.
 * ResetScreenMetrics restores the start values, so a following InitScreen scales from unscaled
 * tiles again.
 */
#include "ScreenMetrics.h"

#include <algorithm>

#include "DeviceQueries.h"

namespace Lumora {

bool g_LANDSCAPE = true;
float g_SCREEN_W = DESIGN_SCREEN_W;
float g_SCREEN_H = DESIGN_SCREEN_H;
float g_SCALE_X = 1.0f;
float g_SCALE_Y = 1.0f;
float g_SCALE = 1.0f;
float g_MODE_SCALE = 1.0f;
int g_ITEM_W = 76;
int g_ITEM_H = 96;
int g_ITEM_W_P = 76;
int g_ITEM_H_P = 96;
int g_ITEM_RANGE_W = 38;
int g_ITEM_RANGE_H = 48;

namespace {

int Scaled(int size)
{
    // The cast drops the fraction, so sizes round down.
    return static_cast<int>(static_cast<float>(size) * g_SCALE);
}

} // namespace

void InitScreen(int width, int height)
{
    g_SCREEN_W = static_cast<float>(width);
    g_SCREEN_H = static_cast<float>(height);
    g_SCALE_X = g_SCREEN_W / DESIGN_SCREEN_W;
    g_SCALE_Y = g_SCREEN_H / DESIGN_SCREEN_H;
    // The smaller scale fits both axes: 1920 x 1080 gives 2.0 and 1.6875, so a 76 x 96 tile
    // becomes 128 x 162.
    g_SCALE = std::min(g_SCALE_X, g_SCALE_Y);
    g_ITEM_W = Scaled(g_ITEM_W);
    g_ITEM_H = Scaled(g_ITEM_H);
    g_ITEM_W_P = Scaled(g_ITEM_W_P);
    g_ITEM_H_P = Scaled(g_ITEM_H_P);
    g_ITEM_RANGE_W = Scaled(g_ITEM_RANGE_W);
    g_ITEM_RANGE_H = Scaled(g_ITEM_RANGE_H);
    // A large screen's system text is drawn from large glyph atlases.
    if (width >= 1800 || height >= 1200)
        DeviceQueries::Get().UseLargeScreenFonts();
}

void ResetScreenMetrics()
{
    g_LANDSCAPE = true;
    g_SCREEN_W = DESIGN_SCREEN_W;
    g_SCREEN_H = DESIGN_SCREEN_H;
    g_SCALE_X = g_SCALE_Y = g_SCALE = g_MODE_SCALE = 1.0f;
    g_ITEM_W = g_ITEM_W_P = 76;
    g_ITEM_H = g_ITEM_H_P = 96;
    g_ITEM_RANGE_W = 38;
    g_ITEM_RANGE_H = 48;
}

} // namespace Lumora
