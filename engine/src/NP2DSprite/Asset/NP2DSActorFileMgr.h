#pragma once

#include "NP2DSFileMgrOf.h"
#include "NP2DSActorFile.h"

// The table of NP2DSActorFile files (one process-wide instance).
class NP2DSActorFileMgr : public NP2DSFileMgrOf<NP2DSActorFileMgr, NP2DSActorFile>
{
    NP_DECLARE_RTTI
};
