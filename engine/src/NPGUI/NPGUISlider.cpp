/*
 * Keeps a whole-number value and the position of a draggable thumb in step. Dragging moves the
 * thumb, UpdatePosByMid derives the value from it, and SetSliderValue stores a changed value,
 * moves the thumb to that value's exact place and raises the event. Layout and release also place
 * the thumb from the value, so the value is what counts between drags.
 */
#include "NPGUISlider.h"

#include <algorithm>

#include "NPGUIButton.h"
#include "NPGUIControlOfBody.h"
#include "NPGUIDesktop.h"
#include "NPGUIThumb.h"

NP_IMPLEMENT_RTTI(NPGUISlider, NPGUIControl)

template class NPGUIControlOf<NPGUISlider, NPGUIControl>;

NPGUISlider::NPGUISlider(NPGUIWindow* window) : NPGUIControlOf(window)
{
    // The thumb is made here, never read from window files.
    m_bOwnChildren = true;
    m_pMidBtn = static_cast<NPGUIButton*>(AddChild(NPGUIButton::NewControl(), true));
}

int32_t NPGUISlider::TrackLow() const
{
    return m_ClientPD.left;
}

int32_t NPGUISlider::TrackLength() const
{
    const float w = m_RenderSZ.ToReal(m_bAcceptSZLS).x;
    return static_cast<int32_t>(w) - m_ClientPD.right - m_ClientPD.left -
           static_cast<int32_t>(NPGUIThumb::Width(*m_pMidBtn));
}

void NPGUISlider::UpdateMidByPos()
{
    // A zero range puts the thumb at the low end instead of dividing by zero.
    const float t =
        m_uSliderRange != 0 ? static_cast<float>(m_uSliderValue) / static_cast<float>(m_uSliderRange) : 0.0f;
    // A track shorter than the thumb keeps it at the left pad.
    const int32_t length = std::max(0, TrackLength());
    m_pMidBtn->SetRenderRealX(static_cast<float>(TrackLow()) +
                              NPGUIUnitVec2::RoundHalfAway(t * static_cast<float>(length)));
}

void NPGUISlider::UpdatePosByMid()
{
    const int32_t length = TrackLength();
    // A track of no length has one place: value 0.
    if (length <= 0) {
        SetSliderValue(0);
        return;
    }
    // Multiplied before dividing, in doubles: a thumb at 140 of 200 over
    // range 10 is 7, not 6.999.
    const double travel = NPGUIThumb::X(*m_pMidBtn) - static_cast<double>(TrackLow());
    const double value = travel * static_cast<double>(m_uSliderRange) / static_cast<double>(length);
    SetSliderValue(value <= 0.0 ? 0u : static_cast<uint32_t>(std::min(value, static_cast<double>(m_uSliderRange))));
}

void NPGUISlider::SetSliderValue(uint32_t value)
{
    value = std::min(value, m_uSliderRange);
    if (value == m_uSliderValue)
        return;
    m_uSliderValue = value;
    // The thumb is moved before the event, so handlers find value and thumb in agreement.
    UpdateMidByPos();
    NPGUIEventArgs args(this);
    HandleEvent(NPGUIEvent::SliderChanged, args);
}

void NPGUISlider::OnLoadProperty(NPGUIEventArgs& args)
{
    NPGUIControl::OnLoadProperty(args);
    NPGUIThumb::LoadTemplate(*m_pMidBtn, m_strMidBtnTemplate);
}

void NPGUISlider::PerformLayout()
{
    m_pMidBtn->m_uAlignVert = 2;
    UpdateMidByPos();
    NPGUIControl::PerformLayout();
}

void NPGUISlider::RenderBack()
{
    NPGUIControl::RenderBack();
    NPGUIThumb::RenderFill(*this, *m_pMidBtn, m_StatusFrame);
}

void NPGUISlider::OnEventRenderPTChanged(NPGUIEventArgs& args)
{
    // The filled part of the track depends on the thumb's position, so it has to be drawn again.
    if (args.sender == m_pMidBtn)
        Redraw();
}

void NPGUISlider::OnEventMouseDrag(NPGUIEventArgs& args)
{
    if (args.sender != m_pMidBtn || !m_pMidBtn->WasDragHorz())
        return;
    const float low = static_cast<float>(TrackLow());
    const float high = low + static_cast<float>(std::max(0, TrackLength()));
    const float x = NPGUIThumb::X(*m_pMidBtn) + m_pMidBtn->GetDragStep().x;
    m_pMidBtn->SetRenderRealX(std::min(high, std::max(low, x)));
    // The value is rounded down. With low 0, length 200 and range 10, a thumb dragged from 120 to
    // 139 stays at value 6; at 141 the value becomes 7 and the thumb jumps to 140.
    UpdatePosByMid();
    if (NPGUIDesktop* desktop = NPGUIDesktop::sInstance)
        desktop->SetEventCtrl(this);
}

void NPGUISlider::OnEventMouseRise(NPGUIEventArgs& args)
{
    // Moves a thumb left between two steps back to its value's place, 139 to 120 in the example
    // above.
    if (args.sender == m_pMidBtn)
        UpdateMidByPos();
}
