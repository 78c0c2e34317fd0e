#pragma once

// Start and stop of the 2D sprite library: the drawing utilities, the
// batcher, the asset file managers and the texture cache, and the resource
// catalogue "2DSResource.meta" that fills the managers' tables.
class NP2DSLib
{
public:
    static constexpr const char* kCatalogue = "2DSResource.meta";

    // Called by the frame driver after the renderer.
    static void Init();
    static void ShutDown();
    // The asset file managers, the texture cache and the catalogue's tables
    // alone, without the renderer: for tools and checks that only read and
    // write asset references.
    static void InitTables();
    static void ShutDownTables();
    // Loads the image files named by the engine's art-font list.
    static void InitArtFont();
};
