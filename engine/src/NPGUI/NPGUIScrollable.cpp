/*
 * Turns dragging into scrolled content on two axes and draws the scroll bars. A drag step goes
 * through SetValue, which raises a change event, and the handlers of that event copy the value
 * into the children's scroll offsets. On release, Throw loads a glide into the axis's key-frame
 * controller. UpdateSelf advances both controllers and, while nothing is held and the axis has no
 * animation playing, brings back a value outside the range, or else fades the bar. The range comes
 * from UpdateScrollRange, rerun when the content size, view size or padding changes.
 */
#include "NPGUIScrollable.h"

#include <cmath>

#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"

NP_IMPLEMENT_RTTI(NPGUIScrollable, NPGUIControl)

template class NPGUIPropertiesOf<NPGUIScrollable, NPGUIControl>;

namespace {
constexpr float kHalfPi = 1.5707963267948966f;
} // namespace

// One axis seen through references, so that both axes share one algorithm.
struct NPGUIScrollable::Axis
{
    // These refer to the control's own members, so an Axis passed by value still writes through to
    // the control.
    bool& on;
    bool& soft;
    bool& autoHide;
    int32_t& value;
    int32_t& max;
    float& alpha;
    NPGUIActorKeyCtrlScroll& ctrl;
    uint32_t event;
    bool vertical;
};

NPGUIScrollable::NPGUIScrollable(NPGUIWindow* window)
    : NPGUIPropertiesOf(window), m_hScrollCtrl(NPMakeOwned<NPGUIActorKeyCtrlHScroll>(this)),
      m_vScrollCtrl(NPMakeOwned<NPGUIActorKeyCtrlVScroll>(this))
{}

NPGUIScrollable::~NPGUIScrollable()
{
    // The controllers were built on this control, so they are dropped while it is still a complete
    // NPGUIScrollable, before its members and bases are torn down.
    m_hScrollCtrl.reset();
    m_vScrollCtrl.reset();
}

NPGUIScrollable::Axis NPGUIScrollable::AxisV()
{
    return Axis{m_bVScroll,    m_bVScrollSoft,  m_bVScrollAutoHide, m_iVScrollValue,
                m_iVScrollMax, m_fVScrollAlpha, *m_vScrollCtrl,     NPGUIEvent::VScrollChanged,
                true};
}

NPGUIScrollable::Axis NPGUIScrollable::AxisH()
{
    return Axis{m_bHScroll,    m_bHScrollSoft,  m_bHScrollAutoHide, m_iHScrollValue,
                m_iHScrollMax, m_fHScrollAlpha, *m_hScrollCtrl,     NPGUIEvent::HScrollChanged,
                false};
}

// Both dragging and outside callers change the value here. An unchanged value raises no event, and
// a changed one is stored before the event, so handlers already read the new value from the
// control.
void NPGUIScrollable::SetValue(Axis a, long value)
{
    if (!a.soft) {
        // Hard axis: the upper bound is applied last, so a negative maximum wins over 0.
        if (value < 1)
            value = 0;
        if (value > a.max)
            value = a.max;
    }
    const int32_t v = static_cast<int32_t>(value);
    if (v == a.value)
        return;
    a.value = v;
    Redraw();
    NPGUIEventArgs args(this);
    // Either axis carries its value in screenPoint.x; the vertical handler reads it from there
    // too, not from y.
    args.screenPoint.x = static_cast<float>(v);
    HandleEvent(a.event, args);
}

void NPGUIScrollable::SetVScrollValue(long value)
{
    SetValue(AxisV(), value);
}

void NPGUIScrollable::SetHScrollValue(long value)
{
    SetValue(AxisH(), value);
}

// Loads a two-key animation from the current value to the target. A target equal to the value, or
// no frames, returns early and leaves a running animation as it is.
void NPGUIScrollable::GlideTo(Axis a, int32_t target, int32_t frames, int32_t low, int32_t high)
{
    const int32_t v = a.value;
    if (target == v || frames <= 0)
        return;
    // Only a glide that starts inside [low, high] can be cut where it
    // leaves it; from outside (or with an empty interval, a negative
    // maximum) the crossing fraction is undefined and the glide runs whole.
    const bool inside = low <= high && v >= low && v <= high;
    if (inside && (target < low || target > high)) {
        // Cut where the eased curve crosses the bound, kGlideOvershoot
        // frames later; the snap back of UpdateSelf follows.
        const int32_t bound = target < low ? low : high;
        // The curve is a quarter sine, so asin of the share of the way to the bound gives the
        // share of the time. From 20 to -100 in 60 frames with low 0, the share is 20/120, crossed
        // at frame 6; with the overshoot the glide ends after 11 frames.
        const float s = std::asin(static_cast<float>(v - bound) / static_cast<float>(v - target)) / kHalfPi;
        const int32_t g = static_cast<int32_t>(static_cast<float>(frames) * s) + kGlideOvershoot;
        // The new target is the point the uncut curve reaches at that frame, so the start of the
        // motion keeps its speed: in the same example 20 - 34 = -14.
        target = v - static_cast<int32_t>(static_cast<float>(v - target) *
                                          std::sin(kHalfPi * static_cast<float>(g) / static_cast<float>(frames)));
        frames = g;
    }
    a.ctrl.Clear();
    a.ctrl.m_keyFrames = {0u, static_cast<uint32_t>(frames)};
    a.ctrl.m_values = {v, target};
    a.ctrl.SetPlay(true);
}

// Fills m_barAlpha and leaves m_values alone, which is how OnEventMouseDown tells a fade from a
// glide on the same controller.
void NPGUIScrollable::Fade(Axis a)
{
    a.ctrl.Clear();
    a.ctrl.m_keyFrames = {0u, static_cast<uint32_t>(kSnapFrames)};
    a.ctrl.m_barAlpha = {1.0f, 0.0f};
    a.ctrl.SetPlay(true);
}

void NPGUIScrollable::SetVScrollValueAnim(int32_t target, int32_t frames, int32_t low, int32_t high)
{
    GlideTo(AxisV(), target, frames, low, high);
}

void NPGUIScrollable::SetHScrollValueAnim(int32_t target, int32_t frames, int32_t low, int32_t high)
{
    GlideTo(AxisH(), target, frames, low, high);
}

void NPGUIScrollable::SetVScrollAlphaAnim()
{
    Fade(AxisV());
}

void NPGUIScrollable::SetHScrollAlphaAnim()
{
    Fade(AxisH());
}

// Content 500 high in a view of 300 gives a maximum of 200; content smaller than the view gives a
// negative one. The current value is not clamped here, so it may lie outside the new range until
// SnapBack moves it.
void NPGUIScrollable::UpdateScrollRange()
{
    const NPVector2 content = m_ClientSZ.ToReal(m_bAcceptSZLS);
    const NPVector2 view = m_RenderSZ.ToReal(m_bAcceptSZLS);
    m_iHScrollMax = static_cast<int32_t>(content.x - view.x);
    m_iVScrollMax = static_cast<int32_t>(content.y - view.y);
}

bool NPGUIScrollable::HoldsCapture() const
{
    const NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (desktop == nullptr || desktop->GetCatchCtrl() == nullptr)
        return false;
    const NPGUIControl* c = desktop->GetCatchCtrl();
    return c == this || WasDescendant(c);
}

void NPGUIScrollable::SnapBack(Axis a)
{
    // A throw, snap or fade in progress finishes first; restarting it on each update would hold it
    // at its first key.
    if (a.ctrl.IsPlaying())
        return;
    if (a.value < 0) {
        // A negative maximum (content smaller than the view) is the resting
        // place instead of 0.
        GlideTo(a, a.max < a.value ? a.max : 0, kSnapFrames, 0, a.max);
    } else if (a.value > a.max) {
        GlideTo(a, a.max, kSnapFrames, 0, a.max);
    } else if (a.autoHide && a.alpha != 0.0f) {
        Fade(a);
    }
}

void NPGUIScrollable::UpdateSelf(float dt)
{
    NPGUIControl::UpdateSelf(dt);
    m_hScrollCtrl->Update(dt);
    m_vScrollCtrl->Update(dt);
    // While the finger holds the control, the timers run and nothing snaps back or fades.
    // m_fIdleTime counts from the last drag step, m_fDragTime over the measured stretch of the
    // drag.
    if (HoldsCapture()) {
        m_fIdleTime += dt;
        m_fDragTime += dt;
        return;
    }
    SnapBack(AxisH());
    SnapBack(AxisV());
}

void NPGUIScrollable::Throw(Axis a, float drag)
{
    if (!a.on)
        return;
    if (a.value < 0) {
        GlideTo(a, a.max < a.value ? a.max : 0, kSnapFrames, 0, a.max);
    } else if (a.value <= a.max) {
        // Half the average finger speed in pixels per second.
        const int32_t speed = static_cast<int32_t>(drag / m_fDragTime);
        GlideTo(a, a.value - speed / 2, kThrowFrames, 0, a.max);
    } else {
        GlideTo(a, a.max, kSnapFrames, 0, a.max);
    }
}

void NPGUIScrollable::OnEventMouseDown(NPGUIEventArgs& args)
{
    Redraw();
    if (args.sender != nullptr) {
        // Has to be read before the controllers are cleared below. A press that catches moving
        // content suppresses the click on the pressed control; a mere bar fade does not.
        const bool gliding = (m_hScrollCtrl->IsPlaying() && !m_hScrollCtrl->m_values.empty()) ||
                             (m_vScrollCtrl->IsPlaying() && !m_vScrollCtrl->m_values.empty());
        args.sender->SetClickSuppressed(gliding);
    }
    m_fHScrollAlpha = m_fVScrollAlpha = 1.0f;
    m_hScrollCtrl->Clear();
    m_vScrollCtrl->Clear();
}

void NPGUIScrollable::OnEventMouseDrag(NPGUIEventArgs& args)
{
    NPGUIDesktop* desktop = NPGUIDesktop::sInstance;
    if (args.sender == nullptr || desktop == nullptr)
        return;
    // Another control has already claimed this drag, such as a slider inside the content.
    if (desktop->GetEventCtrl() != nullptr && desktop->GetEventCtrl() != this)
        return;
    // The finger rested, so the speed is measured afresh and movement before the pause adds
    // nothing to the throw.
    if (m_fIdleTime > kPauseSeconds) {
        m_fDragTime = 0.0f;
        m_DragDistance = NPVector2(0.0f, 0.0f);
    }
    NPVector2 d = args.sender->GetDragStep();
    // Summed before the halving below, so a throw uses the full finger distance.
    m_DragDistance = NPVector2(m_DragDistance.x + d.x, m_DragDistance.y + d.y);
    m_fIdleTime = 0.0f;
    if (m_bHScroll && args.sender->WasDragHorz()) {
        // Past an end the content follows at half the finger speed.
        if ((d.x > 0 && m_iHScrollValue < 1) || (d.x < 0 && m_iHScrollValue >= m_iHScrollMax))
            d.x /= 2;
        SetHScrollValue(m_iHScrollValue - static_cast<long>(d.x));
        desktop->SetEventCtrl(this);
    }
    if (m_bVScroll && args.sender->WasDragVert()) {
        if ((d.y > 0 && m_iVScrollValue < 1) || (d.y < 0 && m_iVScrollValue >= m_iVScrollMax))
            d.y /= 2;
        SetVScrollValue(m_iVScrollValue - static_cast<long>(d.y));
        desktop->SetEventCtrl(this);
    }
}

void NPGUIScrollable::OnEventMouseRise(NPGUIEventArgs& args)
{
    (void)args;
    Redraw();
    // A finger that rested before lifting throws nothing, and the test on m_fDragTime keeps Throw
    // from dividing by zero.
    if (m_fIdleTime < kPauseSeconds && m_fDragTime > 0.0f) {
        Throw(AxisH(), m_DragDistance.x);
        Throw(AxisV(), m_DragDistance.y);
    }
    m_fDragTime = m_fIdleTime = 0.0f;
    m_DragDistance = NPVector2(0.0f, 0.0f);
}

void NPGUIScrollable::OnEventVScrollChanged(NPGUIEventArgs& args)
{
    // A change event from a nested scrollable must not shift this control's children.
    if (args.sender != this)
        return;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        if (c->GetScrollOffset().y != args.screenPoint.x) {
            c->SetScrollOffset(NPVector2(c->GetScrollOffset().x, args.screenPoint.x));
            c->RecalcRecur();
        }
    }
}

void NPGUIScrollable::OnEventHScrollChanged(NPGUIEventArgs& args)
{
    if (args.sender != this)
        return;
    for (size_t i = 0; i < GetChildCount(); ++i) {
        NPGUIControl* c = GetChild(i);
        if (c->GetScrollOffset().x != args.screenPoint.x) {
            c->SetScrollOffset(NPVector2(args.screenPoint.x, c->GetScrollOffset().y));
            c->RecalcRecur();
        }
    }
}

void NPGUIScrollable::OnClientSZChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnClientSZChanged(args);
    UpdateScrollRange();
    PerformLayout();
}

void NPGUIScrollable::OnRenderSZChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnRenderSZChanged(args);
    UpdateScrollRange();
    PerformLayout();
}

void NPGUIScrollable::OnClientPDChanged(NPGUIEventArgs& args)
{
    NPGUIControl::OnClientPDChanged(args);
    UpdateScrollRange();
    Refresh();
}

void NPGUIScrollable::ThumbSpan(int l, int r, int m, int v, int w, int& start, int& end)
{
    // When the track less the maximum is shorter than w, the thumb keeps length w and its position
    // is scaled: track 0..200, maximum 400, value 100, w 30 gives 42..72.
    if (r - l - m < w) {
        start = m != 0 ? l + v * (r - l - w) / m : l;
        end = start + w;
    } else {
        // Otherwise the thumb is the track less the maximum and moves one pixel per unit: track
        // 0..200, maximum 50, value 20 gives 20..170.
        start = l + v;
        end = r + v - m;
    }
    // A value past an end squeezes the thumb against that end, down to length w: with maximum 50,
    // value -20 gives 0..130.
    if (start < l) {
        start = l;
        if (end - start < w)
            end = l + w;
    }
    if (end > r) {
        end = r;
        if (end - start < w)
            start = r - w;
    }
    // A track shorter than the thumb (the zero maximum case among them)
    // cannot hold it: the thumb sits at the track start.
    if (start < l) {
        start = l;
        end = l + w;
    }
}

void NPGUIScrollable::RenderTail()
{
    const bool held = HoldsCapture();
    // A held or non-hiding bar is drawn opaque whatever the stored alpha, which the fade drives.
    const float hAlpha = held || !m_bHScrollAutoHide ? 1.0f : m_fHScrollAlpha;
    const float vAlpha = held || !m_bVScrollAutoHide ? 1.0f : m_fVScrollAlpha;
    const NPVector2 size = m_RenderSZ.ToReal(m_bAcceptSZLS);
    const int l = m_ClientPD.left;
    const int t = m_ClientPD.top;
    const int r = static_cast<int>(size.x) - m_ClientPD.right;
    const int b = static_cast<int>(size.y) - m_ClientPD.bottom;
    if (m_bHScroll && hAlpha != 0.0f) {
        const NPColor colour(1.0f, 1.0f, 1.0f, hAlpha);
        const NPRect track = m_HScrollBarFrame.GetFrameBounding();
        if (m_HScrollBarFrame != NPGUIFrameRef::Invalid)
            DrawFrame(NPRect(l, b - (track.bottom - track.top), r, b), colour, m_HScrollBarFrame, 0);
        if (m_HScrollMidFrame != NPGUIFrameRef::Invalid) {
            const NPRect thumb = m_HScrollMidFrame.GetFrameBounding();
            int s = 0, e = 0;
            // The thumb is drawn after the track so that it lies on top.
            ThumbSpan(l, r, m_iHScrollMax, m_iHScrollValue, thumb.right - thumb.left, s, e);
            DrawFrame(NPRect(s, b - (thumb.bottom - thumb.top), e, b), colour, m_HScrollMidFrame, 0);
        }
    }
    if (m_bVScroll && vAlpha != 0.0f) {
        const NPColor colour(1.0f, 1.0f, 1.0f, vAlpha);
        const NPRect track = m_VScrollBarFrame.GetFrameBounding();
        if (m_VScrollBarFrame != NPGUIFrameRef::Invalid)
            DrawFrame(NPRect(r - (track.right - track.left), t, r, b), colour, m_VScrollBarFrame, 0);
        if (m_VScrollMidFrame != NPGUIFrameRef::Invalid) {
            const NPRect thumb = m_VScrollMidFrame.GetFrameBounding();
            int s = 0, e = 0;
            ThumbSpan(t, b, m_iVScrollMax, m_iVScrollValue, thumb.bottom - thumb.top, s, e);
            DrawFrame(NPRect(r - (thumb.right - thumb.left), s, r, e), colour, m_VScrollMidFrame, 0);
        }
    }
}
