/*
 * Shows one frame under a transform, drawing through private copies of its image references so
 * that a morph can reshape them without altering the shared frame. Changing the frame goes through
 * Synch, which rebuilds the copies. SubRender records their output in a render pool and replays it
 * on later calls. Matrix, parameter, morph and frame changes all set m_bPoolInvalid, which forces
 * a new recording.
 */
#include "NP2DSFrameRef.h"

#include <tinyxml.h>

#include "NP2DSCollider.h"
#include "NP2DSFrame.h"
#include "NP2DSFrameFile.h"
#include "NP2DSFrameFileMgr.h"
#include "NP2DSImageRef.h"
#include "NP2DSRenderPool.h"
#include "NP2DSRenderStep.h"
#include "NP2DSRenderUtil.h"
#include "NPBinHelper.h"
#include "NPConfig.h"
#include "NPMathWrap.h"
#include "NPParticleSFX.h"
#include "NPXmlHelper.h"

NP_IMPLEMENT_RTTI(NP2DSFrameRef, NP2DSTransRef)

NP2DSFrameRef::NP2DSFrameRef(NP2DSAssetFile* file) : NP2DSTransRef(file), m_pPool(std::make_unique<NP2DSRenderPool>())
{}

NP2DSFrameRef::~NP2DSFrameRef() = default;

void NP2DSFrameRef::SetFrame(uint32_t frameFile, uint32_t frameId)
{
    // Equal ids return early, so this call does not pick up edits made inside the same frame;
    // Synch does that.
    if (frameFile == m_uFrameFile && frameId == FrameID)
        return;
    m_uFrameFile = frameFile;
    FrameID = frameId;
    Synch();
}

NP2DSFrame* NP2DSFrameRef::GetFrame() const
{
    // The manager instance is null while the library is stopped, so the reference then simply has
    // no frame.
    if (m_uFrameFile == kNone || FrameID == kNone || NP2DSFrameFileMgr::sInstance == nullptr)
        return nullptr;
    NP2DSFrameFile* file = NP2DSFrameFileMgr::sInstance->GetFile(m_uFrameFile);
    return file != nullptr ? file->GetFrame(FrameID) : nullptr;
}

// Existing copies are reused and only the difference in number is added or erased. With no frame
// the count is 0 and every copy goes.
void NP2DSFrameRef::Synch()
{
    const NP2DSFrame* frame = GetFrame();
    const size_t n = frame != nullptr ? frame->GetImageRefs().size() : 0;
    while (m_copies.size() < n)
        m_copies.push_back(NPMakeOwned<NP2DSImageRef>(nullptr));
    // Surplus copies go from the front.
    while (m_copies.size() > n)
        m_copies.erase(0);
    // Copy i always stands for reference i of the frame. SetMorph and the language choice in
    // SubRender both rely on that match.
    for (size_t i = 0; i < n; ++i)
        m_copies[i]->Clone(frame->GetImageRefs()[i]);
    m_bPoolInvalid = true;
}

// The corners are read from the two frames and not from the copies, so repeated calls do not
// accumulate. A corner at x 10 in a and 30 in b gives 15 for t 0.25. If either frame is missing,
// the copies keep their present shape.
void NP2DSFrameRef::SetMorph(const NP2DSFrameRef* a, const NP2DSFrameRef* b, float t)
{
    const NP2DSFrame* fa = a != nullptr ? a->GetFrame() : nullptr;
    const NP2DSFrame* fb = b != nullptr ? b->GetFrame() : nullptr;
    if (fa == nullptr || fb == nullptr)
        return;
    const auto& refsA = fa->GetImageRefs();
    const auto& refsB = fb->GetImageRefs();
    for (size_t i = 0; i < m_copies.size() && i < refsA.size() && i < refsB.size(); ++i) {
        // Only a pair in which both references are free quads is blended; other copies are left
        // alone.
        if (!refsA[i]->Freedom || !refsB[i]->Freedom)
            continue;
        for (uint32_t k = 0; k < 4; ++k)
            m_copies[i]->SetPolyVtx(k, NPMathWrap::Lerp(refsA[i]->GetPolyVtx(k), refsB[i]->GetPolyVtx(k), t));
    }
    // New corners change neither the matrix nor the parameters, so SubRender could not notice them
    // without this flag.
    m_bPoolInvalid = true;
}

void NP2DSFrameRef::Clone(NPObjectRef* source)
{
    auto* other = NPObjectRef::DynamicCast<NP2DSFrameRef>(source);
    if (other == nullptr || other == this)
        return;
    NP2DSTransRef::Clone(source);
    m_uFrameFile = other->m_uFrameFile;
    FrameID = other->FrameID;
    Time = other->Time;
    Smooth = other->Smooth;
    Event = other->Event;
    Sound = other->Sound;
    m_bPoolInvalid = true;
    // Synch looks the frame up by the ids, so it must come after they are copied.
    Synch();
}

void NP2DSFrameRef::LoadParticle()
{
    if (Gfxfile.empty())
        return;
    m_pParticle = NPMakeOwned<NPParticleSFX>();
    m_pParticle->LoadFromXML(Gfxfile); // an effect that does not load has no sources
}

void NP2DSFrameRef::LoadXml(TiXmlElement* node)
{
    NP2DSTransRef::LoadXml(node);
    // Two spellings are read: FrameID with a path and file, then Resfile with Frameid. The second
    // comes later and so takes effect when both are present; SaveXml writes only that one.
    NPXmlHelper::ImportAttri(node, "FrameID", FrameID);
    ImportPathFile(node, NP2DSFrameFileMgr::sInstance, m_uFrameFile);
    NPXmlHelper::ImportFrame(node, "Resfile", m_uFrameFile);
    NPXmlHelper::ImportAttri(node, "Frameid", FrameID);
    NPXmlHelper::ImportValue(node, "Gfxfile", Gfxfile);
    NPXmlHelper::ImportValue(node, "Time", Time);
    NPXmlHelper::ImportValue(node, "Event", Event);
    NPXmlHelper::ImportValue(node, "Sound", Sound);
    NPXmlHelper::ImportValue(node, "Smooth", Smooth);
    // Both calls depend on values read above: Synch on the frame ids and LoadParticle on Gfxfile.
    Synch();
    LoadParticle();
}

void NP2DSFrameRef::SaveXml(TiXmlElement* node)
{
    NP2DSTransRef::SaveXml(node);
    NPXmlHelper::ExportFrame(node, "Resfile", m_uFrameFile);
    NPXmlHelper::ExportAttri(node, "Frameid", FrameID);
    NPXmlHelper::ExportValue(node, "Gfxfile", Gfxfile);
    NPXmlHelper::ExportValue(node, "Time", Time);
    NPXmlHelper::ExportValue(node, "Event", Event);
    NPXmlHelper::ExportValue(node, "Sound", Sound);
    NPXmlHelper::ExportValue(node, "Smooth", Smooth);
}

void NP2DSFrameRef::SaveBin(NPStream& stream)
{
    NP2DSTransRef::SaveBin(stream);
    NPBinHelper::ExportFrame(stream, m_uFrameFile);
    NPBinHelper::ExportValue(stream, FrameID);
    NPBinHelper::ExportValue(stream, Gfxfile);
    NPBinHelper::ExportValue(stream, Time);
    NPBinHelper::ExportValue(stream, Event);
    NPBinHelper::ExportValue(stream, Sound);
    NPBinHelper::ExportValue(stream, Smooth);
}

bool NP2DSFrameRef::LoadBin(NPStream& stream)
{
    // The order must match SaveBin field for field. A failed read returns before Synch, so the
    // copies then still belong to the earlier frame.
    if (!NP2DSTransRef::LoadBin(stream) || !NPBinHelper::ImportFrame(stream, m_uFrameFile) ||
        !NPBinHelper::ImportValue(stream, FrameID) || !NPBinHelper::ImportValue(stream, Gfxfile) ||
        !NPBinHelper::ImportValue(stream, Time) || !NPBinHelper::ImportValue(stream, Event) ||
        !NPBinHelper::ImportValue(stream, Sound) || !NPBinHelper::ImportValue(stream, Smooth))
        return false;
    Synch();
    LoadParticle();
    return true;
}

NPRect NP2DSFrameRef::GetOrignBounding()
{
    const NP2DSFrame* frame = GetFrame();
    return frame != nullptr ? frame->GetBounding() : NPRect(0, 0, 0, 0);
}

bool NP2DSFrameRef::WasPointInside(int32_t x, int32_t y)
{
    const NP2DSFrame* frame = GetFrame();
    if (frame == nullptr)
        return false;
    int32_t lx = 0;
    int32_t ly = 0;
    // Colliders are stored in the frame's own coordinates, so the point is brought there instead
    // of transforming each rectangle.
    ToLocal(x, y, lx, ly);
    for (const NP2DSCollider* collider : frame->GetColliders()) {
        // The left and top edges count as inside, the right and bottom ones do not: LT 10 and RT
        // 20 accept 10 to 19. Rectangles sharing an edge therefore never both claim a point.
        if (collider->Type == NP2DSCollider::kHitArea && collider->LT <= lx && lx < collider->RT &&
            collider->TP <= ly && ly < collider->BM)
            return true;
    }
    return false;
}

void NP2DSFrameRef::CalFinalM(const NPMatrix4x4& matrix)
{
    const NPMatrix4x4 before = m_worldMatrix;
    NP2DSTransRef::CalFinalM(matrix);
    // An unchanged world matrix keeps the recording usable, which is what makes replay possible
    // for a sprite standing still.
    if (m_worldMatrix != before)
        m_bPoolInvalid = true;
}

void NP2DSFrameRef::CalRParam(const RParam& parent)
{
    const RParam computed = ComputeRParam(parent);
    // The flag is only ever set here and never cleared, so an invalidation from elsewhere survives
    // equal parameters.
    if (computed != m_final) {
        m_final = computed;
        m_bPoolInvalid = true;
    }
}

void NP2DSFrameRef::SubRender(const NPMatrix4x4& matrix, const RParam& parent)
{
    // Matrix and parameters are updated before anything else because they decide whether the pool
    // is still valid, and they stay current even when there is no frame to draw.
    CalFinalM(matrix);
    CalRParam(parent);
    const NP2DSFrame* frame = GetFrame();
    // A nine-slice needs a target rectangle, which this path does not have.
    if (frame == nullptr || frame->AcceptScale)
        return;
    if (!m_bPoolInvalid) {
        m_pPool->AddElementToMgr();
        return;
    }
    // The old recording is dropped before the new one starts. The active pool is remembered so
    // that it can be put back afterwards.
    m_pPool->DelElement();
    NP2DSRenderPool* previous = NP2DSRenderUtil::GetRenderPool();
    NP2DSRenderUtil::SetRenderPool(m_pPool.get());
    const bool language = frame->MulLanguage;
    const uint32_t current = NPConfig::mGlobalLang;
    // The outline pass runs only when the parent has no outline of its own. It comes before the
    // normal pass so that the picture lies on top of it.
    if (OLInfo.outline && !parent.OLInfo.outline) {
        RParam outline = m_final;
        outline.colour = m_final.OLInfo.outlineColor;
        outline.TexEnv = NP2DSRenderStep::kColor;
        const float w = m_final.OLInfo.outlineWidth;
        for (size_t i = 0; i < m_copies.size(); ++i) {
            if (language && i != current)
                continue;
            // Each copy is drawn once per offset in the flat outline colour. The offsets are
            // scaled by the width, so an offset of 1 with width 2 shifts by 2.
            for (const auto& offset : kOutlineOffsets)
                m_copies[i]->SubRender(Offset(offset[0] * w, offset[1] * w, m_worldMatrix), outline);
        }
    }
    for (size_t i = 0; i < m_copies.size(); ++i) {
        if (language && i != current)
            continue;
        m_copies[i]->SubRender(m_worldMatrix, m_final);
    }
    // The caller's pool must be active again before returning, or later drawing would be recorded
    // into this one.
    NP2DSRenderUtil::SetRenderPool(previous);
    // If the pool reports that it was invalid, the flag stays set and the next call records again
    // instead of replaying.
    m_bPoolInvalid = m_pPool->WasInvalid();
    ++m_uRecords;
    m_pPool->AddElementToMgr();
}
