/*
 * Defines the scene file manager's RTTI, with NP2DSAssetFileMgr as its base.
 */
#include "NP2DSSceneFileMgr.h"

NP_IMPLEMENT_RTTI(NP2DSSceneFileMgr, NP2DSAssetFileMgr)
