#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NP2DSTransRef.h"
#include "NPOwned.h"
#include "NPOwnedVector.h"

class NP2DSActor;
class NP2DSFrameRef;
class NPParticleSFX;

// A playing instance of an actor. Each Update advances the clock by the
// frame time (whole milliseconds), picks every layer's current key frame
// (blended towards the next one when it is Smooth), lets the Lead layer
// move the instance, and collects the events, sounds and particle effects
// of the key frames whose time fell into the window (previous elapsed,
// elapsed]. The owner starts playback by setting m_bPlaying and reads the
// event and sound lists after Update.
class NP2DSActorRef : public NP2DSTransRef
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    explicit NP2DSActorRef(NP2DSAssetFile* file);
    NP2DSActorRef(uint32_t actorFile, uint32_t actorId, NP2DSAssetFile* file);
    // Deletes the current frame references and the particle instances.
    ~NP2DSActorRef() override;

    // Nothing when both equal the held ones. Otherwise stores them, resizes
    // the per-layer state, drops the particle instances, resets the local
    // placement and BColor, and picks every layer's key frame.
    void SetActor(uint32_t actorFile, uint32_t actorId);
    // Null when either id is kNone or the file or actor can't be had.
    NP2DSActor* GetActor() const;
    // Clock to 0 and every particle instance finished at once; the playing
    // flag stays.
    void Reset();

    // The last key frame of the layer with Time <= tick, or null.
    NP2DSFrameRef* GetCurrFrameRef(uint32_t layer) const;
    // The first key frame of the layer with Time > tick, or null.
    NP2DSFrameRef* GetNextFrameRef(uint32_t layer) const;
    // The frame reference the layer draws now (owned by this instance).
    NP2DSFrameRef* GetTempFrameRef(uint32_t layer) const;

    void Update(float seconds) override;
    bool WasPlayOver() const;

    void Clone(NPObjectRef* source) override;
    NPRect GetOrignBounding() override;
    bool WasPointInside(int32_t x, int32_t y) override;
    void Synch() override;
    void SubRender(const NPMatrix4x4& matrix, const RParam& parent) override;

    const std::vector<std::string>& GetEvents() const { return m_events; }
    const std::vector<std::string>& GetSounds() const { return m_sounds; }
    const NPOwnedVector<NPParticleSFX>& GetParticles() const { return m_particles; }

    uint32_t m_uActorFile = kNone;
    uint32_t m_uActorID = kNone;
    uint16_t m_uTickLength; // milliseconds per tick
    float m_fLastDt = 0.0f; // seconds
    bool m_bPlaying = false;
    uint16_t m_uTick = 0;
    uint32_t m_uPrevElapsed = 0;    // milliseconds
    uint32_t m_uElapsed = 0;        // milliseconds
    std::vector<bool> m_shown;      // per layer
    std::vector<uint32_t> m_olSkip; // per layer; non-zero leaves the layer out of the outline

private:
    // A layer's key frames around a tick: the last one in the list with
    // Time <= tick and the first one with Time > tick, either null (both
    // null without the actor or the layer).
    struct Keys
    {
        NP2DSFrameRef* cur = nullptr;
        NP2DSFrameRef* next = nullptr;
    };
    static Keys KeysAt(const NP2DSActor* actor, uint32_t layer, uint16_t tick);

    void CalTempFrameRef(uint32_t layer);
    // Makes the layer's frame reference from the actor's key frames at the
    // tick, unless it was made from the same ones (TempSource). The actor is
    // GetActor()'s, passed in by callers that looked it up already.
    void PickFrame(const NP2DSActor* actor, uint32_t layer);
    // Makes the per-layer vectors as long as the actor's layer list.
    void CalShowLayerVec();
    void FitLayers(const NP2DSActor* actor);

    void Collect(const NP2DSActor& actor);
    void PlaySound();
    void PlaySpark();
    void FinishParticles();
    void DeleteParticles();

    // What a layer's frame reference was last made from: the actor and its
    // layers' version, its current and next key frames and, while it blends
    // between them, the tick. The same again make the same frame reference, so a layer that
    // holds still (a settled tile) is not made anew each update and keeps
    // its recorded drawing.
    struct TempSource
    {
        const NP2DSActor* actor = nullptr;
        uint32_t layersVersion = 0; // keys made anew may lie where the old ones did
        const NP2DSFrameRef* cur = nullptr;
        const NP2DSFrameRef* next = nullptr;
        uint16_t tick = 0;
        bool made = false;

        bool operator==(const TempSource& o) const
        {
            return made && o.made && actor == o.actor && layersVersion == o.layersVersion && cur == o.cur &&
                   next == o.next && tick == o.tick;
        }
    };

    NPOwnedVector<NP2DSFrameRef> m_temps; // one per layer
    std::vector<TempSource> m_tempSources; // one per layer
    // The layers version (NP2DSActor::GetLayersVersion) of the still actor
    // whose keys made every layer's frame reference, in an update since the
    // last Synch; 0 when none did. Its updates then only move the clock.
    uint32_t m_uStillPicked = 0;
    std::vector<std::string> m_events;
    std::vector<std::string> m_sounds;
    NPOwnedVector<NPParticleSFX> m_particles; // one per effect name
};
