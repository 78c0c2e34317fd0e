#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NPIDAllocator.h"
#include "NPObjectRef.h"
#include "NPOwned.h"
#include "NPTexture.h"

// The texture registry: numbered slots keyed by path + file name whose
// textures are created on demand and may be dropped and reloaded. A slot
// number is a texture id; -1 means none.
class NPTexturePalette : public NPObjectRef
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    struct TextureWrap
    {
        uint8_t managed = 1;
        uint8_t async = 0;
        NPOwned<NPTexture> texture;
        uint32_t idleCount = 0;
    };

    explicit NPTexturePalette(uint32_t slots);
    ~NPTexturePalette() override;

    // The slot of path + file, registered when new; with create the texture
    // is loaded too. -1 when no slot is free.
    uint32_t GetTextureID(const std::string& path, const std::string& file, bool create, bool async);
    NPTexture* GetTexture(uint32_t slot);
    NPTexture* ResTexture(uint32_t slot);
    // Drops the texture; the slot stays registered and loads again on demand.
    void DelTexture(uint32_t slot);
    void DelTextureAll();

    int GetAllVideoTexCnt() const;
    uint32_t GetAllVideoMemory() const;

    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_slots.size()); }
    // Null outside the table.
    TextureWrap* GetWrap(uint32_t slot);
    const std::string& GetPath(uint32_t slot) const;
    const std::string& GetFile(uint32_t slot) const;

protected:
    NPOwned<NPTexture> CreateTexture(uint32_t slot);
    void DeleteSlotTexture(uint32_t slot);

    NPOwned<NPIDAllocator> m_pAllocator;
    std::map<std::string, uint32_t> m_keys;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_files;
    std::vector<TextureWrap> m_slots;
};
