#pragma once

#include <cstdint>
#include <vector>

#include "NP2DSAsset.h"

class NP2DSLayer;

// An animated sprite: layers of key frames. Its length in ticks is the
// override when set, else the largest Time among the layers' last frame
// references.
class NP2DSActor : public NP2DSAsset
{
    NP_DECLARE_RTTI

public:
    NP2DSActor(uint32_t id, const std::string& name, NP2DSAssetFile* file);
    explicit NP2DSActor(NP2DSAssetFile* file);
    // Deletes the layers.
    ~NP2DSActor() override;

    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    bool LoadBin(NPStream& stream) override;
    void SaveBin(NPStream& stream) override;
    // Name, Loop, LoopStart and the length override, then a copy of every
    // layer.
    void Clone(NP2DSAsset* source) override;

    uint16_t GetTimeTotal() const;
    const NPOwnedVector<NP2DSLayer>& GetLayers() const { return m_layers; }
    // The layer is complete when added: its keys are read for HoldsStill.
    void AddLayer(NPOwned<NP2DSLayer> layer);

    // Whether playing the actor changes nothing once every layer's key is
    // picked: no Lead layer, and each layer holds no key or one key at time
    // 0 with no event, sound or particle effect. Such an actor (a still
    // picture played in a loop, as most of the board's are) shows the same
    // key at every tick and collects nothing. Worked out whenever the
    // layers are loaded, cloned or added to; keys are not changed once
    // their layer is in an actor (the instances' frame picks rely on that
    // too).
    bool HoldsStill() const { return m_bStill; }
    // A number that no other actor's layers had, nor these before their last
    // load, clone or added layer: what an instance picked its keys from.
    uint32_t GetLayersVersion() const { return m_uLayersVersion; }

    bool Loop = false;
    uint16_t LoopStart = 0;
    uint16_t m_uTimeTotal = 0; // length override in ticks; 0 = computed; never stored

private:
    void DeleteLayers();
    void WorkOutStill();

    NPOwnedVector<NP2DSLayer> m_layers;
    bool m_bStill = true; // no layers: nothing to change
    uint32_t m_uLayersVersion = 0;
};
