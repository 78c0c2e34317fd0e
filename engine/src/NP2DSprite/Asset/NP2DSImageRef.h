#pragma once

#include <cstdint>

#include "NP2DSTransRef.h"
#include "NPVector2.h"

class NP2DSImage;

// One image placed inside a frame, by image file and image id. With
// Freedom it is drawn onto the quadrilateral PolyVtx0..3 (top-left,
// bottom-right, bottom-left, top-right corners of the image) instead of its
// rectangle.
class NP2DSImageRef : public NP2DSTransRef
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    explicit NP2DSImageRef(NP2DSAssetFile* file);
    ~NP2DSImageRef() override = default;

    // The image, loading its file on first use; null when it can't be had.
    NP2DSImage* GetImage() const;
    // Sets a vertex (index 0..3) when it differs; marks nothing.
    void SetPolyVtx(uint32_t index, const NPVector2& vertex);
    const NPVector2& GetPolyVtx(uint32_t index) const { return m_poly[index & 3]; }

    void Clone(NPObjectRef* source) override;
    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    void SaveBin(NPStream& stream) override;
    bool LoadBin(NPStream& stream) override;
    NPRect GetOrignBounding() override;
    bool WasPointInside(int32_t x, int32_t y) override;
    void SubRender(const NPMatrix4x4& matrix, const RParam& parent) override;

    uint32_t m_uImageFile = kNone;
    uint32_t m_uImageID = kNone;
    bool Freedom = false;

private:
    // One draw of the image (free quad or rectangle) with these settings.
    void Draw(NP2DSImage* image, const NPMatrix4x4& matrix, const NPColor& colour, uint32_t texEnv,
              const RParam& settings);

    NPVector2 m_poly[4];
};
