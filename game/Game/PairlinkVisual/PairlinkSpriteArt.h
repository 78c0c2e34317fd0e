#pragma once

#include "PairlinkArtRegistry.h"

namespace Lumora {

// The tile game's art as the sprite library holds it: actor and frame files
// by catalogue path, frame counts, and the tile-appearance copies of the
// normal tile's actor file. It keeps no state of its own: the game's wiring
// table installs one as the configuration's PairlinkArtRegistry.
class PairlinkSpriteArt final : public PairlinkArtRegistry
{
public:
    int GetActorFileID(const std::string& path, const std::string& file) override;
    int GetFrameFileID(const std::string& path, const std::string& file) override;
    int GetFrameCount(int frameFileId) override;
    int CloneActorFile(int actorFileId) override;
    bool SetCloneLayerFrame(int cloneId, int layer, int frameFileId, int frame) override;
};

} // namespace Lumora
