#pragma once

#include <cstdint>

#include "NPGUIActorKeyCtrlScroll.h"
#include "NPGUIControl.h"
#include "NPGUIControlOf.h"
#include "NPGUIScrollTarget.h"

// The base of controls whose content is moved by dragging. Values are in
// pixels (content moved up / left by that much); children are drawn shifted
// by them through their scroll offsets. A soft axis may leave 0..maximum
// under the finger and snaps back afterwards; a hard axis is always clamped.
class NPGUIScrollable : public NPGUIPropertiesOf<NPGUIScrollable, NPGUIControl>, public NPGUIScrollTarget
{
    NP_DECLARE_RTTI
public:
    static constexpr int kSnapFrames = 15;    // snap back and bar fade
    static constexpr int kThrowFrames = 60;   // glide after a throw
    static constexpr int kGlideOvershoot = 5; // frames a cut glide runs past its bound
    static constexpr float kPauseSeconds = 0.1f;

    explicit NPGUIScrollable(NPGUIWindow* window = nullptr);
    ~NPGUIScrollable() override;

    void SetVScrollValue(long value) override;
    void SetHScrollValue(long value) override;
    long GetVScrollValue() const { return m_iVScrollValue; }
    long GetHScrollValue() const { return m_iHScrollValue; }
    int32_t GetVScrollMax() const { return m_iVScrollMax; }
    int32_t GetHScrollMax() const { return m_iHScrollMax; }
    float GetVScrollBarAlpha() const override { return m_fVScrollAlpha; }
    float GetHScrollBarAlpha() const override { return m_fHScrollAlpha; }
    void SetVScrollBarAlpha(float alpha) override { m_fVScrollAlpha = alpha; }
    void SetHScrollBarAlpha(float alpha) override { m_fHScrollAlpha = alpha; }

    void SetVScrollValueAnim(int32_t target, int32_t frames, int32_t low, int32_t high);
    void SetHScrollValueAnim(int32_t target, int32_t frames, int32_t low, int32_t high);
    void SetVScrollAlphaAnim();
    void SetHScrollAlphaAnim();
    virtual void UpdateScrollRange();

    // The thumb's [start, end) along a track from l to r for maximum m,
    // value v and thumb frame length w, in pixels. A track shorter than the
    // thumb (a zero maximum among them) puts the thumb at the track start.
    static void ThumbSpan(int l, int r, int m, int v, int w, int& start, int& end);

    void UpdateSelf(float dt) override;
    void RenderTail() override;
    void OnEventMouseDown(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;
    void OnEventVScrollChanged(NPGUIEventArgs& args) override;
    void OnEventHScrollChanged(NPGUIEventArgs& args) override;
    void OnClientSZChanged(NPGUIEventArgs& args) override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnClientPDChanged(NPGUIEventArgs& args) override;

    bool m_bVScrollAutoHide = true;
    bool m_bHScrollAutoHide = true;
    bool m_bVScrollSoft = true;
    bool m_bHScrollSoft = true;
    NPGUIFrameRef m_VScrollBarFrame;
    NPGUIFrameRef m_VScrollMidFrame;
    NPGUIFrameRef m_HScrollBarFrame;
    NPGUIFrameRef m_HScrollMidFrame;
    bool m_bVScroll = true;
    bool m_bHScroll = true;

    template <class V>
    static void Properties(V& v)
    {
        using NPGUIProp::kClone;
        v("VScrollSoft", &NPGUIScrollable::m_bVScrollSoft);
        v("HScrollSoft", &NPGUIScrollable::m_bHScrollSoft);
        v("VScrollAutoHide", &NPGUIScrollable::m_bVScrollAutoHide);
        v("HScrollAutoHide", &NPGUIScrollable::m_bHScrollAutoHide);
        v("VScrollBarFrame", &NPGUIScrollable::m_VScrollBarFrame);
        v("VScrollMidFrame", &NPGUIScrollable::m_VScrollMidFrame);
        v("HScrollBarFrame", &NPGUIScrollable::m_HScrollBarFrame);
        v("HScrollMidFrame", &NPGUIScrollable::m_HScrollMidFrame);
        // The subclasses' constructors set the switches; files do not.
        v(nullptr, &NPGUIScrollable::m_bVScroll, kClone);
        v(nullptr, &NPGUIScrollable::m_bHScroll, kClone);
    }

protected:
    // Whether the desktop's capture is this control or inside it.
    bool HoldsCapture() const;

    float m_fVScrollAlpha = 0.0f;
    float m_fHScrollAlpha = 0.0f;
    int32_t m_iVScrollValue = 0;
    int32_t m_iHScrollValue = 0;
    int32_t m_iVScrollMax = 0;
    int32_t m_iHScrollMax = 0;
    NPVector2 m_DragDistance;
    float m_fDragTime = 0.0f;
    float m_fIdleTime = 0.0f;
    NPOwned<NPGUIActorKeyCtrlHScroll> m_hScrollCtrl;
    NPOwned<NPGUIActorKeyCtrlVScroll> m_vScrollCtrl;

private:
    struct Axis;
    Axis AxisV();
    Axis AxisH();
    void SetValue(Axis a, long value);
    void GlideTo(Axis a, int32_t target, int32_t frames, int32_t low, int32_t high);
    void Fade(Axis a);
    void SnapBack(Axis a);
    void Throw(Axis a, float drag);
};
