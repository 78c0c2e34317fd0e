#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NP2DSRenderPool.h"
#include "NP2DSTransRef.h"
#include "NPOwned.h"
#include "NPOwnedVector.h"

class NP2DSFrame;
class NP2DSImageRef;
class NPParticleSFX;

// One frame shown with a transform: the key frame of an actor layer (its
// Time in ticks, Smooth blending to the next key, and the Event, Sound and
// particle effect fired when playback reaches it) and the frame child of a
// scene layer. It draws through its own copies of the frame's image
// references and records what it draws in a render pool that it replays
// while matrix, parameters and frame stay equal.
class NP2DSFrameRef : public NP2DSTransRef
{
    NP_DECLARE_RTTI

public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    explicit NP2DSFrameRef(NP2DSAssetFile* file);
    // Deletes the copies, the particle effect and the render pool.
    ~NP2DSFrameRef() override;

    // Nothing when both equal the held ones; else store them and Synch.
    void SetFrame(uint32_t frameFile, uint32_t frameId);
    // The frame, loading its file on first use; null when it can't be had.
    NP2DSFrame* GetFrame() const;
    // Blends the free quads of the copies between a's and b's frames.
    void SetMorph(const NP2DSFrameRef* a, const NP2DSFrameRef* b, float t);

    void Clone(NPObjectRef* source) override;
    void LoadXml(TiXmlElement* node) override;
    void SaveXml(TiXmlElement* node) override;
    void SaveBin(NPStream& stream) override;
    bool LoadBin(NPStream& stream) override;
    NPRect GetOrignBounding() override;
    bool WasPointInside(int32_t x, int32_t y) override;
    // Rebuilds the copies from the current frame.
    void Synch() override;
    void SubRender(const NPMatrix4x4& matrix, const RParam& parent) override;
    void CalFinalM(const NPMatrix4x4& matrix) override;
    void CalRParam(const RParam& parent) override;

    NPParticleSFX* GetParticle() const { return m_pParticle.get(); }
    const NPOwnedVector<NP2DSImageRef>& GetCopies() const { return m_copies; }
    bool IsPoolInvalid() const { return m_bPoolInvalid; }
    // How many times the pool was recorded (not replayed) since construction.
    uint32_t GetRecordCount() const { return m_uRecords; }

    uint32_t m_uFrameFile = kNone;
    uint32_t FrameID = kNone;
    std::string Gfxfile;
    uint16_t Time = 0; // ticks
    bool Smooth = false;
    std::string Event;
    std::string Sound;

private:
    // Makes the particle effect from Gfxfile when it is set.
    void LoadParticle();

    NPOwned<NPParticleSFX> m_pParticle;
    bool m_bPoolInvalid = true;
    std::unique_ptr<NP2DSRenderPool> m_pPool;
    NPOwnedVector<NP2DSImageRef> m_copies;
    uint32_t m_uRecords = 0;
};
