#pragma once

#include <cstdint>

#include "NP2DSFileMgrOf.h"
#include "NP2DSImageFile.h"

// The table of NP2DSImageFile files (one process-wide instance).
class NP2DSImageFileMgr : public NP2DSFileMgrOf<NP2DSImageFileMgr, NP2DSImageFile>
{
    NP_DECLARE_RTTI

public:
    // Unloads the file, first dropping its textures when deleteTextures.
    void DelFile(uint32_t id, bool deleteTextures);
    using NP2DSAssetFileMgr::DelFile;

    // Empties the texture cache, then unloads every file.
    ~NP2DSImageFileMgr() override;
};
