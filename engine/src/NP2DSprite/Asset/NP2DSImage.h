#pragma once

#include <cstdint>
#include <string>

#include "NP2DSAsset.h"
#include "NP2DSRenderUtil.h"
#include "NPRect.h"

// A rectangle of pixels in a texture of the sprite texture cache: the
// smallest piece of sprite art. Its size when drawn at scale 1 is SrcW x
// SrcH.
class NP2DSImage : public NP2DSAsset
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNoTexture = 0xFFFFFFFFu;

    NP2DSImage(uint32_t id, const std::string& name, NP2DSAssetFile* file);
    // For the loaders: id and name come from the file.
    NP2DSImage(uint32_t textureSlot, NP2DSAssetFile* file);
    // A texture rectangle that belongs to no file (glyphs, remote pictures).
    NP2DSImage(uint32_t id, const std::string& name, uint32_t textureSlot, int16_t srcX, int16_t srcY, int16_t srcW,
               int16_t srcH, bool alphaBlend, NP2DSAssetFile* file);
    ~NP2DSImage() override = default;

    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    bool LoadBin(NPStream& stream) override;
    void SaveBin(NPStream& stream) override;
    // Name, source rectangle, Rect and Alphablend; not the id or the slot.
    void Clone(NP2DSAsset* source) override;

    // What the drawing utilities need of the image.
    NP2DSRenderUtil::ImageArea GetArea() const;

    bool Alphablend = true;
    uint32_t m_uTexture = kNoTexture; // texture cache slot
    int16_t SrcX = 0;
    int16_t SrcY = 0;
    int16_t SrcW = 0;
    int16_t SrcH = 0;
    NPRect Rect; // kept with the XML form only
};
