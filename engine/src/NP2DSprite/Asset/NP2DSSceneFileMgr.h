#pragma once

#include "NP2DSFileMgrOf.h"
#include "NP2DSSceneFile.h"

// The table of NP2DSSceneFile files (one process-wide instance).
class NP2DSSceneFileMgr : public NP2DSFileMgrOf<NP2DSSceneFileMgr, NP2DSSceneFile>
{
    NP_DECLARE_RTTI
};
