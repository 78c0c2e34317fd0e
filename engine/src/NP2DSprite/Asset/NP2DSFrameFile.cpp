#include "NP2DSFrameFile.h"

#include "NP2DSFrame.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSImageRef.h"
#include "NPAssetFileTable.h"

NP_IMPLEMENT_RTTI(NP2DSFrameFile, NP2DSAssetFile)

NP2DSFrameFile::NP2DSFrameFile(uint32_t id, const std::string& path) : NP2DSAssetFile(id, path) {}

NP2DSFrame* NP2DSFrameFile::GetFrame(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSFrame>(GetAsset(id));
}

namespace {
const NP2DSAssetFile::ListedForm kForm = {"ImageFile", "FrameList", "Frame", NPAssetFileTable::Image};
}

std::vector<uint32_t> NP2DSFrameFile::CollectSubfile() const
{
    std::vector<uint32_t> files;
    for (uint32_t id : m_idList) {
        if (const NP2DSFrame* frame = GetFrame(id)) {
            for (const NP2DSImageRef* ref : frame->GetImageRefs())
                AppendOnce(files, ref->m_uImageFile);
        }
    }
    return files;
}

void NP2DSFrameFile::Restore()
{
    RestoreListed(m_imageFiles, CollectSubfile(), NP2DSImageFileMgr::sInstance);
}

bool NP2DSFrameFile::LoadXml(const std::string& path)
{
    if (!LoadListedXml(path, kForm, m_imageFiles, [this] { return new NP2DSFrame(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSFrameFile::LoadBin(const std::string& path)
{
    if (!LoadListedBin(path, kForm, m_imageFiles, [this] { return new NP2DSFrame(this); }))
        return false;
    Restore();
    return true;
}

bool NP2DSFrameFile::SaveXml(const std::string& path)
{
    m_imageFiles = CollectSubfile();
    return SaveListedXml(path, kForm, m_imageFiles);
}

bool NP2DSFrameFile::SaveBin(const std::string& path)
{
    m_imageFiles = CollectSubfile();
    return SaveListedBin(path, kForm, m_imageFiles);
}

void NP2DSFrameFile::Clone(NP2DSAssetFile* source)
{
    if (auto* other = NPObjectRef::DynamicCast<NP2DSFrameFile>(source))
        CloneAssets(*other, [this](uint32_t id) { return new NP2DSFrame(id, std::string(), this); });
}
