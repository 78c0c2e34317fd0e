#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "NPBase.h"
#include "NPVector2.h"
#include "NPVector3.h"

// A recording of batcher primitives that its owner (a GUI control, a frame
// reference) keeps between frames and replays into the batcher each frame.
class NP2DSRenderPool : public NPBase
{
public:
    // One vertex of every 2D primitive, 24 bytes: position in screen pixels,
    // texture coordinates, and the colour as bytes red, green, blue, alpha.
    struct Vertex : public NPBase
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        uint8_t a = 0;
    };

    // Recorded primitive types and the batcher entry that replays them.
    enum ElemType : uint32_t
    {
        kNALine = 0,
        kHALine = 1,
        kNARect = 2,
        kHARect = 3,
        kNAPoly = 4,
        kHAPoly = 5,
    };

    struct RenderElem
    {
        uint32_t type = 0;
        uint32_t program = 0;
        uint32_t filter = 0;
        uint32_t srcABM = 0;
        uint32_t dstABM = 0;
        uint32_t texture = 0xFFFFFFFFu;
        Vertex vertices[4];
    };

    NP2DSRenderPool() = default;
    virtual ~NP2DSRenderPool();
    NP2DSRenderPool(const NP2DSRenderPool&) = delete;
    NP2DSRenderPool& operator=(const NP2DSRenderPool&) = delete;

    // Records one primitive of `count` vertices (2, 3 or 4; others are
    // ignored).
    void AddElement(uint32_t type, const Vertex* vertices, uint16_t count, uint32_t texture, uint32_t program,
                    uint32_t filter, uint32_t srcABM, uint32_t dstABM);
    // Replays every element, in order, into the batcher.
    void AddElementToMgr() const;
    // Forgets every element and clears the invalid flag; the elements'
    // storage is kept for the next recording.
    void DelElement();

    bool WasInvalid() const { return m_bInvalid; }
    void SetInvalid(bool invalid) { m_bInvalid = invalid; }

    // Rotates the recorded vertices about one axis (x first, then y, then z,
    // the first non-zero angle, degrees) around the pivot, leaving them
    // relative to the pivot with z - 2048, and switches every element to
    // linear filtering. A zero angle changes nothing.
    void SetElementAngle(const NPVector3& angle, const NPVector2& pivot);

    const std::vector<RenderElem*>& GetElements() const { return m_elements; }

private:
    bool m_bInvalid = false;
    std::vector<std::unique_ptr<RenderElem>> m_owned; // every element made, in use or not
    std::vector<RenderElem*> m_elements; // the first of m_owned's elements, those in use, in order
};

static_assert(sizeof(NP2DSRenderPool::Vertex) == 24, "the batcher's vertex is 24 bytes");
