/*
 * Keeps a sprite's wanted state in plain members and mirrors it to an actor instance when there is
 * one, so alpha, place, scale and angle can be set before or without art. Create hangs the
 * instance under the parent, and Play selects an action on it and then reapplies the stored state.
 * m_bDrawn records whether the last Play found its art; IsPlaying and GetArtWidth depend on it.
 */
#include "PairlinkSprite.h"

#include "NP2DSActor.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSActorRef.h"
#include "NP2DSAssetFile.h"
#include "NPRect.h"
#include "Debug.h"

namespace Lumora {

int PairlinkSprite::ActorFileId(const std::string& path, const std::string& file, const char* assertion)
{
    NP2DSActorFileMgr* files = NP2DSActorFileMgr::sInstance;
    uint32_t id = NP2DSActorRef::kNone;
    if (files != nullptr) {
        // An id alone is not enough: a file that has an id but is not loaded is turned into kNone
        // as well, so both cases fail the assertion and return -1.
        id = files->GetFileID(path, file, true);
        if (id != NP2DSActorRef::kNone && files->GetLoadedFile(id) == nullptr)
            id = NP2DSActorRef::kNone;
    }
    Debug::Assert(id != NP2DSActorRef::kNone, assertion);
    return id == NP2DSActorRef::kNone ? -1 : static_cast<int>(id);
}

void PairlinkSprite::Create(NPNode* parent, int actorFile, const std::string& name)
{
    m_iActorFile = actorFile;
    auto actor = NPMakeOwned<NP2DSActorRef>(nullptr);
    actor->SetName(name);
    actor->SetEnabled(false);
    m_pActor = actor.get();
    if (parent)
        parent->AddChild(actor.release());
    else
        m_pActor = nullptr; // nothing would own it
    m_bShown = false;
}

bool PairlinkSprite::Play(const std::string& action, bool loop)
{
    // The request is stored and m_bDrawn cleared before the checks, so after a failed Play
    // GetAction still gives the name asked for while IsPlaying is false.
    m_strAction = action;
    m_bLoop = loop;
    m_bDrawn = false;
    if (m_pActor == nullptr || m_iActorFile < 0 || NP2DSActorFileMgr::sInstance == nullptr)
        return false;
    const auto fileId = static_cast<uint32_t>(m_iActorFile);
    NP2DSAssetFile* file = NP2DSActorFileMgr::sInstance->GetLoadedFile(fileId);
    if (file == nullptr)
        return false;
    const uint32_t assetId = file->GetAssetID(action);
    if (assetId == NP2DSActorRef::kNone)
        return false;
    m_pActor->SetActor(fileId, assetId);
    NP2DSActor* asset = m_pActor->GetActor();
    if (asset == nullptr)
        return false;
    asset->Loop = loop;
    m_pActor->Reset();
    m_pActor->m_bPlaying = true;
    // SetActor resets the colour and placement: put ours back.
    SetAlpha(m_fAlpha);
    SetPosition(m_fX, m_fY);
    SetScale(m_fScaleX, m_fScaleY);
    SetAngle(m_fAngle);
    m_bDrawn = true;
    return true;
}

// Alpha, place, scale and angle keep their values through a reset; the action name and the loop
// flag do not.
void PairlinkSprite::Reset()
{
    m_strAction.clear();
    m_bLoop = false;
    if (m_pActor) {
        m_pActor->m_bPlaying = false;
        m_pActor->Reset();
    }
    Show(false);
}

void PairlinkSprite::Show(bool shown)
{
    m_bShown = shown;
    if (m_pActor)
        m_pActor->SetEnabled(shown);
}

void PairlinkSprite::SetAlpha(float alpha)
{
    // The value is stored even without an actor, because Play reads it back after SetActor.
    m_fAlpha = alpha;
    if (m_pActor) {
        m_pActor->BColor.a = alpha;
        m_pActor->SetLocalChanged();
    }
}

void PairlinkSprite::SetPosition(float x, float y)
{
    m_fX = x;
    m_fY = y;
    if (m_pActor) {
        m_pActor->LocalTrans.x = x;
        m_pActor->LocalTrans.y = y;
        m_pActor->SetLocalChanged();
    }
}

void PairlinkSprite::SetScale(float x, float y)
{
    m_fScaleX = x;
    m_fScaleY = y;
    if (m_pActor) {
        m_pActor->LocalScale.x = x;
        m_pActor->LocalScale.y = y;
        m_pActor->SetLocalChanged();
    }
}

void PairlinkSprite::SetAngle(float degrees)
{
    m_fAngle = degrees;
    if (m_pActor) {
        m_pActor->LocalAngle = degrees;
        m_pActor->SetLocalChanged();
    }
}

bool PairlinkSprite::IsPlaying() const
{
    return m_bDrawn && m_pActor && m_pActor->m_bPlaying && !m_pActor->WasPlayOver();
}

float PairlinkSprite::GetArtWidth() const
{
    if (!m_bDrawn || m_pActor == nullptr)
        return 0.0f;
    const NPRect box = m_pActor->GetOrignBounding();
    return static_cast<float>(box.right - box.left);
}

} // namespace Lumora
