/*
 * Supplies what a listed asset file of actors needs: the names and table kind in kForm, handed to
 * the base class, the making of empty actors that belong to this file, and the frame file manager
 * for its subfiles.
 */
#include "NP2DSActorFile.h"

#include "NP2DSActor.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPAssetFileTable.h"

NP_IMPLEMENT_RTTI(NP2DSActorFile, NP2DSListedFile)

namespace {
const NP2DSListedFile::ListedForm kForm = {"FrameFile", "ActorList", "Actor", NPAssetFileTable::Frame};
}

NP2DSActorFile::NP2DSActorFile(uint32_t id, const std::string& path) : NP2DSListedFile(id, path, kForm) {}

NP2DSActor* NP2DSActorFile::GetActor(uint32_t id) const
{
    return NPObjectRef::DynamicCast<NP2DSActor>(GetAsset(id));
}

// Walks the actors in id-list order, then their layers and frame references, handing each frame
// file id to AppendOnce; an id without an actor adds nothing.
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

NPOwned<NP2DSAsset> NP2DSActorFile::NewAsset()
{
    return NPMakeOwned<NP2DSActor>(this);
}

NPOwned<NP2DSAsset> NP2DSActorFile::NewAsset(uint32_t id)
{
    return NPMakeOwned<NP2DSActor>(id, std::string(), this);
}

NP2DSAssetFileMgr* NP2DSActorFile::SubfileManager() const
{
    return NP2DSFrameFileMgr::sInstance;
}
