#pragma once

namespace Lumora {

// Stand-in of the 2D sprite library's art fonts until they land: the first
// preloading step's call, counted.
struct ArtFonts
{
    static void InitArtFont() { ++inits; }
    static inline int inits = 0;
};

} // namespace Lumora
