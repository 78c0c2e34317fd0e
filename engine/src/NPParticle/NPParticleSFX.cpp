/*
 * Plays a group of particle sources as one effect and moves it between XML files, templates and
 * playable copies. LoadFromXML fills a template, CreateInstance clones its sources into a stopped
 * copy, and Active starts that copy. Each Update then refreshes the transform and advances the
 * sources, and the running bit drops once none of them still runs. The flag word steers all of
 * this, and the effect owns its sources, which point back to it through mOwner.
 */
#include "NPParticleSFX.h"

#include <algorithm>

#include <tinyxml.h>

#include "AtomicFile.h"
#include "NPMathWrap.h"
#include "NPParticleSpriteSRC.h"
#include "NPXmlHelper.h"
#include "v3oFile.h"

NP_IMPLEMENT_RTTI(NPParticleSFX, NPNode)
NP_IMPLEMENT_RTTI(NPParticleSubSFX, NPParticleSFX)

namespace {
constexpr const char* kSourceElement = "NPParticleSpriteSRC";
}

NPParticleSFX::~NPParticleSFX()
{
    Delete();
}

bool NPParticleSFX::IsSubEffect() const
{
    return GetRTTI() == &NPParticleSubSFX::sRTTI;
}

void NPParticleSFX::RefreshTransform(float dt)
{
    // Without a parent the world transform changes only through the local
    // and base transforms, whose dirty flags say so.
    if (m_bTransformValid && m_pParent == nullptr && !m_local.dirty && !m_base.dirty)
        return;
    m_bTransformValid = true;
    NPRenderObject::Update(dt);
    mEmitterMatrix = NPMatrix4x4::Identity;
    mEmitterMatrix.SetRotationQuat(m_worldRotation);
    mEmitterMatrix.m[12] = m_worldMatrix.m[12];
    mEmitterMatrix.m[13] = m_worldMatrix.m[13];
    mEmitterMatrix.m[14] = m_worldMatrix.m[14];
    // The sign comes from the y component of the orientation, not z.
    const float w = std::max(-1.0f, std::min(1.0f, m_worldRotation.w));
    const float sign = m_worldRotation.y > 0.0f ? 1.0f : -1.0f;
    // The half angle from ACos is doubled and turned into degrees: w = 0.5 gives 120 when y is
    // positive and -120 otherwise. The clamp above keeps rounding errors in w inside the domain of
    // ACos.
    mAngle = sign * 2.0f * NPMathWrap::ACos(w) / NPMathWrap::PI * 180.0f;
}

void NPParticleSFX::Update(float dt)
{
    // Done before the frozen and stopped exits, so an effect that is not playing still follows its
    // node.
    RefreshTransform(dt);
    if (mFlags & kFrozen) {
        mDeltaTime = 0.0f;
        return;
    }
    mDeltaTime = dt;
    if (!(mFlags & kRunning)) {
        // The restart takes up this whole call: Active sets the time step to 0, and the sources
        // first advance in the next Update.
        if (mFlags & kLoop)
            Active();
        return;
    }
    bool anyRunning = false;
    for (auto& source : mSources) {
        source->Update();
        // Asked after the source's own update, so a source that ends in this step no longer
        // counts. An effect without sources therefore stops at its first running Update.
        anyRunning = anyRunning || source->IsRunning();
    }
    SetFlag(kRunning, anyRunning);
}

void NPParticleSFX::Render()
{
    if (!(mFlags & kRunning) || !IsEnabled())
        return;
    for (auto& source : mSources) {
        if (source->IsRunning() && !source->IsHidden())
            source->Render();
    }
}

void NPParticleSFX::Finish(bool immediately)
{
    if (!(mFlags & kRunning))
        return;
    for (auto& source : mSources)
        source->Finish(immediately);
    // The loop bit is untouched, so a looping effect stopped at once starts again at the next
    // unfrozen Update unless the caller clears kLoop.
    if (immediately)
        mFlags &= ~(kRunning | kFinishing);
    else
        mFlags |= kRunning | kFinishing;
}

void NPParticleSFX::Active()
{
    for (auto& source : mSources)
        source->Active();
    mDeltaTime = 0.0f;
    mFlags = (mFlags & ~kFinishing) | kRunning;
}

void NPParticleSFX::Attach(std::unique_ptr<NPParticleCommonSRC> source, int index)
{
    if (!source)
        return;
    for (auto& held : mSources) {
        if (held == source)
            return;
    }
    // Set before the move below, which leaves `source` null.
    source->mOwner = this;
    const auto count = static_cast<int>(mSources.size());
    if (index >= 0 && index < count)
        mSources.insert(mSources.begin() + index, std::move(source));
    else
        mSources.push_back(std::move(source));
}

std::unique_ptr<NPParticleCommonSRC> NPParticleSFX::Detach(NPParticleCommonSRC* source)
{
    for (auto at = mSources.begin(); at != mSources.end(); ++at) {
        if (at->get() == source) {
            // Taken out of its slot first, so that erase destroys an empty pointer and not the
            // source.
            std::unique_ptr<NPParticleCommonSRC> out = std::move(*at);
            mSources.erase(at);
            out->mOwner = nullptr;
            return out;
        }
    }
    return nullptr;
}

void NPParticleSFX::Delete()
{
    // This drops the loop and frozen bits too; the file name and node name stay.
    mFlags = 0;
    mSources.clear();
}

bool NPParticleSFX::SaveIntoXML(const std::string& path) const
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF8", ""));
    for (const auto& source : mSources) {
        auto* element = new TiXmlElement(source->GetRTTI()->GetName());
        // The document owns linked nodes and frees them, so nothing here is deleted by hand.
        document.LinkEndChild(element);
        source->SaveIntoXML(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return AtomicFile::Write(v3oGetOpenPath(path, V3O_UPGRADE_DIR), std::string(printer.CStr(), printer.Size()));
}

bool NPParticleSFX::LoadFromXML(const std::string& path)
{
    // Since this clears the flags, a caller that wants looping sets kLoop after loading.
    Delete();
    TiXmlDocument document;
    if (!NPXmlHelper::LoadFile(document, path.c_str()))
        return false;
    for (TiXmlElement* element = document.FirstChildElement(); element; element = element->NextSiblingElement()) {
        if (element->ValueStr() != kSourceElement)
            continue;
        auto source = std::make_unique<NPParticleSpriteSRC>();
        NPParticleSpriteSRC* loading = source.get();
        // Attached before parsing, so the source already knows its owner while it loads; `loading`
        // stays valid because the effect now holds the object.
        Attach(std::move(source));
        if (!loading->LoadFromXML(element)) {
            Delete();
            return false;
        }
    }
    // Reached only when every source has loaded, so CreateInstance refuses a half-read effect.
    mFlags |= kLoaded;
    mFileName = path;
    SetName(path);
    return true;
}

NPOwned<NPParticleSFX> NPParticleSFX::MakeEmpty() const
{
    return NPMakeOwned<NPParticleSFX>();
}

NPOwned<NPParticleSFX> NPParticleSubSFX::MakeEmpty() const
{
    return NPMakeOwned<NPParticleSubSFX>();
}

NPOwned<NPParticleSFX> NPParticleSFX::CreateInstance() const
{
    if (!(mFlags & kLoaded))
        return nullptr;
    // The virtual call keeps the kind: a sub-effect yields a sub-effect. The copy's flags start at
    // 0, so it is no template and cannot be instanced itself.
    NPOwned<NPParticleSFX> instance = MakeEmpty();
    instance->mFileName = mFileName;
    instance->SetName(GetName());
    for (const auto& source : mSources) {
        auto copy = std::make_unique<NPParticleSpriteSRC>();
        NPParticleSpriteSRC* made = copy.get();
        instance->Attach(std::move(copy));
        made->Clone(*source);
    }
    return instance;
}

void NPParticleSFX::Prefetch()
{
    for (auto& source : mSources)
        source->Prefetch();
}
