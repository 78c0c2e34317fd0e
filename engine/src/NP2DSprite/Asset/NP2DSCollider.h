#pragma once

#include <cstdint>

#include "NP2DSAsset.h"

// A named rectangle of a frame with a kind. Type 0 is a rectangular hit
// area, the only kind the sprite system tests; other kinds are the game's.
// It has no type record of its own (it is seen as an NP2DSAsset) and no id.
class NP2DSCollider : public NP2DSAsset
{
public:
    static constexpr uint8_t kHitArea = 0;

    explicit NP2DSCollider(NP2DSAssetFile* file);
    ~NP2DSCollider() override = default;

    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    bool LoadBin(NPStream& stream) override;
    void SaveBin(NPStream& stream) override;
    // Type and edges, not the name.
    void Clone(NP2DSAsset* source) override;

    uint8_t Type = kHitArea;
    int32_t LT = 0;
    int32_t TP = 0;
    int32_t RT = 0;
    int32_t BM = 0;
};
