#include "NPGUIActorKeyCtrlBase.h"

#include "NPGUIActorKeyData.h"

void NPGUIActorKeyCtrlBase::Reset()
{
    m_bPlaying = false;
    m_uFrame = 0;
    m_uTime = 0;
}

void NPGUIActorKeyCtrlBase::Clear()
{
    Reset();
    m_playHandler.reset();
    m_stopHandler.reset();
    m_wrapHandler.reset();
    m_keyFrames.clear();
    m_bSoft = false;
    m_bLoop = false;
}

void NPGUIActorKeyCtrlBase::Call(const std::unique_ptr<NPGUIEventHandler>& handler)
{
    if (!handler)
        return;
    NPGUIEventArgs args(m_pControl);
    handler->Invoke(args);
}

void NPGUIActorKeyCtrlBase::SetPlay(bool play)
{
    if (play == m_bPlaying)
        return;
    m_bPlaying = play;
    Call(play ? m_playHandler : m_stopHandler);
}

int NPGUIActorKeyCtrlBase::GetNextFrameIndex() const
{
    for (size_t k = 0; k < m_keyFrames.size(); ++k)
        if (m_keyFrames[k] > m_uFrame)
            return static_cast<int>(k);
    return -1;
}

void NPGUIActorKeyCtrlBase::Update(float seconds)
{
    if (!m_bPlaying)
        return;
    // Fractions of a millisecond are dropped on every update, as the phone
    // did; negative or absurd steps add nothing.
    const float ms = seconds * 1000.0f;
    if (ms > 0.0f && ms < 4.0e9f)
        m_uTime += static_cast<uint32_t>(ms);
    m_uFrame = m_uTime / NPGUIActorKeyData::kFrameMs;
    const uint32_t last = m_keyFrames.empty() ? 0 : m_keyFrames.back();
    if (m_uFrame > last) {
        UpdateControl();
        m_bPlaying = m_bLoop;
        m_uFrame = 0;
        m_uTime = 0;
        // A handler may clear or restart this controller; the control is
        // updated below only when it still plays.
        Call(m_bPlaying ? m_wrapHandler : m_stopHandler);
    }
    if (m_bPlaying)
        UpdateControl();
}

bool NPGUIActorKeyCtrlBase::CurrentSegment(Segment& seg) const
{
    if (m_keyFrames.empty())
        return false;
    seg = Segment();
    for (size_t k = 0; k < m_keyFrames.size(); ++k)
        if (m_keyFrames[k] <= m_uFrame)
            seg.i = k;
    seg.n = GetNextFrameIndex();
    if (seg.n >= 0) {
        const uint32_t a = m_keyFrames[seg.i];
        const uint32_t b = m_keyFrames[static_cast<size_t>(seg.n)];
        // Keys out of order (n before i) or a tick before the first key
        // show key i unchanged.
        seg.t = (b > a && m_uFrame >= a) ? static_cast<float>(m_uFrame - a) / static_cast<float>(b - a) : 0.0f;
        if (b <= a)
            seg.n = -1;
    }
    return true;
}
