#pragma once

// The screen metrics of the game layer, set once from the device's screen
// size against the design size 960 x 640. Sizes are in pixels.
namespace Lumora {

extern bool g_LANDSCAPE;
extern float g_SCREEN_W;
extern float g_SCREEN_H;
extern float g_SCALE_X;
extern float g_SCALE_Y;
extern float g_SCALE;
extern float g_MODE_SCALE;
extern int g_ITEM_W;   // scaled tile width, landscape
extern int g_ITEM_H;   // scaled tile height, landscape
extern int g_ITEM_W_P; // scaled tile width, portrait
extern int g_ITEM_H_P; // scaled tile height, portrait
extern int g_ITEM_RANGE_W;
extern int g_ITEM_RANGE_H;

constexpr float DESIGN_SCREEN_W = 960.0f;
constexpr float DESIGN_SCREEN_H = 640.0f;

// Called once by the frame driver's initialisation with the screen size.
// Tile sizes are multiplied from their current values, so a second call
// scales them again. A large screen (width at least 1800 or height at least
// 1200) asks for large font atlases (DeviceQueries).
void InitScreen(int width, int height);

// Puts every metric back to its design value (tests build several games).
void ResetScreenMetrics();

} // namespace Lumora
