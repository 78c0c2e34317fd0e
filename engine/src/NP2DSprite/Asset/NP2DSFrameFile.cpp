#include "NP2DSFrameFile.h"

#include <algorithm>
#include <tinyxml.h>

#include "NP2DSFrame.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSImageRef.h"
#include "NPBinHelper.h"
#include "NPFile.h"
#include "NPAssetFileTable.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSFrameFile, NP2DSAssetFile)

NP2DSFrameFile::NP2DSFrameFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path)
{
}

NP2DSFrame* NP2DSFrameFile::GetFrame(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSFrame>(GetAsset(id));
}

std::vector<uint32_t> NP2DSFrameFile::CollectSubfile() const
{
    std::vector<uint32_t> files;
    for (uint32_t id : m_idList)
    {
        const NP2DSFrame* frame = GetFrame(id);
        if (frame == nullptr)
            continue;
        for (const NP2DSImageRef* ref : frame->GetImageRefs())
        {
            if (std::find(files.begin(), files.end(), ref->m_uImageFile) == files.end())
                files.push_back(ref->m_uImageFile);
        }
    }
    return files;
}

void NP2DSFrameFile::Restore()
{
    if (m_imageFiles.empty())
        m_imageFiles = CollectSubfile();
    if (NP2DSImageFileMgr::sInstance == nullptr)
        return;
    for (uint32_t file : m_imageFiles)
    {
        if (file != kNone)
            NP2DSImageFileMgr::sInstance->ResFile(file);
    }
}

bool NP2DSFrameFile::LoadXml(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadDocument(document, path))
        return false;
    LoadSubfilesXml(document.FirstChildElement("ImageFile"), NPAssetFileTable::Image, m_imageFiles);
    LoadAssetsXml(document.FirstChildElement("FrameList"), [this] { return new NP2DSFrame(this); });
    Restore();
    return true;
}

bool NP2DSFrameFile::LoadBin(const std::string& path)
{
    NPFile file;
    uint32_t count = 0;
    if (!OpenRead(file, path) || !LoadSubfilesBin(file, NPAssetFileTable::Image, m_imageFiles) ||
        !NPBinHelper::ImportValue(file, count) ||
        !LoadAssetsBin(file, count, [this] { return new NP2DSFrame(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSFrameFile::SaveXml(const std::string& path)
{
    m_imageFiles = CollectSubfile();
    TiXmlDocument document;
    StartDocument(document);
    SaveSubfilesXml(document, "ImageFile", NPAssetFileTable::Image, m_imageFiles);
    SaveAssetsXml(document, "FrameList", "Frame");
    return SaveDocument(document, path);
}

bool NP2DSFrameFile::SaveBin(const std::string& path)
{
    m_imageFiles = CollectSubfile();
    NPFile file;
    if (!OpenWrite(file, path))
        return false;
    SaveSubfilesBin(file, NPAssetFileTable::Image, m_imageFiles);
    SaveAssetsBin(file);
    return true;
}

void NP2DSFrameFile::Clone(NP2DSAssetFile* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSFrameFile>(source);
    if (other == nullptr)
        return;
    for (uint32_t id : other->GetIDList())
    {
        auto* frame = new NP2DSFrame(id, std::string(), this);
        frame->Clone(other->GetAsset(id));
        if (!RegisterAsset(frame))
            NPObjectRef::DeleteThis(frame);
    }
}
