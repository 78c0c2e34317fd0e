/*
 * Plays one actor on a millisecond clock. Update turns elapsed time into a tick, PickFrame makes
 * one drawable frame reference per layer from the actor's key frames, and Collect gathers what
 * those keys trigger; SubRender then draws the frame references and the particles. The actor is
 * looked up by its two ids and not held, so the per-layer vectors are fitted to its layer list
 * before they are used. Synch must follow a change of ids, since it discards the record of what
 * the frame references were made from.
 */
#include "NP2DSActorRef.h"

#include <algorithm>
#include <tinyxml.h>

#include "NP2DSActor.h"
#include "NP2DSActorFile.h"
#include "NP2DSActorFileMgr.h"
#include "NP2DSFrameRef.h"
#include "NP2DSLayer.h"
#include "NPAudioManager.h"
#include "NPConfig.h"
#include "NPMathWrap.h"
#include "NPParticleSFX.h"

NP_IMPLEMENT_RTTI(NP2DSActorRef, NP2DSTransRef)

NP2DSActorRef::NP2DSActorRef(NP2DSAssetFile* file) : NP2DSTransRef(file), m_uTickLength(NPConfig::mActionTime) {}

NP2DSActorRef::NP2DSActorRef(uint32_t actorFile, uint32_t actorId, NP2DSAssetFile* file)
    : NP2DSTransRef(file), m_uActorFile(actorFile), m_uActorID(actorId), m_uTickLength(NPConfig::mActionTime)
{
    // The ids are set by now, so the per-layer vectors get the length of this actor's layer list.
    Synch();
}

NP2DSActorRef::~NP2DSActorRef()
{
    DeleteParticles();
}

void NP2DSActorRef::DeleteParticles()
{
    m_particles.clear();
}

void NP2DSActorRef::FinishParticles()
{
    for (NPParticleSFX* particle : m_particles)
        particle->Finish(true);
}

// The clock is left alone: the new actor's keys are picked at the tick reached so far, so a caller
// that wants it from the start also calls Reset.
void NP2DSActorRef::SetActor(uint32_t actorFile, uint32_t actorId)
{
    if (actorFile == m_uActorFile && actorId == m_uActorID)
        return;
    m_uActorFile = actorFile;
    m_uActorID = actorId;
    // Comes after the ids are stored, because Synch looks the actor up through them.
    Synch();
    DeleteParticles();
    LocalScale = NPVector3(1.0f, 1.0f, 1.0f);
    LocalAngle = 0.0f;
    LocalTrans = NPVector3(0.0f, 0.0f, 0.0f);
    BColor = NPColor::White;
    SetLocalChanged();
    for (uint32_t i = 0; i < m_temps.size(); ++i)
        CalTempFrameRef(i);
}

NP2DSActor* NP2DSActorRef::GetActor() const
{
    if (m_uActorFile == kNone || m_uActorID == kNone || NP2DSActorFileMgr::sInstance == nullptr)
        return nullptr;
    NP2DSActorFile* file = NP2DSActorFileMgr::sInstance->GetFile(m_uActorFile);
    return file != nullptr ? file->GetActor(m_uActorID) : nullptr;
}

void NP2DSActorRef::Reset()
{
    m_uTick = 0;
    m_uPrevElapsed = 0;
    m_uElapsed = 0;
    FinishParticles();
}

// The list order decides, not the nearest time: with key times 0, 10, 5, 20 and tick 12, cur is
// the key at 5 and next the key at 20.
NP2DSActorRef::Keys NP2DSActorRef::KeysAt(const NP2DSActor* actor, uint32_t layer, uint16_t tick)
{
    Keys keys;
    if (actor == nullptr || layer >= actor->GetLayers().size())
        return keys;
    // One pass for both: the list need not be in time order, so the current
    // key is the last one reached in list order, the next the first ahead.
    for (NP2DSFrameRef* ref : actor->GetLayers()[layer]->GetFrameRefs()) {
        if (ref->Time <= tick)
            keys.cur = ref;
        else if (keys.next == nullptr)
            keys.next = ref;
    }
    return keys;
}

NP2DSFrameRef* NP2DSActorRef::GetCurrFrameRef(uint32_t layer) const
{
    return KeysAt(GetActor(), layer, m_uTick).cur;
}

NP2DSFrameRef* NP2DSActorRef::GetNextFrameRef(uint32_t layer) const
{
    return KeysAt(GetActor(), layer, m_uTick).next;
}

NP2DSFrameRef* NP2DSActorRef::GetTempFrameRef(uint32_t layer) const
{
    return layer < m_temps.size() ? m_temps[layer] : nullptr;
}

void NP2DSActorRef::CalShowLayerVec()
{
    FitLayers(GetActor());
}

// Without an actor n is 0 and all per-layer state is dropped; layers that appear later start
// shown, with an outline skip of 0 and an empty frame reference.
void NP2DSActorRef::FitLayers(const NP2DSActor* actor)
{
    const size_t n = actor != nullptr ? actor->GetLayers().size() : 0;
    // Layers that stay keep their shown flags and outline-skip values.
    m_shown.resize(n, true);
    m_olSkip.resize(n, 0);
    m_tempSources.resize(n);
    while (m_temps.size() < n)
        m_temps.push_back(NPMakeOwned<NP2DSFrameRef>(nullptr));
    while (m_temps.size() > n)
        m_temps.pop_back();
}

// A default TempSource has made false and so equals nothing, which makes the next PickFrame build
// each layer anew even if the keys are the same. Clearing m_uStillPicked lets Update reach that
// pick for a still actor too.
void NP2DSActorRef::Synch()
{
    CalShowLayerVec();
    std::fill(m_tempSources.begin(), m_tempSources.end(), TempSource());
    m_uStillPicked = 0;
}

void NP2DSActorRef::CalTempFrameRef(uint32_t layer)
{
    const NP2DSActor* actor = GetActor();
    FitLayers(actor);
    PickFrame(actor, layer);
}

// Rebuilds the layer's frame reference only when its source differs from the recorded one. A layer
// without a current key gets the frame kNone, one without a blend a plain copy of the current key.
void NP2DSActorRef::PickFrame(const NP2DSActor* actor, uint32_t layer)
{
    if (layer >= m_temps.size())
        return;
    const Keys keys = KeysAt(actor, layer, m_uTick);
    NP2DSFrameRef* cur = keys.cur;
    NP2DSFrameRef* next = keys.next;
    const bool blends = cur != nullptr && next != nullptr && cur->Smooth;
    // The tick counts only while blending. A key that is merely held records 0 at each tick, so it
    // compares equal and its frame reference is left untouched.
    const TempSource source{actor, actor != nullptr ? actor->GetLayersVersion() : 0u, cur, next,
                            blends ? m_uTick : uint16_t(0), true};
    if (m_tempSources[layer] == source)
        return;
    m_tempSources[layer] = source;
    NP2DSFrameRef* temp = m_temps[layer];
    if (cur == nullptr) {
        temp->SetFrame(kNone, kNone);
        return;
    }
    // The copy comes first, because the blend below overwrites only part of it.
    temp->Clone(cur);
    if (next == nullptr || !cur->Smooth)
        return;
    // KeysAt gives cur->Time <= tick < next->Time, so the divisor is above zero and t stays from 0
    // to below 1. Keys at 10 and 20 with tick 15 give t = 0.5.
    const float t = static_cast<float>(m_uTick - cur->Time) / static_cast<float>(next->Time - cur->Time);
    temp->SetMorph(cur, next, t);
    temp->LocalScale = NPMathWrap::Lerp(cur->LocalScale, next->LocalScale, t);
    temp->LocalAngle = NPMathWrap::Lerp(cur->LocalAngle, next->LocalAngle, t);
    temp->LocalTrans = NPMathWrap::Lerp(cur->LocalTrans, next->LocalTrans, t);
    temp->SetLocalChanged();
    temp->WorldScale = NPMathWrap::Lerp(cur->WorldScale, next->WorldScale, t);
    temp->WorldAngle = NPMathWrap::Lerp(cur->WorldAngle, next->WorldAngle, t);
    temp->WorldTrans = NPMathWrap::Lerp(cur->WorldTrans, next->WorldTrans, t);
    temp->SetWorldChanged();
    temp->BColor = NPMathWrap::Lerp(cur->BColor, next->BColor, t);
}

// Order matters here: the clock moves first, the layers are picked at the new tick, then the
// window between the old and new elapsed time is collected, and last the end of the actor is
// handled.
void NP2DSActorRef::Update(float seconds)
{
    NP2DSTransRef::Update(seconds);
    const NP2DSActor* actor = GetActor();
    if (actor == nullptr)
        return;
    // Cleared before the playing check, so a stopped instance does not report its last events and
    // sounds again.
    m_events.clear();
    m_sounds.clear();
    if (!m_bPlaying)
        return;
    m_fLastDt = seconds;
    m_uPrevElapsed = m_uElapsed;
    m_uElapsed += static_cast<uint32_t>(seconds * 1000.0f);
    // With 30 ms per tick, 100 ms elapsed is tick 3. A tick length of 0 holds the clock at tick 0
    // instead of dividing by zero.
    m_uTick = m_uTickLength != 0 ? static_cast<uint16_t>(m_uElapsed / m_uTickLength) : 0;
    // A still actor whose keys are picked already would pick the same keys
    // and collect nothing: only its clock moves (below).
    if (!actor->HoldsStill() || m_uStillPicked != actor->GetLayersVersion()) {
        // The actor is looked up once for the whole update: every layer's
        // pick and the collection below read the same one.
        FitLayers(actor);
        const auto& layers = actor->GetLayers();
        for (uint32_t i = 0; i < layers.size() && i < m_temps.size(); ++i) {
            PickFrame(actor, i);
            // A Lead layer's world placement and colour become the local ones of the whole
            // instance. If several layers are Lead, the last in the list wins.
            if (!layers[i]->Lead)
                continue;
            const NP2DSFrameRef* temp = m_temps[i];
            LocalFlips = temp->WorldFlips;
            LocalAngle = temp->WorldAngle;
            LocalScale = temp->WorldScale;
            LocalTrans = temp->WorldTrans;
            BColor = temp->BColor;
            SetLocalChanged();
        }
        Collect(*actor);
        PlaySound();
        // Every layer is picked now (FitLayers made one for each).
        m_uStillPicked = actor->HoldsStill() ? actor->GetLayersVersion() : 0;
    }
    // The test is strict, so the tick equal to the total time still plays: with a total of 20, the
    // end is handled at tick 21.
    if (m_uTick > actor->GetTimeTotal()) {
        m_bPlaying = actor->Loop;
        if (actor->Loop) {
            FinishParticles();
            m_uTick = actor->LoopStart;
            // Both ends of the window move to the loop start, so the next update collects the keys
            // there again. LoopStart 5 at 30 ms per tick gives 150 ms.
            m_uPrevElapsed = m_uElapsed = static_cast<uint32_t>(actor->LoopStart) * m_uTickLength;
        }
    }
}

// Hidden layers trigger nothing. The layers are scanned in list order, so that is also the order
// of the events and sounds.
void NP2DSActorRef::Collect(const NP2DSActor& actor)
{
    const auto& layers = actor.GetLayers();
    for (uint32_t i = 0; i < layers.size() && i < m_shown.size(); ++i) {
        if (!m_shown[i])
            continue;
        for (const NP2DSFrameRef* ref : layers[i]->GetFrameRefs()) {
            const uint32_t at = static_cast<uint32_t>(m_uTickLength) * ref->Time;
            // The window includes its start and excludes its end, so a key on the border of two
            // updates fires once. With 30 ms per tick and a window from 30 to 60, the key at time
            // 1 fires now and the key at time 2 in the next update.
            if (at < m_uPrevElapsed || at >= m_uElapsed)
                continue;
            if (!ref->Event.empty())
                m_events.push_back(ref->Event);
            if (!ref->Sound.empty())
                m_sounds.push_back(ref->Sound);
            const NPParticleSFX* effect = ref->GetParticle();
            if (effect == nullptr)
                continue;
            NPParticleSFX* instance = nullptr;
            // An effect is matched by name, so keys that share one also share a single instance.
            for (NPParticleSFX* particle : m_particles) {
                if (particle->GetName() == effect->GetName()) {
                    instance = particle;
                    break;
                }
            }
            if (instance == nullptr) {
                NPOwned<NPParticleSFX> made = effect->CreateInstance();
                if (made == nullptr)
                    continue;
                instance = m_particles.push_back(std::move(made));
            }
            // An instance that is still active is left running rather than started again.
            if (!instance->IsActive())
                instance->Active();
        }
    }
}

void NP2DSActorRef::PlaySound()
{
    NPAudioManager* audio = NPAudioManager::sInstance;
    if (audio == nullptr)
        return;
    for (const std::string& name : m_sounds) {
        // The sound is added even when the switch is off; the switch decides only whether it is
        // played.
        const int id = audio->GetSFXManager()->AddSFX(name, false);
        if (audio->GetSFXSwitch())
            audio->GetSFXManager()->Play(id, false);
    }
}

// An instance stopped before the total time is not over; one that ran out keeps its last tick and
// so passes the test.
bool NP2DSActorRef::WasPlayOver() const
{
    const NP2DSActor* actor = GetActor();
    return actor != nullptr && !m_bPlaying && m_uTick >= actor->GetTimeTotal();
}

void NP2DSActorRef::SubRender(const NPMatrix4x4& matrix, const RParam& parent)
{
    CalFinalM(matrix);
    CalRParam(parent);
    const NP2DSActor* actor = GetActor();
    if (actor == nullptr)
        return;
    FitLayers(actor);
    // When the parent already has an outline, this instance adds none of its own.
    if (OLInfo.outline && !parent.OLInfo.outline) {
        RParam outline = m_final;
        outline.colour = m_final.OLInfo.outlineColor;
        const float w = m_final.OLInfo.outlineWidth;
        for (uint32_t i = 0; i < m_temps.size(); ++i) {
            if (!m_shown[i] || m_olSkip[i] != 0)
                continue;
            // Each layer is drawn once per offset, shifted by the outline width in the outline
            // colour. All of this comes before the normal pass, so the layers are drawn over their
            // outline.
            for (const auto& offset : kOutlineOffsets)
                m_temps[i]->SubRender(Offset(offset[0] * w, offset[1] * w, m_worldMatrix), outline);
        }
    }
    for (uint32_t i = 0; i < m_temps.size(); ++i) {
        if (m_shown[i])
            m_temps[i]->SubRender(m_worldMatrix, m_final);
    }
    PlaySpark();
}

// Particles move on here, while drawing, and not in Update: each call advances them by m_fLastDt,
// the seconds of the last update that ran while playing.
void NP2DSActorRef::PlaySpark()
{
    const NPVector3 translation(m_worldMatrix.m[12], m_worldMatrix.m[13], m_worldMatrix.m[14]);
    for (NPParticleSFX* particle : m_particles) {
        NPTransform& local = particle->GetLocalTransform();
        // The transform is written and marked as changed only when it differs from the world
        // placement.
        if (local.scale != m_worldScale || local.rotation != m_worldRotation || local.translation != translation) {
            local.scale = m_worldScale;
            local.rotation = m_worldRotation;
            local.translation = translation;
            particle->MarkTransformChanged();
        }
        particle->Update(m_fLastDt);
        particle->Render();
    }
}

// Uses m_worldMatrix as it stands, without working out the placement anew.
bool NP2DSActorRef::WasPointInside(int32_t x, int32_t y)
{
    CalShowLayerVec();
    for (NP2DSFrameRef* temp : m_temps) {
        temp->CalFinalM(m_worldMatrix);
        if (temp->WasPointInside(x, y))
            return true;
    }
    return false;
}

NPRect NP2DSActorRef::GetOrignBounding()
{
    CalShowLayerVec();
    NPRect result(2147483647, 2147483647, 0, 0);
    for (NP2DSFrameRef* temp : m_temps) {
        result = Merge(result, temp->GetWorldBounding());
    }
    return result;
}

// Copies the ids and tick length but not the clock, the playing flag or the particles. Synch then
// fits the layers to the copied actor.
void NP2DSActorRef::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSActorRef>(source);
    if (other == nullptr || other == this)
        return;
    NP2DSTransRef::Clone(source);
    m_uActorFile = other->m_uActorFile;
    m_uActorID = other->m_uActorID;
    m_uTickLength = other->m_uTickLength;
    Synch();
}
