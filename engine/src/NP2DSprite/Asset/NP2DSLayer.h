#pragma once

#include <vector>

#include "NP2DSAsset.h"

class NP2DSFrameRef;

// One layer of an actor: frame references in file order (ascending by
// Time). A Lead layer's animated transform moves the whole playing actor.
class NP2DSLayer : public NP2DSAsset
{
    NP_DECLARE_RTTI

public:
    explicit NP2DSLayer(NP2DSAssetFile* file);
    // Deletes the frame references.
    ~NP2DSLayer() override;

    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    bool LoadBin(NPStream& stream) override;
    void SaveBin(NPStream& stream) override;
    // Name and Lead, then a copy of every frame reference.
    void Clone(NP2DSAsset* source) override;

    const NPOwnedVector<NP2DSFrameRef>& GetFrameRefs() const { return m_frameRefs; }
    void AddFrameRef(NPOwned<NP2DSFrameRef> ref);

    bool Lead = false;

private:
    void DeleteFrameRefs();

    NPOwnedVector<NP2DSFrameRef> m_frameRefs;
};
