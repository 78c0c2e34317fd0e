/*
 * Hands out slots for blank textures that have no key or file name, so they cannot be found by
 * name or reloaded once dropped.
 */
#include "NPTexturePaletteEx.h"

#include "NPCommonTexture.h"

uint32_t NPTexturePaletteEx::GetCommonTextureID(uint32_t width, uint32_t height, uint32_t format)
{
    const uint32_t slot = m_pAllocator->AllocID();
    if (slot == kNone)
        return kNone;
    TextureWrap& wrap = m_slots[slot];
    if (!wrap.texture) {
        wrap.texture = NPMakeOwned<NPCommonTexture>(width, height, format);
        wrap.texture->SetID(slot);
        wrap.managed = 0;
        wrap.idleCount = 0;
    }
    return slot;
}

void NPTexturePaletteEx::DelCommonTexture(uint32_t slot)
{
    if (slot >= m_slots.size())
        return;
    // Emptied before the slot is freed, because GetCommonTextureID creates a texture only in an
    // empty slot.
    DeleteSlotTexture(slot);
    m_pAllocator->FreeID(slot);
}
