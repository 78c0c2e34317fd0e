#pragma once

#include <string>

#include "NPGUIControl.h"
#include "NPGUIControlOf.h"

class NPGUIButton;

// An on / off control: its thumb (an inner button) rests at the left pad
// when off and at the right pad when on. A tap flips it; a drag moves the
// thumb and the release settles on the side of the middle the thumb's
// centre is on. The track left of the thumb's centre shows TurnonFrame.
class NPGUISwitch : public NPGUIControlOf<NPGUISwitch, NPGUIControl>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kGlideFrames = 5; // of 33 ms

    explicit NPGUISwitch(NPGUIWindow* window = nullptr);

    // Raises SwitchChanged when the state changes, then moves the thumb to
    // its place, gliding with `anim`.
    void SetTurnon(bool on, bool anim);
    bool WasTurnon() const { return m_bTurnon; }
    NPGUIButton* GetMidBtn() const { return m_pMidBtn; }

    void OnLoadProperty(NPGUIEventArgs& args) override;
    void PerformLayout() override;
    void RenderBack() override;
    void OnEventRenderPTChanged(NPGUIEventArgs& args) override;
    void OnEventMouseClick(NPGUIEventArgs& args) override;
    void OnEventMouseDrag(NPGUIEventArgs& args) override;
    void OnEventMouseRise(NPGUIEventArgs& args) override;

    std::string m_strMidBtnTemplate;
    NPGUIFrameRef m_TurnonFrame;

    template <class V>
    static void Properties(V& v)
    {
        v("TurnonFrame", &NPGUISwitch::m_TurnonFrame);
        v("MidBtnTemplate", &NPGUISwitch::m_strMidBtnTemplate);
    }

private:
    // The thumb's x when off and when on, control pixels.
    int32_t OffX() const;
    int32_t OnX() const;

    bool m_bTurnon = false;
    NPGUIButton* m_pMidBtn = nullptr; // a child, owned by the control base
};
