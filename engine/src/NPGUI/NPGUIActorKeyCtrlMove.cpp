/*
 * Applies a key-frame animation to a control. SetActorKeyVec copies the keys and value arrays; on
 * each UpdateControl the base's CurrentSegment turns the tick into two key indices and a fraction,
 * Pick blends the values between them, and the result is written to the control only if it differs
 * from what is there.
 */
#include "NPGUIActorKeyCtrlMove.h"

#include <cmath>

#include "NPGUIActorKeyData.h"
#include "NPGUIControl.h"
#include "NPMathWrap.h"

namespace {
// Eased (sine) or linear blend of one float.
float Blend(float a, float b, float t, bool soft)
{
    // Half way from 0 to 10 the linear blend gives 5 and the eased one 10 * sin(45 degrees), about
    // 7.07: it starts fast and slows towards the next key.
    return soft ? a + (b - a) * std::sin(t * NPMathWrap::PIHalf) : a + t * (b - a);
}

// Has no general body, so a new value type needs its own specialisation. A negative n means there
// is no next key to blend with, and value i is returned as it is.
template <class T>
T Pick(const std::vector<T>& values, size_t i, int n, float t, bool soft);

template <>
float Pick(const std::vector<float>& v, size_t i, int n, float t, bool soft)
{
    return n < 0 ? v[i] : Blend(v[i], v[static_cast<size_t>(n)], t, soft);
}

template <>
NPVector2 Pick(const std::vector<NPVector2>& v, size_t i, int n, float t, bool soft)
{
    if (n < 0)
        return v[i];
    const NPVector2& a = v[i];
    const NPVector2& b = v[static_cast<size_t>(n)];
    return NPVector2(Blend(a.x, b.x, t, soft), Blend(a.y, b.y, t, soft));
}

template <>
NPVector3 Pick(const std::vector<NPVector3>& v, size_t i, int n, float t, bool soft)
{
    if (n < 0)
        return v[i];
    const NPVector3& a = v[i];
    const NPVector3& b = v[static_cast<size_t>(n)];
    return NPVector3(Blend(a.x, b.x, t, soft), Blend(a.y, b.y, t, soft), Blend(a.z, b.z, t, soft));
}

template <>
NPColor Pick(const std::vector<NPColor>& v, size_t i, int n, float t, bool soft)
{
    if (n < 0)
        return v[i];
    const NPColor& a = v[i];
    const NPColor& b = v[static_cast<size_t>(n)];
    return NPColor(Blend(a.r, b.r, t, soft), Blend(a.g, b.g, t, soft), Blend(a.b, b.b, t, soft),
                   Blend(a.a, b.a, t, soft));
}

template <>
NPGUIUnitVec2 Pick(const std::vector<NPGUIUnitVec2>& v, size_t i, int n, float t, bool soft)
{
    if (n < 0)
        return v[i];
    const NPGUIUnitVec2& a = v[i];
    const NPGUIUnitVec2& b = v[static_cast<size_t>(n)];
    return NPGUIUnitVec2(Blend(a.x.k, b.x.k, t, soft), Blend(a.x.b, b.x.b, t, soft), Blend(a.y.k, b.y.k, t, soft),
                         Blend(a.y.b, b.y.b, t, soft));
}
} // namespace

void NPGUIActorKeyCtrlMove::SetActorKeyVec(const NPGUIActorKeyData& data)
{
    // Only the animation is replaced; the playing state, tick and time stay as they are until
    // Reset is called.
    m_bSoft = data.Soft;
    m_bLoop = data.Loop;
    m_keyFrames = data.Frame;
    m_trans = data.Trans;
    m_color = data.Color;
    m_scale = data.Scale;
    m_alpha = data.Alpha;
    m_angle = data.Angle;
}

void NPGUIActorKeyCtrlMove::Clear()
{
    NPGUIActorKeyCtrlBase::Clear();
    m_trans.clear();
    m_color.clear();
    m_scale.clear();
    m_alpha.clear();
    m_angle.clear();
}

void NPGUIActorKeyCtrlMove::UpdateControl()
{
    NPGUIControl* c = GetControl();
    Segment s;
    // At the end of a pass the base calls this with a tick past the last key. The segment then has
    // n = -1, so the last key's values are applied unblended.
    if (c == nullptr || !CurrentSegment(s))
        return;
    if (Matches(m_trans.size())) {
        NPGUIUnitVec2 p = Pick(m_trans, s.i, s.n, s.t, m_bSoft);
        // Alignment owns the axes it aligns.
        if (c->m_uAlignHorz != 0)
            p.x = c->m_RenderPT.x;
        if (c->m_uAlignVert != 0)
            p.y = c->m_RenderPT.y;
        // Compared after the aligned axes were put back, so a control aligned both ways gets no
        // change event from this track.
        if (p != c->m_RenderPT) {
            c->m_RenderPT = p;
            NPGUIEventArgs args(c);
            c->OnRenderPTChanged(args);
        }
    }
    if (Matches(m_color.size())) {
        const NPColor v = Pick(m_color, s.i, s.n, s.t, m_bSoft);
        if (v != c->m_Color) {
            c->m_Color = v;
            // The colour, alpha, scale and angle tracks each recalculate on their own change, so a
            // tick that changes two of them does it twice.
            c->RecalcRecur();
        }
    }
    if (Matches(m_alpha.size())) {
        // With keys 0, 10 and 30, tick 15 lies a quarter of the way from key 1 to key 2. An alpha
        // going from 1 to 0 there is 0.75 when linear and about 0.62 when soft.
        const float v = Pick(m_alpha, s.i, s.n, s.t, m_bSoft);
        if (v != c->m_fAlpha) {
            c->m_fAlpha = v;
            c->RecalcRecur();
        }
    }
    if (Matches(m_scale.size())) {
        const NPVector2 v = Pick(m_scale, s.i, s.n, s.t, m_bSoft);
        if (v != c->m_Scale) {
            c->m_Scale = v;
            c->RecalcRecur();
        }
    }
    if (Matches(m_angle.size())) {
        const NPVector3 v = Pick(m_angle, s.i, s.n, s.t, m_bSoft);
        if (v != c->m_Angle) {
            c->m_Angle = v;
            c->RecalcRecur();
        }
    }
}
