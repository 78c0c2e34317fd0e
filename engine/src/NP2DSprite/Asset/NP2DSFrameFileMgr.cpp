#include "NP2DSFrameFileMgr.h"

#include "NP2DSFrameFile.h"

NP_IMPLEMENT_RTTI(NP2DSFrameFileMgr, NP2DSAssetFileMgr)

NP2DSFrameFileMgr* NP2DSFrameFileMgr::sInstance = nullptr;

void NP2DSFrameFileMgr::Init()
{
    if (sInstance == nullptr)
        sInstance = new NP2DSFrameFileMgr();
}

void NP2DSFrameFileMgr::ShutDown()
{
    NPObjectRef::DeleteThis(sInstance);
    sInstance = nullptr;
}

NP2DSAssetFile* NP2DSFrameFileMgr::NewFile(uint32_t id, const std::string& path)
{
    return new NP2DSFrameFile(id, path);
}

NP2DSFrameFile* NP2DSFrameFileMgr::GetFile(uint32_t id)
{
    return NPObjectRef::DynamicCast<NP2DSFrameFile>(GetLoadedFile(id));
}
