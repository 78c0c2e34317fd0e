#include "NP2DSActorFileMgr.h"

#include "NP2DSActorFile.h"

NP_IMPLEMENT_RTTI(NP2DSActorFileMgr, NP2DSAssetFileMgr)

NP2DSActorFileMgr* NP2DSActorFileMgr::sInstance = nullptr;

void NP2DSActorFileMgr::Init()
{
    if (sInstance == nullptr)
        sInstance = new NP2DSActorFileMgr();
}

void NP2DSActorFileMgr::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NP2DSAssetFile* NP2DSActorFileMgr::NewFile(uint32_t id, const std::string& path)
{
    return new NP2DSActorFile(id, path);
}

NP2DSActorFile* NP2DSActorFileMgr::GetFile(uint32_t id)
{
    return NPObjectRef::DynamicCast<NP2DSActorFile>(GetLoadedFile(id));
}
