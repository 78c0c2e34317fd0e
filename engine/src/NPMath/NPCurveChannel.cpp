/*
 * Keeps a curve's keys sorted and interpolates between the two that enclose a position. Append and
 * Delete reset the cached sample because it may no longer match the points, and Sample refills it
 * only when it interpolates a segment.
 */
#include "NPCurveChannel.h"

#include <cmath>

void NPCurveChannel::ResetCache()
{
    m_uSegmentStart = 0;
    m_uSegmentEnd = 1;
    m_fLastKey = -1.0f;
    m_fLastRet = 0.0f;
}

void NPCurveChannel::Delete()
{
    m_points.clear();
    ResetCache();
}

void NPCurveChannel::Append(const NPCurveControlPoint& point)
{
    ResetCache();
    auto at = m_points.begin();
    // Steps past equal keys as well: adding 5 to 1, 5, 9 inserts it just before 9.
    while (at != m_points.end() && !(at->Key > point.Key))
        ++at;
    m_points.insert(at, point);
}

float NPCurveChannel::Sample(float x)
{
    if (m_points.empty())
        return 0.0f;
    if (x == m_fLastKey)
        return m_fLastRet;
    const size_t n = m_points.size();
    if (m_points[0].Key >= x)
        return m_points[0].Ret;
    if (m_points[n - 1].Key <= x)
        return m_points[n - 1].Ret;
    for (size_t i = 0; i + 1 < n; ++i) {
        // The half-open range cannot match two equal keys, so the key difference that the other
        // Sample divides by is not zero here.
        if (m_points[i].Key <= x && x < m_points[i + 1].Key) {
            m_fLastKey = x;
            m_uSegmentStart = static_cast<uint32_t>(i);
            m_uSegmentEnd = static_cast<uint32_t>(i + 1);
            m_fLastRet = Sample(x, m_points[i], m_points[i + 1]);
            return m_fLastRet;
        }
    }
    // Only a NaN argument gets here: it compares false with every key.
    return m_points[n - 1].Ret;
}

float NPCurveChannel::Sample(float x, const NPCurveControlPoint& a, const NPCurveControlPoint& b)
{
    const float t = (x - a.Key) / (b.Key - a.Key);
    // The distance has no sign, so a positive Leave raises the curve even on a falling segment:
    // from 6 to 2 with Leave 0.5, p1 is 8.
    const float d = std::fabs(a.Ret - b.Ret);
    switch (a.Mode) {
    case NPCurveControlPoint::kLinear: return a.Ret * (1.0f - t) + b.Ret * t;
    case NPCurveControlPoint::kBezier: {
        // The control values move the end values by the stored tangents
        // times the value difference of the segment, not its key length.
        const float p0 = a.Ret, p1 = a.Ret + a.Leave * d, p2 = b.Ret + b.Enter * d, p3 = b.Ret;
        const float s = 1.0f - t;
        return p0 * s * s * s + 3.0f * p1 * t * s * s + 3.0f * p2 * t * t * s + p3 * t * t * t;
    }
    case NPCurveControlPoint::kStep: return a.Ret;
    default: return kBadSegment;
    }
}
