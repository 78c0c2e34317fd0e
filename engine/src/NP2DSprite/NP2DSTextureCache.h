#pragma once

#include "NPTexturePaletteEx.h"

// The sprite system's texture registry: 1,024 slots whose numbers are the
// texture ids of images and batcher packs (-1 for none).
class NP2DSTextureCache : public NPTexturePaletteEx
{
public:
    static constexpr uint32_t kSlotCount = 1024;

    static NP2DSTextureCache* sInstance;
    static void Init();
    static void ShutDown();

    NP2DSTextureCache() : NPTexturePaletteEx(kSlotCount) {}
};
