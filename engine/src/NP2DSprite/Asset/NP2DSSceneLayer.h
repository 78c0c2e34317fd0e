#pragma once

#include <cstdint>

#include "NP2DSTransRef.h"
#include "NPOwned.h"

// One layer of a scene: a cell grid and the frame, actor and logic
// references placed on it, which are its (owned) children. The layer only
// supplies their parent transform; it draws nothing itself.
class NP2DSSceneLayer : public NP2DSTransRef
{
    NP_DECLARE_RTTI

public:
    NP2DSSceneLayer(uint8_t type, uint16_t cellR, uint16_t cellC, uint16_t cellW, uint16_t cellH, NP2DSAssetFile* file);
    ~NP2DSSceneLayer() override = default;

    // The transform-reference copy, Type and the cell values, then a copy of
    // every child of a known class.
    void Clone(NPObjectRef* source) override;
    // Position ("X", "Y") and the children; see the scene file.
    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    void SaveBin(NPStream& stream) override;
    bool LoadBin(NPStream& stream) override;
    void SubRender(const NPMatrix4x4& matrix, const RParam& parent) override;

    uint8_t Type;
    uint16_t CellR;
    uint16_t CellC;
    uint16_t CellW; // pixels
    uint16_t CellH;

private:
    // A new empty child of the named class, or null for another name. The
    // node tree takes it by AddChild (which owns its children).
    NPOwned<NP2DSTransRef> NewChild(const std::string& className) const;
    // True for children of the three classes a scene stores.
    static bool NewChildKnown(const NP2DSTransRef* child);
    void LoadChildXml(NP2DSTransRef* child, TiXmlElement* node);
    void SaveChildXml(NP2DSTransRef* child, TiXmlElement* node);
    bool LoadChildBin(NP2DSTransRef* child, NPStream& stream);
    void SaveChildBin(NP2DSTransRef* child, NPStream& stream);
};
