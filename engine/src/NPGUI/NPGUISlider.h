#pragma once

#include <cstdint>
#include <string>

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPGUIButton;

// A value 0..SliderRange set by dragging a thumb (an inner button) along
// the control; the track left of the thumb's centre shows StatusFrame. The
// thumb's travel runs from the left pad to the view width minus the right
// pad and the thumb width.
class NPGUISlider : public NPGUIControlOf<NPGUISlider, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUISlider(NPGUIWindow* window = nullptr);

    // Limited to the range; raises SliderChanged when the value changes.
    void SetSliderValue(uint32_t value);
    uint32_t GetSliderValue() const { return m_uSliderValue; }
    NPGUIButton* GetMidBtn() const { return m_pMidBtn; }

    // Thumb from value, value from thumb.
    virtual void UpdateMidByPos();
    virtual void UpdatePosByMid();

    void OnLoadProperty(NPGUIEventArgs& args) override;
    void PerformLayout() override;
    void RenderBack() override;
    void OnEventRenderPTChanged(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;

    std::string m_strMidBtnTemplate;
    NPGUIFrameRef m_StatusFrame;
    uint32_t m_uSliderRange = 10;

    template <class V>
    static void Properties(V& v)
    {
        v("StatusFrame", &NPGUISlider::m_StatusFrame);
        v("SliderRange", &NPGUISlider::m_uSliderRange);
        v("MidBtnTemplate", &NPGUISlider::m_strMidBtnTemplate);
    }

private:
    // The thumb's x range in control pixels: [low, low + length].
    int32_t TrackLow() const;
    int32_t TrackLength() const;

    NPGUIButton* m_pMidBtn = nullptr; // a child, owned by the control base
    uint32_t m_uSliderValue = 0;
};
