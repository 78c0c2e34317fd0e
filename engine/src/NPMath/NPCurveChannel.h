#pragma once

#include <cstdint>
#include <vector>

// One key of a curve. Enter and Leave are stored as tangents of the entry
// and exit angles so that sampling needs no trigonometry.
struct NPCurveControlPoint
{
    enum Mode : uint32_t
    {
        kLinear = 0,
        kBezier = 1,
        kStep = 2,
    };

    uint32_t Mode = kLinear; // how the segment starting at this key is drawn
    float Key = 0.0f;        // position on the axis (a particle's age)
    float Ret = 0.0f;        // value at Key
    float Enter = 0.0f;
    float Leave = 0.0f;
};

// A key-framed curve over a particle's normalised age. Points stay sorted
// by Key; points with equal keys keep the order they were added in. The
// last interpolated sample is cached, so Sample mutates: one curve is
// sampled by one modifier of one source at a time.
class NPCurveChannel
{
public:
    // Value of a segment whose Mode is unknown: the largest finite float.
    static constexpr float kBadSegment = 3.4028235e38f;

    void Delete();
    void Append(const NPCurveControlPoint& point);
    // Clamped to the first and last key outside them; 0 for an empty curve.
    float Sample(float x);
    static float Sample(float x, const NPCurveControlPoint& a, const NPCurveControlPoint& b);

    const std::vector<NPCurveControlPoint>& GetPoints() const { return m_points; }
    float GetLastKey() const { return m_fLastKey; }

private:
    void ResetCache();

    std::vector<NPCurveControlPoint> m_points;
    uint32_t m_uSegmentStart = 0;
    uint32_t m_uSegmentEnd = 1;
    float m_fLastKey = -1.0f;
    float m_fLastRet = 0.0f;
};
