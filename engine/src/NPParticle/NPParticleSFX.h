#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NPColor.h"
#include "NPMatrix4x4.h"
#include "NPNode.h"
#include "NPOwned.h"
#include "NPParticleCommonSRC.h"

// A particle effect: a node that plays its particle sources together. An
// effect loaded from a ".particle" file is a template (loaded bit); the game
// and sprite actors play copies made by CreateInstance, each with its own
// pools. The file has one top-level "NPParticleSpriteSRC" element per
// source and no root element.
class NPParticleSFX : public NPNode
{
    NP_DECLARE_RTTI

public:
    // Bits of the flag word.
    static constexpr uint32_t kRunning = 1;
    static constexpr uint32_t kLoop = 4;   // set and cleared by callers
    static constexpr uint32_t kLoaded = 8; // a template
    static constexpr uint32_t kFrozen = 16;
    static constexpr uint32_t kFinishing = 32;

    NPParticleSFX() = default;
    ~NPParticleSFX() override;

    void Update(float dt) override;
    void Render() override;
    // Nothing when not running. At once: stopped, particles gone. Otherwise
    // running and finishing until no source runs.
    virtual void Finish(bool immediately);
    // Restarts every source; time step 0, finishing cleared, running set.
    virtual void Active();
    // Index -1 or the source count appends; a smaller index inserts before
    // that source; any other index appends. Nothing when already attached.
    void Attach(std::unique_ptr<NPParticleCommonSRC> source, int index = -1);
    // Hands the source back (null when not attached).
    std::unique_ptr<NPParticleCommonSRC> Detach(NPParticleCommonSRC* source);
    // Clears every state bit and destroys every source.
    void Delete();
    // Writes the effect file atomically; false when it cannot be written.
    bool SaveIntoXML(const std::string& path) const;
    // Reads the effect file (update folder first). False, and the effect
    // left empty and not loaded, when the file cannot be read or a source
    // fails; top-level elements of other names are skipped.
    virtual bool LoadFromXML(const std::string& path);

    // A new stopped copy sharing the parsed sources; null unless loaded.
    NPOwned<NPParticleSFX> CreateInstance() const;
    void Prefetch();

    bool IsActive() const { return (mFlags & kRunning) != 0; }
    bool IsFinishing() const { return (mFlags & kFinishing) != 0; }
    bool IsLoaded() const { return (mFlags & kLoaded) != 0; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlag(uint32_t bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
    const std::string& GetPath() const { return mFileName; }
    float GetDeltaTime() const { return mDeltaTime; }
    const NPMatrix4x4& GetEmitterMatrix() const { return mEmitterMatrix; }
    float GetAngle() const { return mAngle; }
    const std::vector<std::unique_ptr<NPParticleCommonSRC>>& GetSources() const { return mSources; }
    // Whether this is a sub-effect (exactly NPParticleSubSFX's record).
    bool IsSubEffect() const;

    // Marks the local transform changed after the caller wrote it.
    void MarkTransformChanged() { m_local.dirty = true; }

protected:
    virtual NPOwned<NPParticleSFX> MakeEmpty() const;
    // World transform, emitter matrix and angle.
    void RefreshTransform(float dt);

    float mDeltaTime = 0.0f; // seconds of the current Update; 0 while frozen and after Active
    uint32_t mFlags = 0;
    std::vector<std::unique_ptr<NPParticleCommonSRC>> mSources; // update and drawing order
    std::string mFileName;
    NPMatrix4x4 mEmitterMatrix = NPMatrix4x4::Identity; // world rotation, unit scale, world position
    float mAngle = 0.0f;                                // world rotation in degrees
    bool m_bTransformValid = false;                     // the world transform was computed and nothing changed since
};

// A particle's child effect: its transform and colour follow the particle.
// Its own sources load no child effects (one level deep).
class NPParticleSubSFX : public NPParticleSFX
{
    NP_DECLARE_RTTI

public:
    NPMatrix4x4 mParentMatrix = NPMatrix4x4::Identity;
    NPColor mColor = NPColor(1.0f, 1.0f, 1.0f, 1.0f);

protected:
    NPOwned<NPParticleSFX> MakeEmpty() const override;
};
