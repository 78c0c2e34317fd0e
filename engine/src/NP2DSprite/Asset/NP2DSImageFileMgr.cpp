#include "NP2DSImageFileMgr.h"

#include "NP2DSImageFile.h"
#include "NP2DSTextureCache.h"

NP_IMPLEMENT_RTTI(NP2DSImageFileMgr, NP2DSAssetFileMgr)

NP2DSImageFileMgr* NP2DSImageFileMgr::sInstance = nullptr;

void NP2DSImageFileMgr::Init()
{
    if (sInstance == nullptr)
        sInstance = new NP2DSImageFileMgr();
}

void NP2DSImageFileMgr::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NP2DSAssetFile* NP2DSImageFileMgr::NewFile(uint32_t id, const std::string& path)
{
    return new NP2DSImageFile(id, path);
}

NP2DSImageFile* NP2DSImageFileMgr::GetFile(uint32_t id)
{
    return NPObjectRef::DynamicCast<NP2DSImageFile>(GetLoadedFile(id));
}

NP2DSImageFileMgr::~NP2DSImageFileMgr()
{
    if (NP2DSTextureCache::sInstance != nullptr)
        NP2DSTextureCache::sInstance->DelTextureAll();
    DelFileAll();
}

void NP2DSImageFileMgr::DelFile(uint32_t id, bool deleteTextures)
{
    if (deleteTextures) {
        if (NP2DSImageFile* file = NPObjectRef::DynamicCast<NP2DSImageFile>(GetLoadedFileIfAny(id)))
            file->DelSCTex();
    }
    NP2DSAssetFileMgr::DelFile(id);
}
