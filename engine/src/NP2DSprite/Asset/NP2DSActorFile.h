#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSAssetFile.h"

class NP2DSActor;

// A numbered set of actors and the frame files their frame references use
// (kNone entries are skipped).
class NP2DSActorFile : public NP2DSAssetFile
{
    NP_DECLARE_RTTI

public:
    NP2DSActorFile(uint32_t id, const std::string& path);
    ~NP2DSActorFile() override = default;

    bool LoadXml(const std::string& path) override;
    bool SaveXml(const std::string& path) override;
    bool LoadBin(const std::string& path) override;
    bool SaveBin(const std::string& path) override;
    // Fills an empty frame-file list from the actors, then makes every
    // listed frame file present.
    void Restore() override;
    // A copy of every actor under its id.
    void Clone(NP2DSAssetFile* source) override;

    NP2DSActor* GetActor(uint32_t id) const;
    // Every distinct frame-file id used by the actors' frame references, in
    // first-seen order.
    std::vector<uint32_t> CollectSubfile() const;
    const std::vector<uint32_t>& GetFrameFiles() const { return m_frameFiles; }

private:
    std::vector<uint32_t> m_frameFiles;
};
