/*
 * Answers art queries from the actor and frame file managers, turning their unsigned ids into ints
 * with -1 for failure. A tile appearance is made in two steps: CloneActorFile copies an actor
 * file, then SetCloneLayerFrame points a layer of that copy at another frame.
 */
#include "PairlinkSpriteArt.h"

#include "NP2DSActor.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSAssetFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"

namespace Lumora {

namespace {

int LoadedId(NP2DSAssetFileMgr* files, const std::string& path, const std::string& file)
{
    if (files == nullptr)
        return -1;
    const uint32_t id = files->GetFileID(path, file, true);
    if (id == NP2DSActorRef::kNone || files->GetLoadedFile(id) == nullptr)
        return -1;
    return static_cast<int>(id);
}

} // namespace

int PairlinkSpriteArt::GetActorFileID(const std::string& path, const std::string& file)
{
    return LoadedId(NP2DSActorFileMgr::sInstance, path, file);
}

int PairlinkSpriteArt::GetFrameFileID(const std::string& path, const std::string& file)
{
    return LoadedId(NP2DSFrameFileMgr::sInstance, path, file);
}

// A loaded file with an empty id list gives 0; -1 means that there is no manager, no valid id or
// no loaded file.
int PairlinkSpriteArt::GetFrameCount(int frameFileId)
{
    NP2DSFrameFileMgr* files = NP2DSFrameFileMgr::sInstance;
    NP2DSAssetFile* file = files && frameFileId >= 0 ? files->GetLoadedFile(uint32_t(frameFileId)) : nullptr;
    return file ? static_cast<int>(file->GetIDList().size()) : -1;
}

int PairlinkSpriteArt::CloneActorFile(int actorFileId)
{
    NP2DSActorFileMgr* files = NP2DSActorFileMgr::sInstance;
    // The upper bound matters because the id is used below as a direct index into the file list.
    if (files == nullptr || actorFileId < 0 || uint32_t(actorFileId) >= files->GetCount())
        return -1;
    const auto& info = files->GetFileInfos()[size_t(actorFileId)];
    const uint32_t id = files->Clone(info.Path, info.File);
    return id == NP2DSActorRef::kNone ? -1 : static_cast<int>(id);
}

// Changes the layer in each actor of the copy that has it and skips actors with fewer layers. True
// means at least one actor had the layer, even if that layer holds no frame references.
bool PairlinkSpriteArt::SetCloneLayerFrame(int cloneId, int layer, int frameFileId, int frame)
{
    NP2DSActorFileMgr* files = NP2DSActorFileMgr::sInstance;
    NP2DSAssetFile* clone = files && cloneId >= 0 ? files->GetLoadedFileIfAny(uint32_t(cloneId)) : nullptr;
    if (clone == nullptr || frameFileId < 0 || frame < 0 || layer < 0)
        return false;
    bool any = false;
    for (uint32_t id : clone->GetIDList()) {
        auto* actor = dynamic_cast<NP2DSActor*>(clone->GetAsset(id));
        if (actor == nullptr || uint32_t(layer) >= actor->GetLayers().size())
            continue;
        for (NP2DSFrameRef* ref : actor->GetLayers()[size_t(layer)]->GetFrameRefs())
            ref->SetFrame(uint32_t(frameFileId), uint32_t(frame));
        any = true;
    }
    return any;
}

} // namespace Lumora
