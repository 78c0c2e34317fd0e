/*
 * Keeps a list of primitives with their draw settings and hands it whole to the batcher, which
 * copies the vertices, so one recording can be replayed frame after frame. DelElement must come
 * before a new recording, or the new elements join the old. SetElementAngle turns the recorded
 * vertices in place, so it belongs after the recording, and a second call turns them again.
 */
#include "NP2DSRenderPool.h"

#include <cstring>

#include "NP2DSRenderStep.h"
#include "NPMathWrap.h"
#include "NPMatrix4x4.h"

NP2DSRenderPool::~NP2DSRenderPool() = default;

void NP2DSRenderPool::AddElement(uint32_t type, const Vertex* vertices, uint16_t count, uint32_t texture,
                                 uint32_t program, uint32_t filter, uint32_t srcABM, uint32_t dstABM)
{
    // Four is the room in an element; a larger count would copy past its end.
    if (!vertices || count < 2 || count > 4)
        return;
    // An element of an earlier recording is written over: a control records
    // anew each frame it changes, and a fresh allocation per primitive cost
    // as much as drawing it.
    if (m_elements.size() == m_owned.size())
        m_owned.push_back(std::make_unique<RenderElem>());
    // The count in use is also the index of the next free element: with 3 in use of 5 made, index
    // 3 is taken.
    RenderElem* elem = m_owned[m_elements.size()].get();
    *elem = RenderElem();
    elem->type = type;
    elem->program = program;
    elem->filter = filter;
    elem->srcABM = srcABM;
    elem->dstABM = dstABM;
    elem->texture = texture;
    std::memcpy(elem->vertices, vertices, sizeof(Vertex) * count);
    m_elements.push_back(elem);
}

void NP2DSRenderPool::AddElementToMgr() const
{
    // Most controls record into one of their pools only.
    NP2DSRenderStep* step = NP2DSRenderStep::sInstance;
    if (step != nullptr && !m_elements.empty())
        step->AddRecorded(m_elements);
}

void NP2DSRenderPool::DelElement()
{
    m_elements.clear();
    m_bInvalid = false;
}

void NP2DSRenderPool::SetElementAngle(const NPVector3& angle, const NPVector2& pivot)
{
    if (angle == NPVector3::Zero)
        return;
    NPMatrix4x4 t = NPMatrix4x4::Identity;
    t.m[12] = -pivot.x;
    t.m[13] = -pivot.y;

    const float degrees = angle.x != 0.0f ? angle.x : (angle.y != 0.0f ? angle.y : angle.z);
    const float radians = degrees * NPMathWrap::PI / 180.0f;
    const float s = NPMathWrap::Sin(radians);
    const float c = NPMathWrap::Cos(radians);
    NPMatrix4x4 r = NPMatrix4x4::Identity;
    if (angle.x != 0.0f) {
        r.At(1, 1) = c;
        r.At(1, 2) = -s;
        r.At(2, 1) = s;
        r.At(2, 2) = c;
    } else if (angle.y != 0.0f) {
        r.At(0, 0) = c;
        r.At(0, 2) = s;
        r.At(2, 0) = -s;
        r.At(2, 2) = c;
    } else {
        r.At(0, 0) = c;
        r.At(0, 1) = -s;
        r.At(1, 0) = s;
        r.At(1, 1) = c;
    }
    // The shift applies first, then the turn, so a vertex at the pivot ends at 0, 0, -2048.
    const NPMatrix4x4 m = r * t;
    for (RenderElem* e : m_elements) {
        e->filter = 1;
        for (Vertex& v : e->vertices) {
            // Both are copied because v.x is overwritten before the other two sums need it.
            const float x = v.x, y = v.y;
            v.x = m.m[0] * x + m.m[4] * y + m.m[12];
            v.y = m.m[1] * x + m.m[5] * y + m.m[13];
            // The recorded z plays no part. This one lasts only while the batcher's depth test is
            // off; otherwise the batcher writes its own z from the submission order.
            v.z = m.m[2] * x + m.m[6] * y + m.m[14] - 2048.0f;
        }
    }
}
