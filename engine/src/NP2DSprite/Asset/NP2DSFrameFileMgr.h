#pragma once

#include "NP2DSFileMgrOf.h"
#include "NP2DSFrameFile.h"

// The table of NP2DSFrameFile files (one process-wide instance).
class NP2DSFrameFileMgr : public NP2DSFileMgrOf<NP2DSFrameFileMgr, NP2DSFrameFile>
{
    NP_DECLARE_RTTI
};
