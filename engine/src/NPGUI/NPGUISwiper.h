#pragma once

#include <cstdint>

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

// Pages horizontally through its visible children: each is one page as
// large as the view, laid side by side, the current one filling the view. A
// horizontal drag moves every page with the finger; the release settles on
// the next, previous or same page and glides there (10 key frames). Page
// dots along the bottom edge show the current page.
class NPGUISwiper : public NPGUIControlOf<NPGUISwiper, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    static constexpr int kGlideFrames = 10;
    // A drag step after a longer pause starts a new measure of the speed;
    // a release after it throws nothing.
    static constexpr float kPauseSeconds = 0.05f;

    explicit NPGUISwiper(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Raises SwiperChanged when the page changes; with anim the pages glide
    // to their places, without they are placed at the next update.
    void SetCurrPage(int32_t page, bool anim);
    int32_t GetCurrPage() const { return m_iCurrPage; }
    int32_t GetPageCount() const;
    // Dot j of a row of n, in the swiper's own pixels; empty without a
    // current-page frame.
    NPRect GetPageDotRect(int32_t j, int32_t n) const;

    // The play and stop handlers of each page's glide: they tag the record
    // with SwiperChanged so a handler can tell the glide from other
    // animations.
    virtual void OnPlaySwiperAnim(NPGUIEventArgs& args);
    virtual void OnStopSwiperAnim(NPGUIEventArgs& args);

    void PerformLayout() override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnLoadChildren(NPGUIEventArgs& args) override;
    void UpdateSelf(float dt) override;
    void RenderTail() override;
    void OnEventShow(NPGUIEventArgs& args) override;
    void OnEventHide(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;

    NPGUIFrameRef m_CurrPageFrame; // its bounding box sizes every dot
    NPGUIFrameRef m_GrayPageFrame;

    template <class V>
    static void Properties(V& v)
    {
        v("CurrPageFrame", &NPGUISwiper::m_CurrPageFrame);
        v("GrayPageFrame", &NPGUISwiper::m_GrayPageFrame);
    }

private:
    // Whether the swiper should ignore a drag or release from `sender`.
    bool IgnoresGesture(const NPGUIControl* sender) const;
    bool AnyPageGliding() const;
    bool HoldsCapture() const;
    // The current page among the visible children, as the layout counts
    // them (null when there is none).
    const NPGUIControl* CurrentPage() const;
    // Page width and height: the view inside the padding, pixels.
    NPVector2 PageSize() const;

    int32_t m_iCurrPage = 0;
    int32_t m_iDragDistance = 0; // pixels since the last pause
    float m_fDragTime = 0.0f;    // seconds since the last pause
    float m_fIdleTime = 0.0f;    // seconds since the last drag step
};
