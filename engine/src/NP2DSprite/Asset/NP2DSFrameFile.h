#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSAssetFile.h"

class NP2DSFrame;

// A numbered set of frames and the image files they use (each once; kNone
// for a file the catalogue does not hold).
class NP2DSFrameFile : public NP2DSAssetFile
{
    NP_DECLARE_RTTI

public:
    NP2DSFrameFile(uint32_t id, const std::string& path);
    ~NP2DSFrameFile() override = default;

    bool LoadXml(const std::string& path) override;
    bool SaveXml(const std::string& path) override;
    bool LoadBin(const std::string& path) override;
    bool SaveBin(const std::string& path) override;
    // Fills an empty image-file list from the frames, then makes every
    // listed image file present.
    void Restore() override;
    // A copy of every frame under its id; the image-file list stays empty
    // for the next Restore to collect.
    void Clone(NP2DSAssetFile* source) override;

    NP2DSFrame* GetFrame(uint32_t id) const;
    // Every distinct image-file id of the frames' image references, in
    // first-seen order (kNone included).
    std::vector<uint32_t> CollectSubfile() const;
    const std::vector<uint32_t>& GetImageFiles() const { return m_imageFiles; }

private:
    std::vector<uint32_t> m_imageFiles;
};
