/*
 * Converts layout units to whole pixels and back. ToReal and ToUnit both scale by ReferenceLength,
 * so they match only when given the same stretch flag and desktop configuration.
 */
#include "NPGUIUnit.h"

#include <algorithm>
#include <cmath>

#include "NPConfig.h"

const NPGUIUnitVec2 NPGUIUnitVec2::Zero(0.0f, 0.0f, 0.0f, 0.0f);
const NPGUIUnitVec2 NPGUIUnitVec2::PositiveOne(1.0f, 0.0f, 1.0f, 0.0f);
const NPGUIUnitVec2 NPGUIUnitVec2::NegativeOne(-1.0f, 0.0f, -1.0f, 0.0f);

NPVector2 NPGUIUnitVec2::ReferenceLength(bool stretch)
{
    float w = NPConfig::mGUIDesktop.x;
    float h = NPConfig::mGUIDesktop.y;
    if (stretch)
        return NPVector2(w, h);
    // Shrinks the longer side to the design's aspect before the minimum is taken. A 1280x960
    // desktop with a 1280x720 design has rx 1 and ry 1.33, so h becomes 720 and both references
    // are 720 instead of 960.
    if (NPConfig::mGUIAdapter != 0 && NPConfig::mOriDesktop.x != 0.0f && NPConfig::mOriDesktop.y != 0.0f) {
        const float rx = w / NPConfig::mOriDesktop.x;
        const float ry = h / NPConfig::mOriDesktop.y;
        if (rx < ry)
            h = NPConfig::mOriDesktop.y * rx;
        else if (rx > ry)
            w = NPConfig::mOriDesktop.x * ry;
    }
    const float m = std::min(w, h);
    return NPVector2(m, m);
}

float NPGUIUnitVec2::RoundHalfAway(float v)
{
    // Values this large are whole already; NaN stays NaN. Either would
    // overflow the integer cast.
    if (!(std::fabs(v) < 4.0e18f))
        return v;
    // The cast truncates toward zero, so the half is added away from it: 2.5 becomes 3 and -2.5
    // becomes -3.
    const float r = v > 0.0f ? v + 0.5f : v - 0.5f;
    return static_cast<float>(static_cast<long long>(r));
}

NPVector2 NPGUIUnitVec2::ToReal(bool stretch) const
{
    const NPVector2 ref = ReferenceLength(stretch);
    // With a reference of 720, k 0.5 and b 10 give 370.
    return NPVector2(RoundHalfAway(x.b + ref.x * x.k), RoundHalfAway(y.b + ref.y * y.k));
}

NPGUIUnitVec2 NPGUIUnitVec2::ToUnit(bool stretch, const NPVector2& pixels)
{
    const NPVector2 ref = ReferenceLength(stretch);
    // A zero reference (no desktop configured) keeps the pixels absolute
    // rather than dividing by zero.
    NPGUIUnitVec2 u;
    u.x = ref.x != 0.0f ? NPGUIUnit(pixels.x / ref.x, 0.0f) : NPGUIUnit(0.0f, pixels.x);
    u.y = ref.y != 0.0f ? NPGUIUnit(pixels.y / ref.y, 0.0f) : NPGUIUnit(0.0f, pixels.y);
    return u;
}
