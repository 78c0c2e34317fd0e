#include "NP2DSSceneFileMgr.h"

#include "NP2DSSceneFile.h"

NP_IMPLEMENT_RTTI(NP2DSSceneFileMgr, NP2DSAssetFileMgr)

NP2DSSceneFileMgr* NP2DSSceneFileMgr::sInstance = nullptr;

void NP2DSSceneFileMgr::Init()
{
    if (sInstance == nullptr)
        sInstance = new NP2DSSceneFileMgr();
}

void NP2DSSceneFileMgr::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NP2DSAssetFile* NP2DSSceneFileMgr::NewFile(uint32_t id, const std::string& path)
{
    return new NP2DSSceneFile(id, path);
}

NP2DSSceneFile* NP2DSSceneFileMgr::GetFile(uint32_t id)
{
    return NPObjectRef::DynamicCast<NP2DSSceneFile>(GetLoadedFile(id));
}
