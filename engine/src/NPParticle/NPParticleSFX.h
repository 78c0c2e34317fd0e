#pragma once

#include "NPOwned.h"

#include <cstdint>
#include <string>

#include "NPNode.h"

// A particle effect: a node that owns its particle sources. This is the
// face the sprite system uses (frame references own one effect template per
// particle file, actor playback makes, starts, finishes, moves and draws
// instances of it); the sources, their modifiers and the effect file's
// contents belong to the particle library, which fills this class in. Until
// then an effect has no sources: it loads its file, keeps its name and
// flags, and draws nothing.
class NPParticleSFX : public NPNode
{
    NP_DECLARE_RTTI

public:
    // Bits of the flag word.
    static constexpr uint32_t kActive = 0x1;
    static constexpr uint32_t kFinishing = 0x2;

    NPParticleSFX() = default;
    // Removes every source, then destroys the node.
    ~NPParticleSFX() override;

    // Drops the current sources and builds new ones from the effect file at
    // `path` (update folder first). True when the file loaded and was read;
    // the effect then remembers the path and is named after it.
    virtual bool LoadFromXML(const std::string& path);

    // A new instance of this template's class with its name and copies of
    // its sources; null when the template is not instanceable.
    virtual NPOwned<NPParticleSFX> CreateInstance() const;

    // Restarts every source, elapsed time 0, active and not finishing.
    virtual void Active();
    // Nothing when inactive. At once: inactive. Otherwise the sources wind
    // down while the effect stays active with its finishing flag set.
    virtual void Finish(bool atOnce);

    void Update(float seconds) override;
    void Render() override;

    bool IsActive() const { return (m_uFlags & kActive) != 0; }
    bool IsFinishing() const { return (m_uFlags & kFinishing) != 0; }
    uint32_t GetFlags() const { return m_uFlags; }
    float GetElapsed() const { return m_fElapsed; }
    const std::string& GetPath() const { return m_strPath; }

    bool IsInstanceable() const { return m_bInstanceable; }
    void SetInstanceable(bool instanceable) { m_bInstanceable = instanceable; }

    // Marks the local transform changed after the caller wrote it.
    void MarkTransformChanged() { m_local.dirty = true; }

protected:
    virtual void RemoveAllSources() {}

    uint32_t m_uFlags = 0;
    float m_fElapsed = 0.0f; // seconds since Active
    bool m_bInstanceable = true;
    std::string m_strPath;
};
