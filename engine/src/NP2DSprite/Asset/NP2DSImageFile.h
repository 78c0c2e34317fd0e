#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSAssetFile.h"

class NP2DSImage;

// A list of textures of the sprite texture cache and the images cut from
// its main texture (the entry at SCTexIndex).
class NP2DSImageFile : public NP2DSAssetFile
{
    NP_DECLARE_RTTI

public:
    NP2DSImageFile(uint32_t id, const std::string& path);
    ~NP2DSImageFile() override = default;

    bool LoadXml(const std::string& path) override;
    bool SaveXml(const std::string& path) override;
    bool LoadBin(const std::string& path) override;
    bool SaveBin(const std::string& path) override;
    // Loads the main texture again when SCTexAuto is set.
    void Restore() override;
    // Settings and texture list, then a copy of every image under its id.
    void Clone(NP2DSAssetFile* source) override;

    // Null when the entry is empty, not an image or the id is out of range.
    NP2DSImage* GetImage(uint32_t id) const;
    // Drops the texture of every listed slot; the slots stay registered.
    void DelSCTex();
    // The slot images are cut from, or kNone.
    uint32_t GetMainTexture() const;
    const std::vector<uint32_t>& GetTextures() const { return m_textures; }

    bool SCTexAuto = true;
    bool SCTexAsyn = false;
    bool SCTexManaged = true;
    uint32_t SCTexIndex = kNone;

private:
    // The cache slot of path + file (registered, not loaded); kNone for an
    // empty file name.
    uint32_t RegisterTexture(const std::string& path, const std::string& file, bool async);

    std::vector<uint32_t> m_textures;
};
