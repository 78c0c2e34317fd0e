#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NPCommonParticle.h"
#include "NPOwned.h"
#include "NPParticleMOD.h"
#include "NPRTTI.h"

class TiXmlNode;
class NPParticleSFX;
class NPParticleEventObserver;

// A particle emitter: a fixed pool of particle records, the modifiers that
// seed and drive them, and a clock of delay, spawning phase and repeats.
// Its effect (mOwner) gives it the frame time and transform. It draws
// nothing itself; NPParticleSpriteSRC does.
//
// Pool invariant: mIndices holds every slot number once; the first
// mLiveCount entries are the live particles in update order. Records never
// move; killing swaps index entries.
class NPParticleCommonSRC
{
public:
    // State bits of mFlags.
    static constexpr uint32_t kRunning = 1;
    static constexpr uint32_t kFinishing = 2;
    static constexpr uint32_t kHidden = 4;
    static constexpr uint32_t kRebuild = 8;
    static constexpr uint32_t kWaiting = 16;

    // XFormMode values: 0 local, 1 world; others draw as world, spawn as local.
    static constexpr uint32_t kLocalSpace = 0;
    static constexpr uint32_t kWorldSpace = 1;

    // Largest pool a source accepts. Effect files may come from downloaded
    // updates: a damaged MaxAmount must not allocate gigabytes.
    static constexpr uint32_t kMaxAmountLimit = 16384;
    // Largest number of particles one source's child effects may hold
    // together (MaxAmount x the child's pool sizes).
    static constexpr uint64_t kMaxChildParticles = 1u << 20;

    static const NPRTTI sRTTI;

    NPParticleCommonSRC();
    NPParticleCommonSRC(const NPParticleCommonSRC&) = delete;
    NPParticleCommonSRC& operator=(const NPParticleCommonSRC&) = delete;
    virtual ~NPParticleCommonSRC();

    virtual const NPRTTI* GetRTTI() const { return &sRTTI; }
    virtual void Active();
    virtual void Finish(bool immediately);
    virtual void Prefetch();
    virtual void Render();
    virtual void Update();
    // Index -1 (or past the end) appends; a running source restarts.
    void Attach(std::unique_ptr<NPParticleMOD> modifier, long index = -1);
    // Hands the modifier back to the caller; a running source restarts.
    std::unique_ptr<NPParticleMOD> Detach(NPParticleMOD* modifier);
    void AppendObserver(NPParticleEventObserver* observer);
    void RemoveObserver(NPParticleEventObserver* observer);
    // False when a key is out of bounds or the child effect fails to load.
    virtual bool LoadFromXML(TiXmlNode* element);
    virtual bool SaveIntoXML(TiXmlNode* element) const;
    // False (nothing changed) for a count above kMaxAmountLimit.
    bool SetMaxAmount(uint32_t count);
    virtual void Clone(const NPParticleCommonSRC& from);

    // Tile count of the source's texture grid (sprite sources); at least 1.
    virtual uint32_t GetTileCount() const { return 1; }

    uint32_t GetFlags() const { return mFlags; }
    bool IsRunning() const { return (mFlags & kRunning) != 0; }
    bool IsHidden() const { return (mFlags & kHidden) != 0; }
    void SetFlag(uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    uint32_t GetLiveCount() const { return mLiveCount; }
    uint32_t GetLoop() const { return mLoop; }
    float GetTime() const { return mTime; }
    float GetSpawnAccumulator() const { return mSpawnAccumulator; }
    float GetDeltaTime() const { return mDeltaTime; }
    uint32_t GetStride() const { return mStride; }
    uint32_t GetMaxAmount() const { return MaxAmount; }
    const NPParticleSFX* GetChildTemplate() const { return mChildTemplate.get(); }
    const std::vector<std::unique_ptr<NPParticleMOD>>& GetModifiers() const { return mModifiers; }
    // The live particle at update position i (< GetLiveCount()).
    NPCommonParticle* GetLiveParticle(uint32_t i) { return Slot(mIndices[i]); }

    NPParticleSFX* mOwner = nullptr; // not owned

    std::wstring Name;
    float SpawnRate = 25.0f; // particles per second
    uint32_t XFormMode = kLocalSpace;
    uint32_t BoundMode = 0; // kept, no behaviour
    bool AutoUpDir = false;
    uint32_t MaxExtraBrust = 0;
    uint32_t MinExtraBrust = 0;
    float Scale = 1.0f;
    float InitDelayTime = 0.0f; // seconds
    float LoopDelayTime = 0.0f;
    float Duration = 0.0f; // spawning seconds per run; 0 or less: no end
    float TimeScale = 1.0f;
    uint32_t RepeatTimes = 1; // 0 repeats forever
    std::wstring ChildFxFile;
    bool WaitChildFX = false;
    bool PassOnColor = false;

protected:
    NPCommonParticle* Slot(uint32_t slot)
    {
        return reinterpret_cast<NPCommonParticle*>(mParticles.get() + static_cast<size_t>(slot) * mStride);
    }
    virtual void CreateParticles();
    void DeleteParticles();
    virtual void SpawnParticles(float dt);
    virtual void UpdateParticle(float dt);
    // How many positions ahead of its turn a live record is asked for.
    static constexpr uint32_t kPrefetchAhead = 8;
    void Kill(uint32_t i);
    virtual void PrepUpdate() {}
    virtual void PostUpdate(NPCommonParticle* particle, float dt);
    virtual void InvalidGraphics() = 0;
    virtual void UpdateChildFX(NPCommonParticle* particle);
    bool Dead(NPCommonParticle* particle);
    static void ComputeParticleDirUp(NPCommonParticle* particle);
    bool OwnerIsSubEffect() const;
    void SpawnOne(float interval, float scale, bool addAngle);
    void RebuildCallLists();

    uint32_t MaxAmount = 200;
    std::unique_ptr<unsigned char[]> mParticles; // MaxAmount records of mStride bytes
    uint32_t mStride = sizeof(NPCommonParticle);
    std::unique_ptr<uint32_t[]> mIndices;
    std::vector<NPOwned<NPParticleSFX>> mChildInstances; // one per slot with a child template
    float mTime = 0.0f;                                  // scaled seconds since Active
    float mSpawnAccumulator = 0.0f;                      // scaled seconds not yet spawned
    uint32_t mFlags = 0;
    uint32_t mLoop = 1; // number of the current run
    uint32_t mLiveCount = 0;
    std::vector<NPParticleEventObserver*> mObservers; // not owned
    std::vector<std::unique_ptr<NPParticleMOD>> mModifiers;
    // The modifiers whose Born (Tick) does something, in list order; rebuilt
    // whenever mModifiers changes.
    std::vector<NPParticleMOD*> mBorners;
    std::vector<NPParticleMOD*> mTickers;
    float mDeltaTime = 0.0f; // scaled step of the current update
    bool mFirstUpdate = false;
    bool mFirstSpawn = false;
    // The child template, loaded by a template's source and shared with its
    // clones; shared ownership keeps it alive while any instance plays.
    std::shared_ptr<NPParticleSFX> mChildTemplate;
};
