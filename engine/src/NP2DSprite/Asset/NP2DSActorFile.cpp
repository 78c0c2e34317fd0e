#include "NP2DSActorFile.h"

#include "NP2DSActor.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPAssetFileTable.h"

NP_IMPLEMENT_RTTI(NP2DSActorFile, NP2DSAssetFile)

NP2DSActorFile::NP2DSActorFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path) {}

NP2DSActor* NP2DSActorFile::GetActor(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSActor>(GetAsset(id));
}

namespace {
const NP2DSAssetFile::ListedForm kForm = {"FrameFile", "ActorList", "Actor", NPAssetFileTable::Frame};
}

std::vector<uint32_t> NP2DSActorFile::CollectSubfile() const
{
    std::vector<uint32_t> files;
    for (uint32_t id : m_idList) {
        const NP2DSActor* actor = GetActor(id);
        if (actor == nullptr)
            continue;
        for (const NP2DSLayer* layer : actor->GetLayers()) {
            for (const NP2DSFrameRef* ref : layer->GetFrameRefs())
                AppendOnce(files, ref->m_uFrameFile);
        }
    }
    return files;
}

void NP2DSActorFile::Restore()
{
    RestoreListed(m_frameFiles, CollectSubfile(), NP2DSFrameFileMgr::sInstance);
}

bool NP2DSActorFile::LoadXml(const std::string& path)
{
    if (!LoadListedXml(path, kForm, m_frameFiles, [this] { return new NP2DSActor(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSActorFile::LoadBin(const std::string& path)
{
    if (!LoadListedBin(path, kForm, m_frameFiles, [this] { return new NP2DSActor(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSActorFile::SaveXml(const std::string& path)
{
    m_frameFiles = CollectSubfile();
    return SaveListedXml(path, kForm, m_frameFiles);
}

bool NP2DSActorFile::SaveBin(const std::string& path)
{
    m_frameFiles = CollectSubfile();
    return SaveListedBin(path, kForm, m_frameFiles);
}

void NP2DSActorFile::Clone(NP2DSAssetFile* source)
{
    if (auto* other = NPObjectRef::DynamicCast<NP2DSActorFile>(source))
        CloneAssets(*other, [this](uint32_t id) { return new NP2DSActor(id, std::string(), this); });
}
