/*
 * Specialises the listed asset file for frames: it hands the base the frame form, creates
 * NP2DSFrame objects for it and names the image manager as the one holding the subfiles.
 */
#include "NP2DSFrameFile.h"

#include "NP2DSFrame.h"
#include "NP2DSImageFileMgr.h"
#include "NP2DSImageRef.h"
#include "NPAssetFileTable.h"

NP_IMPLEMENT_RTTI(NP2DSFrameFile, NP2DSListedFile)

namespace {
const NP2DSListedFile::ListedForm kFrameFileForm = {"ImageFile", "FrameList", "Frame", NPAssetFileTable::Image};
}

NP2DSFrameFile::NP2DSFrameFile(uint32_t id, const std::string& path) : NP2DSListedFile(id, path, kFrameFileForm) {}

NP2DSFrame* NP2DSFrameFile::GetFrame(uint32_t id) const
{
    // An asset that is not a frame gives null through the checked cast.
    return NPObjectRef::DynamicCast<NP2DSFrame>(GetAsset(id));
}

// Walks the frames in id list order, so files come out in order of first use, and AppendOnce keeps
// repeats out.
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

NPOwned<NP2DSAsset> NP2DSFrameFile::NewAsset()
{
    return NPMakeOwned<NP2DSFrame>(this);
}

NPOwned<NP2DSAsset> NP2DSFrameFile::NewAsset(uint32_t id)
{
    return NPMakeOwned<NP2DSFrame>(id, std::string(), this);
}

NP2DSAssetFileMgr* NP2DSFrameFile::SubfileManager() const
{
    return NP2DSImageFileMgr::sInstance;
}
