/*
 * Ties the unloading of image files to the texture cache, so that textures are dropped while the
 * files that list them still exist.
 */
#include "NP2DSImageFileMgr.h"

#include "NP2DSTextureCache.h"

NP_IMPLEMENT_RTTI(NP2DSImageFileMgr, NP2DSAssetFileMgr)

NP2DSImageFileMgr::~NP2DSImageFileMgr()
{
    if (NP2DSTextureCache::sInstance != nullptr)
        NP2DSTextureCache::sInstance->DelTextureAll();
    DelFileAll();
}

void NP2DSImageFileMgr::DelFile(uint32_t id, bool deleteTextures)
{
    if (deleteTextures) {
        // The slot list goes away with the file, so this has to precede the base class's DelFile.
        if (NP2DSImageFile* file = NPObjectRef::DynamicCast<NP2DSImageFile>(GetLoadedFileIfAny(id)))
            file->DelSCTex();
    }
    NP2DSAssetFileMgr::DelFile(id);
}
