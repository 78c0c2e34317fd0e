#pragma once

#include <cstdint>
#include <string>

#include "NP2DSAssetFileMgr.h"

class NP2DSActorFile;

// The table of NP2DSActorFile files (one process-wide instance).
class NP2DSActorFileMgr : public NP2DSAssetFileMgr
{
    NP_DECLARE_RTTI

public:
    static NP2DSActorFileMgr* sInstance;
    // Create the instance when there is none / delete it.
    static void Init();
    static void ShutDown();

    NP2DSAssetFile* NewFile(uint32_t id, const std::string& path) override;
    // The loaded file of the entry (loaded now when needed); null when it
    // cannot be loaded or the id is outside the table.
    NP2DSActorFile* GetFile(uint32_t id);
};
