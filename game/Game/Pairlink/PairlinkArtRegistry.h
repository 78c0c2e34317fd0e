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
};

} // namespace Lumora
