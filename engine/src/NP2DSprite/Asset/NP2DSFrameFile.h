#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSListedFile.h"

class NP2DSFrame;

// A numbered set of frames and the image files they use (each once; kNone
// for a file the catalogue does not hold).
class NP2DSFrameFile : public NP2DSListedFile
{
    NP_DECLARE_RTTI

public:
    NP2DSFrameFile(uint32_t id, const std::string& path);

    NP2DSFrame* GetFrame(uint32_t id) const;
    std::vector<uint32_t> CollectSubfile() const override;
    const std::vector<uint32_t>& GetImageFiles() const { return m_subfiles; }

protected:
    NPOwned<NP2DSAsset> NewAsset() override;
    NPOwned<NP2DSAsset> NewAsset(uint32_t id) override;
    NP2DSAssetFileMgr* SubfileManager() const override;
};
