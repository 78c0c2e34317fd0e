#pragma once

#include <cstdint>
#include <string>

#include "NP2DSAssetFileMgr.h"

class NP2DSImageFile;

// The table of NP2DSImageFile files (one process-wide instance).
class NP2DSImageFileMgr : public NP2DSAssetFileMgr
{
    NP_DECLARE_RTTI

public:
    static NP2DSImageFileMgr* sInstance;
    // Create the instance when there is none / delete it.
    static void Init();
    static void ShutDown();

    NP2DSAssetFile* NewFile(uint32_t id, const std::string& path) override;
    // The loaded file of the entry (loaded now when needed); null when it
    // cannot be loaded or the id is outside the table.
    NP2DSImageFile* GetFile(uint32_t id);

    // Unloads the file, first dropping its textures when deleteTextures.
    void DelFile(uint32_t id, bool deleteTextures);
    using NP2DSAssetFileMgr::DelFile;

    // Empties the texture cache, then unloads every file.
    ~NP2DSImageFileMgr() override;
};
