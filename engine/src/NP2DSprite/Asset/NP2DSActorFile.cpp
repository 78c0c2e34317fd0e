#include "NP2DSActorFile.h"

#include <algorithm>
#include <tinyxml.h>

#include "NP2DSActor.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPAssetFileTable.h"
#include "NPBinHelper.h"
#include "NPFile.h"

NP_IMPLEMENT_RTTI(NP2DSActorFile, NP2DSAssetFile)

NP2DSActorFile::NP2DSActorFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path)
{
}

NP2DSActor* NP2DSActorFile::GetActor(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSActor>(GetAsset(id));
}

std::vector<uint32_t> NP2DSActorFile::CollectSubfile() const
{
    std::vector<uint32_t> files;
    for (uint32_t id : m_idList)
    {
        const NP2DSActor* actor = GetActor(id);
        if (actor == nullptr)
            continue;
        for (const NP2DSLayer* layer : actor->GetLayers())
        {
            for (const NP2DSFrameRef* ref : layer->GetFrameRefs())
            {
                if (std::find(files.begin(), files.end(), ref->m_uFrameFile) == files.end())
                    files.push_back(ref->m_uFrameFile);
            }
        }
    }
    return files;
}

void NP2DSActorFile::Restore()
{
    if (m_frameFiles.empty())
        m_frameFiles = CollectSubfile();
    if (NP2DSFrameFileMgr::sInstance == nullptr)
        return;
    for (uint32_t file : m_frameFiles)
    {
        if (file != kNone)
            NP2DSFrameFileMgr::sInstance->ResFile(file);
    }
}

bool NP2DSActorFile::LoadXml(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    LoadSubfilesXml(document.FirstChildElement("FrameFile"), NPAssetFileTable::Frame, m_frameFiles);
    LoadAssetsXml(document.FirstChildElement("ActorList"), [this] { return new NP2DSActor(this); });
    Restore();
    return true;
}

bool NP2DSActorFile::LoadBin(const std::string& path)
{
    NPFile file;
    uint32_t count = 0;
    if (!OpenRead(file, path) || !LoadSubfilesBin(file, NPAssetFileTable::Frame, m_frameFiles) ||
        !NPBinHelper::ImportValue(file, count) ||
        !LoadAssetsBin(file, count, [this] { return new NP2DSActor(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSActorFile::SaveXml(const std::string& path)
{
    m_frameFiles = CollectSubfile();
    TiXmlDocument document;
    StartDocument(document);
    SaveSubfilesXml(document, "FrameFile", NPAssetFileTable::Frame, m_frameFiles);
    SaveAssetsXml(document, "ActorList", "Actor");
    return SaveDocument(document, path);
}

bool NP2DSActorFile::SaveBin(const std::string& path)
{
    m_frameFiles = CollectSubfile();
    NPFile file;
    if (!OpenWrite(file, path))
        return false;
    SaveSubfilesBin(file, NPAssetFileTable::Frame, m_frameFiles);
    SaveAssetsBin(file);
    return true;
}

void NP2DSActorFile::Clone(NP2DSAssetFile* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSActorFile>(source);
    if (other == nullptr)
        return;
    for (uint32_t id : other->GetIDList())
    {
        auto* actor = new NP2DSActor(id, std::string(), this);
        actor->Clone(other->GetAsset(id));
        if (!RegisterAsset(actor))
            NPObjectRef::DeleteThis(actor);
    }
}
