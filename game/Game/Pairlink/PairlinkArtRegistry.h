#pragma once

#include <string>

#include "InstalledPort.h"

namespace Lumora {

class QuietPairlinkArtRegistry;

// What the gameplay configuration needs of the sprite system: actor and
// frame files registered by path and file name, frame counts and the tile
// appearances' copies of an actor file. A port of the game: the sprite
// system's answer (PairlinkSpriteArt) is installed in the game's wiring
// table.
class PairlinkArtRegistry : public InstalledPort<PairlinkArtRegistry, QuietPairlinkArtRegistry>
{
public:
    virtual ~PairlinkArtRegistry() = default;
    // The id of an actor file, loading it; -1 when it does not exist.
    virtual int GetActorFileID(const std::string& path, const std::string& file) = 0;
    // The id of a frame file, loading it; -1 when it does not exist.
    virtual int GetFrameFileID(const std::string& path, const std::string& file) = 0;
    // The number of frames of a loaded frame file; -1 when there is no such file.
    virtual int GetFrameCount(int frameFileId) = 0;
    // A private copy of a loaded actor file (for a tile appearance); -1 when
    // the file cannot be copied.
    virtual int CloneActorFile(int actorFileId) = 0;
    // Points every key frame of the named layer number (1-based, as
    // NormalBlockLayer gives it) of every actor of the copy at one frame of
    // a frame file. False when the copy or its actors cannot be had.
    virtual bool SetCloneLayerFrame(int cloneId, int layer, int frameFileId, int frame) = 0;
};

// Without the sprite system no file exists and nothing is copied.
class QuietPairlinkArtRegistry final : public PairlinkArtRegistry
{
public:
    int GetActorFileID(const std::string&, const std::string&) override { return -1; }
    int GetFrameFileID(const std::string&, const std::string&) override { return -1; }
    int GetFrameCount(int) override { return -1; }
    int CloneActorFile(int) override { return -1; }
    bool SetCloneLayerFrame(int, int, int, int) override { return false; }
};

} // namespace Lumora
