#include "NPGUIProgressBar.h"

#include <algorithm>

#include "NP2DSRenderUtil.h"
#include "NPGUIControlOfBody.h"

NP_IMPLEMENT_RTTI(NPGUIProgressBar, NPGUILabel)

template class NPGUIControlOf<NPGUIProgressBar, NPGUILabel>;

void NPGUIProgressBar::SetProgress(float progress)
{
    if (progress == m_fProgress)
        return;
    m_fProgress = progress;
    Redraw();
    const bool down = (m_uMode & kRunsDown) != 0;
    if (down ? progress > m_fShown : progress < m_fShown)
        m_fShown = progress;
    NPGUIEventArgs args(this);
    HandleEvent(NPGUIEvent::ProgressChanged, args);
}

void NPGUIProgressBar::UpdateSelf(float dt)
{
    NPGUILabel::UpdateSelf(dt);
    // A speed that is not positive (or not a number) would never reach the
    // target, or run away from it: such a bar stands still.
    if (m_uMode > kMaxMode || !(m_fSpeed > 0.0f))
        return;
    const bool down = (m_uMode & kRunsDown) != 0;
    if (down ? !(m_fShown > m_fProgress) : !(m_fShown < m_fProgress))
        return;
    m_fShown = down ? std::max(m_fShown - m_fSpeed, m_fProgress) : std::min(m_fShown + m_fSpeed, m_fProgress);
    Redraw();
    if (m_fShown == m_fProgress) {
        NPGUIEventArgs args(this);
        HandleEvent(NPGUIEvent::ProgressDone, args);
    }
}

// ---------------------------------------------------------------- drawing

NPRect NPGUIProgressBar::FilledRect(const NPRect& full, float fraction) const
{
    // The bar never reaches beyond the control; a value that is not a
    // number (from a file) shows as empty.
    const float value = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    NPRect r = full;
    const int w = full.right - full.left;
    const int h = full.bottom - full.top;
    const bool vertical = (m_uMode & kVertical) != 0;
    if ((m_uMode & kFarEnd) == 0) {
        if (vertical)
            r.bottom = r.top + static_cast<int>(static_cast<float>(h) * value);
        else
            r.right = r.left + static_cast<int>(static_cast<float>(w) * value);
    } else if (vertical) {
        // The far end stays put: moving the whole rectangle instead would
        // be the same once clipped, but a squeezed bar would be drawn full
        // size past its own end.
        r.top += static_cast<int>(static_cast<float>(h) * (1.0f - value));
    } else {
        r.left += static_cast<int>(static_cast<float>(w) * (1.0f - value));
    }
    return r;
}

void NPGUIProgressBar::RenderProgress(float value, float alpha)
{
    const NPVector2 size = RenderSize();
    const NPRect local(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
    if (m_uType == kTypeSqueeze) {
        const NPRect filled = FilledRect(local, value);
        for (const NPGUIFrameRefWrap& f : m_BackFrame) {
            NPColor c = f.m_Color;
            c.a *= alpha;
            DrawFrame(filled, c, f.m_Frame, 0);
        }
        return;
    }
    if (m_uType != kTypeClip)
        return;
    const NPVector2 at = GetRenderRealPTAbs();
    const NPVector2 scale = GetRenderRealScale();
    const NPRect screen(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x + size.x * scale.x),
                        static_cast<int>(at.y + size.y * scale.y));
    const NPRect savedRect = NP2DSRenderUtil::GetClipRT();
    const bool savedOn = NP2DSRenderUtil::WasCliped();
    // The cut is the clip rectangle: it must apply even to a control that
    // otherwise draws unclipped.
    NP2DSRenderUtil::SetCliped(true);
    NP2DSRenderUtil::SetClipRT(GetClipedRealRTAbs().GetIntersection(FilledRect(screen, value)));
    for (const NPGUIFrameRefWrap& f : m_BackFrame) {
        NPColor c = f.m_Color;
        c.a *= alpha;
        DrawFrame(local, c, f.m_Frame, 0);
    }
    NP2DSRenderUtil::SetClipRT(savedRect);
    NP2DSRenderUtil::SetCliped(savedOn);
}

void NPGUIProgressBar::RenderBack()
{
    if (m_BackFrame.empty() || m_uMode > kMaxMode)
        return;
    const float low = std::min(m_fShown, m_fProgress);
    const float high = std::max(m_fShown, m_fProgress);
    // The stretch still to be covered is the ghost, drawn first.
    if ((m_uMode & kFarEnd) == 0) {
        RenderProgress(high, 0.5f);
        RenderProgress(low, 1.0f);
    } else {
        RenderProgress(low, 0.5f);
        RenderProgress(high, 1.0f);
    }
}
