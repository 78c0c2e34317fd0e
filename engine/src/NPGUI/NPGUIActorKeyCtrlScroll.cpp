/*
 * Drives a scroll position and a bar opacity from key frames. UpdateControl works out both values
 * from the base's current segment and passes them to virtual setters, which the vertical and
 * horizontal subclasses forward to their own axis of the scroll target.
 */
#include "NPGUIActorKeyCtrlScroll.h"

#include <cmath>

#include "NPGUIControl.h"
#include "NPGUIScrollTarget.h"
#include "NPMathWrap.h"

NPGUIActorKeyCtrlScroll::NPGUIActorKeyCtrlScroll(NPGUIControl* control)
    : NPGUIActorKeyCtrlBase(control), m_pScrollable(dynamic_cast<NPGUIScrollTarget*>(control))
{}

void NPGUIActorKeyCtrlScroll::Clear()
{
    NPGUIActorKeyCtrlBase::Clear();
    m_values.clear();
    m_barAlpha.clear();
}

void NPGUIActorKeyCtrlScroll::UpdateControl()
{
    Segment s;
    // The subclass accessors use m_pScrollable unchecked and rely on this test.
    if (m_pScrollable == nullptr || !CurrentSegment(s))
        return;
    if (Matches(m_values.size())) {
        long v = m_values[s.i];
        if (s.n >= 0) {
            const float span = static_cast<float>(m_values[static_cast<size_t>(s.n)]) - static_cast<float>(v);
            // The eased step is cut to a whole number: from 100 to 200 at t = 0.5 it is 70, giving
            // 170. The exact end value comes once the tick reaches that key.
            v += static_cast<long>(std::sin(s.t * NPMathWrap::PIHalf) * span);
        }
        SetValue(v);
    }
    if (Matches(m_barAlpha.size())) {
        const float a = m_barAlpha[s.i];
        const float alpha = s.n < 0 ? a : a + s.t * (m_barAlpha[static_cast<size_t>(s.n)] - a);
        if (alpha != GetBarAlpha()) {
            SetBarAlpha(alpha);
            GetControl()->Redraw();
        }
    }
}

void NPGUIActorKeyCtrlVScroll::SetValue(long value)
{
    m_pScrollable->SetVScrollValue(value);
}

float NPGUIActorKeyCtrlVScroll::GetBarAlpha() const
{
    return m_pScrollable->GetVScrollBarAlpha();
}

void NPGUIActorKeyCtrlVScroll::SetBarAlpha(float alpha)
{
    m_pScrollable->SetVScrollBarAlpha(alpha);
}

void NPGUIActorKeyCtrlHScroll::SetValue(long value)
{
    m_pScrollable->SetHScrollValue(value);
}

float NPGUIActorKeyCtrlHScroll::GetBarAlpha() const
{
    return m_pScrollable->GetHScrollBarAlpha();
}

void NPGUIActorKeyCtrlHScroll::SetBarAlpha(float alpha)
{
    m_pScrollable->SetHScrollBarAlpha(alpha);
}
