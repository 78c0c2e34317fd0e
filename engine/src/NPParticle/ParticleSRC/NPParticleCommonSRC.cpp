/*
 * Runs one particle source: its pool, its timing, its modifiers and the child effects its
 * particles carry. Active builds the pool if needed and restarts the clock; each Update then ages
 * and moves the live particles, checks for the end of the loop and only after that spawns new
 * ones. Records stay in their slots while mIndices is permuted, with the live slots in its first
 * mLiveCount entries. Modifiers are owned by mModifiers and called through the two lists that
 * RebuildCallLists derives from it.
 */
#include "NPParticleCommonSRC.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <tinyxml.h>

#include "NPMathWrap.h"
#include "NPParticleEventObserver.h"
#include "NPParticleSFX.h"
#include "NPStringUtil.h"
#include "NPXmlHelper.h"

const NPRTTI NPParticleCommonSRC::sRTTI("NPParticleCommonSRC", nullptr);

NPParticleCommonSRC::NPParticleCommonSRC() = default;

NPParticleCommonSRC::~NPParticleCommonSRC()
{
    DeleteParticles();
}

namespace {
// Asks for a particle record ahead of its use. The fields a step reads and
// writes, up to the child effect pointer, span at most three cache lines;
// points less than a line apart from the first byte to the last touch each.
inline void PrefetchRecord(const NPCommonParticle* record)
{
    const char* p = reinterpret_cast<const char*>(record);
    constexpr size_t kLast = sizeof(NPCommonParticle) - 1;
    // The second argument asks for the line with intent to write, as a step stores into the record
    // too.
    __builtin_prefetch(p, 1);
    __builtin_prefetch(p + kLast / 2, 1);
    __builtin_prefetch(p + kLast, 1);
}
} // namespace

// A true result also promises a non-null owner, which SpawnOne and PostUpdate rely on when they
// use mOwner without a check.
bool NPParticleCommonSRC::OwnerIsSubEffect() const
{
    return mOwner != nullptr && mOwner->IsSubEffect();
}

// Sets up one slot per possible particle and, with a child template, one child instance per slot.
// The instances are made here once and restarted at each birth, so spawning does not create
// effects.
void NPParticleCommonSRC::CreateParticles()
{
    const size_t count = MaxAmount; // bounded by kMaxAmountLimit, so the product cannot overflow
    mIndices.reset(new uint32_t[count]);
    // The trailing () zeroes the pool. SpawnOne reads mChildFX before it clears a slot, so without
    // a template that pointer must already be null.
    mParticles.reset(new unsigned char[count * mStride]());
    for (uint32_t i = 0; i < MaxAmount; ++i)
        mIndices[i] = i;
    mChildInstances.clear();
    if (mChildTemplate) {
        mChildInstances.reserve(count);
        for (uint32_t i = 0; i < MaxAmount; ++i) {
            mChildInstances.push_back(mChildTemplate->CreateInstance());
            // The slot only borrows the instance; mChildInstances holds it until DeleteParticles.
            Slot(i)->mChildFX = mChildInstances.back().get();
        }
    }
}

// Drops the pool and the children together and zeroes mLiveCount, so no loop walks freed slots.
// The next Active finds no pool and builds it again.
void NPParticleCommonSRC::DeleteParticles()
{
    mChildInstances.clear();
    mParticles.reset();
    mIndices.reset();
    mLiveCount = 0;
}

// Starts or restarts the source from its first loop. With MaxAmount 0 it returns before changing
// any state. An existing pool is reused unless kRebuild is set.
void NPParticleCommonSRC::Active()
{
    if (MaxAmount == 0)
        return;
    Finish(true);
    if (!mParticles || (mFlags & kRebuild)) {
        DeleteParticles();
        CreateParticles();
        InvalidGraphics();
        mFlags &= ~kRebuild;
    }
    mLoop = 1;
    mTime = 0.0f;
    mSpawnAccumulator = 0.0f;
    mFirstUpdate = true;
    mFirstSpawn = true;
    // Puts state kept across births, such as a spawner's running angle, back to its start.
    for (auto& modifier : mModifiers)
        modifier->Reset();
    mFlags = (mFlags & ~(kRunning | kFinishing | kWaiting)) | kRunning;
}

// Immediate finishing drops the live particles and stops at once. Otherwise only spawning stops,
// and Update clears kRunning when the last particle has gone.
void NPParticleCommonSRC::Finish(bool immediately)
{
    if (immediately) {
        mLiveCount = 0;
        mFlags &= ~kRunning;
    } else {
        mFlags |= kFinishing;
    }
}

// Starting and at once stopping leaves the source idle with its pool already allocated, so a later
// Active need not build it. The children get the same treatment.
void NPParticleCommonSRC::Prefetch()
{
    Active();
    Finish(true);
    if (mChildTemplate && MaxAmount != 0) {
        for (auto& child : mChildInstances) {
            if (child)
                child->Prefetch();
        }
    }
}

// Draws only the child effects of live particles; slots past mLiveCount keep their child pointers
// but are skipped.
void NPParticleCommonSRC::Render()
{
    if (mChildInstances.empty())
        return;
    for (uint32_t i = 0; i < mLiveCount; ++i) {
        if (NPParticleSFX* child = Slot(mIndices[i])->mChildFX)
            child->Render();
    }
}

void NPParticleCommonSRC::Update()
{
    if (!(mFlags & kRunning))
        return;
    // The first update after Active takes no time, so a frame's delta from before the start does
    // not age the source.
    float dt = mFirstUpdate || mOwner == nullptr ? 0.0f : mOwner->GetDeltaTime();
    dt *= TimeScale;
    mDeltaTime = dt;
    mFirstUpdate = false;
    mTime += dt;
    // The first loop waits InitDelayTime, later ones LoopDelayTime. Until the delay is over,
    // nothing moves or spawns.
    const float delay = mLoop > 1 ? LoopDelayTime : InitDelayTime;
    if (mTime < delay)
        return;
    PrepUpdate();
    UpdateParticle(dt);
    // A loop ends at delay plus Duration, so 0.5 and 2 end it at 2.5 s; a Duration of 0 has no
    // such end. Spawning stops there, but the next loop starts only when the live particles are
    // gone.
    if (Duration > 0.0f && mTime >= delay + Duration) {
        if (mLiveCount > 0) {
            mFlags |= kWaiting;
        } else if (RepeatTimes == 0 && !(mFlags & kFinishing)) {
            Active();
            // Endless repeats stay at 2: enough to select LoopDelayTime, with no counter that
            // could grow.
            mLoop = 2;
        } else if (mLoop < RepeatTimes && !(mFlags & kFinishing)) {
            // Active resets mLoop to 1, so the count is saved first. With RepeatTimes 3, mLoop
            // runs 1, 2, 3 and then the source stops.
            const uint32_t loop = mLoop;
            Active();
            mLoop = loop + 1;
        } else {
            mFlags &= ~kRunning;
        }
        return;
    }
    if (!(mFlags & (kFinishing | kWaiting)))
        SpawnParticles(dt);
    else if (mLiveCount == 0)
        mFlags &= ~kRunning;
}

// Splits the modifiers by the hooks they have, keeping their order. The lists hold bare pointers,
// so this must follow each change to mModifiers before the next step or birth.
void NPParticleCommonSRC::RebuildCallLists()
{
    mBorners.clear();
    mTickers.clear();
    for (auto& modifier : mModifiers) {
        if (modifier->HasBorn())
            mBorners.push_back(modifier.get());
        if (modifier->HasTick())
            mTickers.push_back(modifier.get());
    }
}

void NPParticleCommonSRC::UpdateParticle(float dt)
{
    // PostUpdate has work only with observers, child effects or a sub-effect
    // owner; the check is made once per step, not per particle.
    const bool post = !mObservers.empty() || mChildTemplate || OwnerIsSubEffect();
    // Kills and rebirths shuffle the live records across the pool, so
    // their order in memory follows no stride a processor would predict:
    // each record is asked for kPrefetchAhead positions before its turn, so
    // that the loads of several overlap instead of each waiting in turn.
    for (uint32_t k = 0; k < kPrefetchAhead && k < mLiveCount; ++k)
        PrefetchRecord(Slot(mIndices[k]));
    // i advances only when the particle stays. Kill moves the last live index to position i, and
    // that particle still needs its turn in this step.
    uint32_t i = 0;
    while (i < mLiveCount) {
        if (i + kPrefetchAhead < mLiveCount)
            PrefetchRecord(Slot(mIndices[i + kPrefetchAhead]));
        NPCommonParticle* p = Slot(mIndices[i]);
        // A lifetime of 2 s has mInvLifetime 0.5, so a step of 0.1 s adds 0.05.
        p->mAge += p->mInvLifetime * dt;
        // Dead answers false below age 1 without a look at the child.
        if (!(p->mAge < 1.0f) && Dead(p)) {
            Kill(i);
            continue;
        }
        // A particle of age 1 gets here only while its child effect is still ending. It stands
        // still and skips the modifiers, but PostUpdate keeps the child running.
        if (p->mAge < 1.0f) {
            // Modifiers add to a local copy, so one step's pull does not carry over into the next.
            NPVector2 acceleration = p->mAcceleration;
            p->mPrevPosition = p->mPosition;
            // Colour and size restart from their base values, so modifiers that scale them do not
            // compound from step to step.
            p->mColor = p->mBaseColor;
            p->mSize = p->mBaseSize;
            for (NPParticleMOD* modifier : mTickers)
                modifier->Tick(*p, *this, acceleration);
            // Velocity is updated first and the new value moves the particle: from rest,
            // acceleration 10 over 0.1 s gives speed 1 and a move of 0.1.
            p->mVelocity = p->mVelocity + acceleration * dt;
            p->mPosition = p->mPosition + p->mVelocity * dt;
            if (AutoUpDir && p->mSpinRate == 0.0f)
                ComputeParticleDirUp(p);
        }
        if (post)
            PostUpdate(p, dt);
        ++i;
    }
}

// Decides whether an expired particle may go. Without an active child it goes at once. With
// WaitChildFX the child is told to finish gently and the particle is held, to be asked again each
// step until the child is inactive; otherwise the child is cut off and the particle goes.
bool NPParticleCommonSRC::Dead(NPCommonParticle* p)
{
    if (p->mAge < 1.0f)
        return false;
    p->mAge = 1.0f;
    NPParticleSFX* child = p->mChildFX;
    if (child == nullptr || !child->IsActive())
        return true;
    if (!child->IsFinishing())
        child->Finish(!WaitChildFX);
    return !WaitChildFX;
}

// Removes the live particle at position i, which must be below mLiveCount, by swapping indices
// rather than records. With live indices 5, 2, 7, 1, killing position 1 leaves 5, 1, 7, and slot 2
// is the next to be reused.
void NPParticleCommonSRC::Kill(uint32_t i)
{
    const uint32_t last = mLiveCount - 1;
    if (i != last)
        std::swap(mIndices[i], mIndices[last]);
    mLiveCount = last;
}

// Turns elapsed time into births. At SpawnRate 20 the interval is 0.05 s, so 0.12 s gives two
// births and carries 0.02 over. While the pool is full the unspent time stays in the accumulator
// and is used once slots free up.
void NPParticleCommonSRC::SpawnParticles(float dt)
{
    mSpawnAccumulator += dt;
    float interval = 0.0f;
    // With both the interval and the accumulator at 0 the timed branch never fires, leaving only
    // the burst.
    if (SpawnRate == 0.0f)
        mSpawnAccumulator = 0.0f;
    else
        interval = 1.0f / SpawnRate;
    int32_t burst = 0;
    if (mFirstSpawn) {
        mFirstSpawn = false;
        const float span = static_cast<float>(static_cast<uint32_t>(MaxExtraBrust - MinExtraBrust));
        // From 10 to 20 a draw of 0.57 gives 15.7, cut to 15. The clamp below keeps the conversion
        // to int32_t in range.
        const float sum = static_cast<float>(MinExtraBrust) + span * NPParticleMath::Random();
        burst = sum >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(sum);
    }
    const bool world = XFormMode == kWorldSpace;
    const float scale = world && mOwner ? Scale * mOwner->GetWorldScale().x : 1.0f;
    const bool addAngle = world && OwnerIsSubEffect();
    while (mLiveCount < MaxAmount) {
        // Timed births come before the burst. The burst is a local count, so whatever does not fit
        // in the pool is dropped.
        if (mSpawnAccumulator > interval) {
            SpawnOne(interval, scale, addAngle);
        } else if (burst > 0) {
            --burst;
            SpawnOne(interval, scale, addAngle);
        } else {
            break;
        }
    }
}

// Starts the particle in the first slot past the live range; the caller must have checked that one
// is free. Modifiers run in emitter space, then the world transform, the heading and the child
// follow, each using the result of the one before.
void NPParticleCommonSRC::SpawnOne(float interval, float scale, bool addAngle)
{
    NPCommonParticle* p = Slot(mIndices[mLiveCount]);
    ++mLiveCount;
    NPParticleSFX* child = p->mChildFX;
    // Clears mStride bytes, not sizeof, to cover a larger record's extra fields. The child pointer
    // belongs to the slot and is saved around the wipe.
    std::memset(static_cast<void*>(p), 0, mStride);
    p->mChildFX = child;
    p->mBaseColor = 0xFFFFFFFFu;
    p->mBaseSize = NPVector2(1.0f, 1.0f);
    // Set before the Born calls, since spawn modifiers multiply by it.
    p->mScale = scale;
    for (NPParticleMOD* modifier : mBorners)
        modifier->Born(*p, *this);
    // Burst births are reached only when the accumulator is at or below the interval, so they cost
    // no time.
    if (mSpawnAccumulator > interval)
        mSpawnAccumulator -= interval;
    if (XFormMode == kWorldSpace && mOwner) {
        const float* e = mOwner->GetEmitterMatrix().m;
        const NPVector2 pos = p->mPosition, vel = p->mVelocity, acc = p->mAcceleration;
        // Only the position takes the translation e[12], e[13]; velocity and acceleration are
        // directions and take just the linear part.
        p->mPosition = NPVector2(e[0] * pos.x + e[4] * pos.y + e[12], e[1] * pos.x + e[5] * pos.y + e[13]);
        p->mVelocity = NPVector2(e[0] * vel.x + e[4] * vel.y, e[1] * vel.x + e[5] * vel.y);
        p->mAcceleration = NPVector2(e[0] * acc.x + e[4] * acc.y, e[1] * acc.x + e[5] * acc.y);
    }
    if (AutoUpDir)
        ComputeParticleDirUp(p);
    else if (addAngle)
        p->mRotation += mOwner->GetAngle();
    if (mChildTemplate && child) {
        // The child is placed before it starts, so it does not begin at the spot where the slot's
        // previous particle ended.
        UpdateChildFX(p);
        child->Active();
    }
}

// Turns the particle to face along its velocity, with 0 degrees towards negative y: velocity (3,
// 0) gives 90 and (-3, 0) gives -90. A particle at rest keeps its rotation.
void NPParticleCommonSRC::ComputeParticleDirUp(NPCommonParticle* p)
{
    const NPVector2& v = p->mVelocity;
    const float speed = NPMathWrap::Sqrt(v.x * v.x + v.y * v.y);
    if (!(speed > 0.0f))
        return;
    const float cosine = std::max(-1.0f, std::min(1.0f, -v.y / speed));
    const float sign = v.x < 0.0f ? -1.0f : 1.0f;
    p->mRotation = sign * NPMathWrap::ACos(cosine) * 180.0f / NPMathWrap::PI;
}

void NPParticleCommonSRC::PostUpdate(NPCommonParticle* p, float dt)
{
    // The loop walks mObservers directly, so OnTriggered must not append or remove observers on
    // this source.
    for (NPParticleEventObserver* observer : mObservers) {
        if (observer->IsTriggered(p, this))
            observer->OnTriggered(p, this);
    }
    if (mChildTemplate && p->mChildFX) {
        UpdateChildFX(p);
        p->mChildFX->Update(dt);
    } else if (OwnerIsSubEffect()) {
        const NPColor& k = static_cast<const NPParticleSubSFX*>(mOwner)->mColor;
        // The colour was reset to its base earlier in this step, so the owner's tint is applied
        // once and does not build up.
        p->mColor = NPParticleMath::Tint(p->mColor, k.r, k.g, k.b, k.a);
    }
}

// Carries the particle's place, turn, scale and colour over to its child effect. The transform is
// marked dirty only when a part really changed.
void NPParticleCommonSRC::UpdateChildFX(NPCommonParticle* p)
{
    auto* child = static_cast<NPParticleSubSFX*>(p->mChildFX);
    NPTransform& local = child->GetLocalTransform();
    const NPVector3 translation(p->mPosition.x, p->mPosition.y, 0.0f);
    if (local.translation != translation) {
        local.translation = translation;
        local.dirty = true;
    }
    NPQuaternion rotation;
    // Birth rotation plus spin so far: 30 degrees and 90 per second give 75 after 0.5 s.
    const float degrees = p->mRotation + p->mSpinRate * p->SecondsAlive();
    // The negative axis and the negative angle cancel out, leaving a turn by degrees about
    // positive z.
    rotation.FmAxisAngle(0.0f, 0.0f, -1.0f, -degrees * NPMathWrap::PI / 180.0f);
    if (local.rotation != rotation) {
        local.rotation = rotation;
        local.dirty = true;
    }
    const NPVector3 scale(p->mScale, p->mScale, p->mScale);
    if (local.scale != scale) {
        local.scale = scale;
        local.dirty = true;
    }
    if (PassOnColor) {
        const uint32_t c = p->mColor;
        child->mColor = NPColor(((c >> 16) & 0xFFu) / 255.0f, ((c >> 8) & 0xFFu) / 255.0f, (c & 0xFFu) / 255.0f,
                                ((c >> 24) & 0xFFu) / 255.0f);
    } else {
        child->mColor = NPColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // In local mode the particle's position still needs the owner's matrix; world-mode positions
    // have already been transformed at birth.
    child->mParentMatrix = XFormMode == kLocalSpace && mOwner ? mOwner->GetWorldMatrix() : NPMatrix4x4::Identity;
}

// Takes ownership of the modifier. A negative or too large index appends; position matters because
// modifiers are called in list order. A running source restarts, so that every particle is born
// under the new list.
void NPParticleCommonSRC::Attach(std::unique_ptr<NPParticleMOD> modifier, long index)
{
    if (!modifier)
        return;
    for (auto& held : mModifiers) {
        if (held == modifier)
            return;
    }
    if (index < 0 || static_cast<size_t>(index) >= mModifiers.size())
        mModifiers.push_back(std::move(modifier));
    else
        mModifiers.insert(mModifiers.begin() + index, std::move(modifier));
    RebuildCallLists();
    if (mFlags & kRunning)
        Active();
}

// Hands ownership back to the caller, or null if the modifier is not held here. The call lists are
// rebuilt first, so they do not point at a modifier the caller may destroy.
std::unique_ptr<NPParticleMOD> NPParticleCommonSRC::Detach(NPParticleMOD* modifier)
{
    for (auto at = mModifiers.begin(); at != mModifiers.end(); ++at) {
        if (at->get() == modifier) {
            std::unique_ptr<NPParticleMOD> out = std::move(*at);
            mModifiers.erase(at);
            RebuildCallLists();
            if (mFlags & kRunning)
                Active();
            return out;
        }
    }
    return nullptr;
}

// Observers are borrowed and must be removed before they are destroyed. Null and duplicates are
// ignored.
void NPParticleCommonSRC::AppendObserver(NPParticleEventObserver* observer)
{
    if (observer && std::find(mObservers.begin(), mObservers.end(), observer) == mObservers.end())
        mObservers.push_back(observer);
}

void NPParticleCommonSRC::RemoveObserver(NPParticleEventObserver* observer)
{
    auto at = std::find(mObservers.begin(), mObservers.end(), observer);
    if (at != mObservers.end())
        mObservers.erase(at);
}

bool NPParticleCommonSRC::SetMaxAmount(uint32_t count)
{
    if (count > kMaxAmountLimit)
        return false;
    if (count == MaxAmount)
        return true;
    // The old pool has the wrong size; a running source rebuilds it right away, a stopped one at
    // its next Active.
    DeleteParticles();
    MaxAmount = count;
    if (mFlags & kRunning)
        Active();
    return true;
}

// Reads settings, modifiers and the child effect. The owner must be set beforehand, as it decides
// whether a child is loaded. On false the values read so far remain in place.
bool NPParticleCommonSRC::LoadFromXML(TiXmlNode* element)
{
    NPXmlHelper::ImportAttri(element->ToElement(), "Name", Name);
    NPXmlHelper::ImportValue(element, "XFormMode", XFormMode);
    NPXmlHelper::ImportValue(element, "BoundMode", BoundMode);
    NPXmlHelper::ImportValue(element, "SpawnRate", SpawnRate);
    // Read into a local, so an amount over the limit is refused before it reaches MaxAmount.
    uint32_t amount = MaxAmount;
    NPXmlHelper::ImportValue(element, "MaxAmount", amount);
    if (amount > kMaxAmountLimit)
        return false;
    if (amount != MaxAmount) {
        DeleteParticles();
        MaxAmount = amount;
    }
    NPXmlHelper::ImportValue(element, "AutoUpDir", AutoUpDir);
    NPXmlHelper::ImportValue(element, "Scale", Scale);
    NPXmlHelper::ImportValue(element, "InitDelayTime", InitDelayTime);
    NPXmlHelper::ImportValue(element, "LoopDelayTime", LoopDelayTime);
    NPXmlHelper::ImportValue(element, "Duration", Duration);
    NPXmlHelper::ImportValue(element, "TimeScale", TimeScale);
    NPXmlHelper::ImportValue(element, "RepeatTimes", RepeatTimes);
    NPXmlHelper::ImportValue(element, "MinExtraBrust", MinExtraBrust);
    NPXmlHelper::ImportValue(element, "MaxExtraBrust", MaxExtraBrust);
    for (TiXmlElement* mod = element->FirstChildElement("MOD"); mod; mod = mod->NextSiblingElement("MOD")) {
        // Only Hash decides the class, read as an unsigned decimal number.
        const char* text = mod->Attribute("Hash");
        if (text == nullptr)
            continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long long hash = std::strtoull(text, &end, 10);
        // The whole text must be a number that fits 32 bits: an empty string or "12x" is skipped,
        // and "-1" wraps to a huge value that fails the range test.
        if (end == text || *end != '\0' || errno != 0 || hash > 0xFFFFFFFFull)
            continue;
        std::unique_ptr<NPParticleMOD> modifier = NPParticleMOD::CreateByTypeHash(static_cast<uint32_t>(hash));
        if (!modifier)
            continue;
        modifier->LoadFromXML(mod);
        mModifiers.push_back(std::move(modifier));
    }
    RebuildCallLists();
    NPXmlHelper::ImportValue(element, "WaitChildFX", WaitChildFX);
    NPXmlHelper::ImportValue(element, "PassOnColor", PassOnColor);
    NPXmlHelper::ImportValue(element, "ChildFxFile", ChildFxFile);
    mChildTemplate.reset();
    // Sources inside a sub-effect load no child, which limits nesting to one level and stops a
    // file that names itself from loading without end.
    if (!ChildFxFile.empty() && !OwnerIsSubEffect()) {
        std::shared_ptr<NPParticleSFX> child(new NPParticleSubSFX(), NPDeleteThis());
        if (!child->LoadFromXML(NPStringUtil::UnicodeToUTF8(ChildFxFile)))
            return false;
        // Each slot gets its own child instance, so the totals multiply: 200 slots with children
        // of 50 particles make 10000. The 64-bit sum keeps the product from wrapping at 32 bits.
        uint64_t childAmount = 0;
        for (const auto& source : child->GetSources())
            childAmount += source->GetMaxAmount();
        if (childAmount * MaxAmount > kMaxChildParticles)
            return false;
        mChildTemplate = std::move(child);
    }
    return true;
}

// SpawnRate and MaxAmount are written each time, other settings only when they differ from the
// value tested here. That value must match what a fresh source starts with, or the setting changes
// on reload.
bool NPParticleCommonSRC::SaveIntoXML(TiXmlNode* element) const
{
    if (!Name.empty())
        NPXmlHelper::ExportAttri(element->ToElement(), "Name", Name);
    NPXmlHelper::ExportValue(element, "SpawnRate", SpawnRate);
    NPXmlHelper::ExportValue(element, "MaxAmount", MaxAmount);
    if (XFormMode != 0)
        NPXmlHelper::ExportValue(element, "XFormMode", XFormMode);
    if (BoundMode != 0)
        NPXmlHelper::ExportValue(element, "BoundMode", BoundMode);
    if (AutoUpDir)
        NPXmlHelper::ExportValue(element, "AutoUpDir", AutoUpDir);
    if (InitDelayTime != 0.0f)
        NPXmlHelper::ExportValue(element, "InitDelayTime", InitDelayTime);
    if (LoopDelayTime != 0.0f)
        NPXmlHelper::ExportValue(element, "LoopDelayTime", LoopDelayTime);
    if (Duration != 0.0f)
        NPXmlHelper::ExportValue(element, "Duration", Duration);
    if (TimeScale != 1.0f)
        NPXmlHelper::ExportValue(element, "TimeScale", TimeScale);
    if (RepeatTimes != 1)
        NPXmlHelper::ExportValue(element, "RepeatTimes", RepeatTimes);
    if (MaxExtraBrust != 0)
        NPXmlHelper::ExportValue(element, "MaxExtraBrust", MaxExtraBrust);
    if (MinExtraBrust != 0)
        NPXmlHelper::ExportValue(element, "MinExtraBrust", MinExtraBrust);
    if (Scale != 1.0f)
        NPXmlHelper::ExportValue(element, "Scale", Scale);
    if (!ChildFxFile.empty())
        NPXmlHelper::ExportValue(element, "ChildFxFile", ChildFxFile);
    if (WaitChildFX)
        NPXmlHelper::ExportValue(element, "WaitChildFX", WaitChildFX);
    if (PassOnColor)
        NPXmlHelper::ExportValue(element, "PassOnColor", PassOnColor);
    for (const auto& modifier : mModifiers) {
        auto* mod = new TiXmlElement("MOD");
        // The document takes ownership of the linked element, so it is not deleted here.
        element->LinkEndChild(mod);
        modifier->SaveIntoXML(mod);
    }
    return true;
}

void NPParticleCommonSRC::Clone(const NPParticleCommonSRC& from)
{
    SpawnRate = from.SpawnRate;
    if (MaxAmount != from.MaxAmount) {
        DeleteParticles();
        MaxAmount = from.MaxAmount;
    }
    XFormMode = from.XFormMode;
    BoundMode = from.BoundMode;
    InitDelayTime = from.InitDelayTime;
    LoopDelayTime = from.LoopDelayTime;
    Duration = from.Duration;
    RepeatTimes = from.RepeatTimes;
    TimeScale = from.TimeScale;
    MinExtraBrust = from.MinExtraBrust;
    MaxExtraBrust = from.MaxExtraBrust;
    AutoUpDir = from.AutoUpDir;
    WaitChildFX = from.WaitChildFX;
    PassOnColor = from.PassOnColor;
    // The template is shared between both sources; each makes its own instances from it when its
    // pool is built.
    mChildTemplate = from.mChildTemplate;
    // Modifiers carry running state, so each is copied. Attach appends them in order after those
    // already held.
    for (const auto& modifier : from.mModifiers)
        Attach(modifier->Clone());
}
