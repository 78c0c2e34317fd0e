#pragma once

#include <string>

namespace Lumora {

// What the gameplay configuration needs of the sprite system: actor and
// frame files registered by path and file name, and frame counts. The
// sprite system provides the implementation.
class PairlinkArtRegistry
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
    // the file cannot be copied. A registry without drawing has none.
    virtual int CloneActorFile(int actorFileId)
    {
        (void)actorFileId;
        return -1;
    }
    // Points every key frame of the named layer number (1-based, as
    // NormalBlockLayer gives it) of every actor of the copy at one frame of
    // a frame file. False when the copy or its actors cannot be had.
    virtual bool SetCloneLayerFrame(int cloneId, int layer, int frameFileId, int frame)
    {
        (void)cloneId;
        (void)layer;
        (void)frameFileId;
        (void)frame;
        return false;
    }
};

} // namespace Lumora
