#pragma once

#include "NPTexturePalette.h"

// A registry that also hands out blank "common" textures, which take a slot
// without a file (glyph atlases, remote pictures).
class NPTexturePaletteEx : public NPTexturePalette
{
public:
    explicit NPTexturePaletteEx(uint32_t slots) : NPTexturePalette(slots) {}

    // The lowest free slot with a blank texture of that size and format;
    // -1 (and nothing created) when no slot is free.
    uint32_t GetCommonTextureID(uint32_t width, uint32_t height, uint32_t format);
    // Deletes the slot's texture and frees the slot.
    void DelCommonTexture(uint32_t slot);
};
