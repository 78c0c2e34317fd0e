#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSAssetFile.h"
#include "NPOwnedVector.h"

class NP2DSSceneLayer;

// A composed 2D scene: its layers in file order, each owning the frame,
// actor and logic references placed on its grid.
class NP2DSSceneFile : public NP2DSAssetFile
{
    NP_DECLARE_RTTI

public:
    NP2DSSceneFile(uint32_t id, const std::string& path);
    ~NP2DSSceneFile() override;

    bool LoadXml(const std::string& path) override;
    bool SaveXml(const std::string& path) override;
    bool LoadBin(const std::string& path) override;
    bool SaveBin(const std::string& path) override;
    void Restore() override {}

    const NPOwnedVector<NP2DSSceneLayer>& GetLayers() const { return m_layers; }

private:
    NPOwnedVector<NP2DSSceneLayer> m_layers;
};
