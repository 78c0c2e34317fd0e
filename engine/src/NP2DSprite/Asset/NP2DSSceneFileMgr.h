#pragma once

#include <cstdint>
#include <string>

#include "NP2DSAssetFileMgr.h"

class NP2DSSceneFile;

// The table of NP2DSSceneFile files (one process-wide instance).
class NP2DSSceneFileMgr : public NP2DSAssetFileMgr
{
    NP_DECLARE_RTTI

public:
    static NP2DSSceneFileMgr* sInstance;
    // Create the instance when there is none / delete it.
    static void Init();
    static void ShutDown();

    NP2DSAssetFile* NewFile(uint32_t id, const std::string& path) override;
    // The loaded file of the entry (loaded now when needed); null when it
    // cannot be loaded or the id is outside the table.
    NP2DSSceneFile* GetFile(uint32_t id);
};
