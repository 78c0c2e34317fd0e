/*
 * Sets up the runtime type information of the actor file manager.
 */
#include "NP2DSActorFileMgr.h"

NP_IMPLEMENT_RTTI(NP2DSActorFileMgr, NP2DSAssetFileMgr)
