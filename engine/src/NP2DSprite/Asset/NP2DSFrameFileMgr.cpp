/*
 * Supplies the run-time type record for the frame file manager.
 */
#include "NP2DSFrameFileMgr.h"

NP_IMPLEMENT_RTTI(NP2DSFrameFileMgr, NP2DSAssetFileMgr)
