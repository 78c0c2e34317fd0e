#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSListedFile.h"

class NP2DSActor;

// A numbered set of actors and the frame files their frame references use
// (kNone entries are skipped).
class NP2DSActorFile : public NP2DSListedFile
{
    NP_DECLARE_RTTI

public:
    NP2DSActorFile(uint32_t id, const std::string& path);

    NP2DSActor* GetActor(uint32_t id) const;
    std::vector<uint32_t> CollectSubfile() const override;
    const std::vector<uint32_t>& GetFrameFiles() const { return m_subfiles; }

protected:
    NPOwned<NP2DSAsset> NewAsset() override;
    NPOwned<NP2DSAsset> NewAsset(uint32_t id) override;
    NP2DSAssetFileMgr* SubfileManager() const override;
};
