#pragma once

#include <string>

#include "NPGUIButton.h"
#include "NPGUIControlOf.h"

// A button with a checked state, flipped by each click, and a check frame
// drawn over the box while checked. Its text sits to the right of the box.
class NPGUICheckBox : public NPGUIControlOf<NPGUICheckBox, NPGUIButton>
{
    NP_DECLARE_RTTI
public:
    // The width of the text area right of the box, in pixels.
    static constexpr int kTextWidth = 200;

    explicit NPGUICheckBox(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Raises CheckBoxChanged when the state changed and notify is set.
    virtual void SetChecked(bool checked, bool notify);
    bool WasChecked() const { return m_bChecked; }

    void OnMouseClick(NPGUIEventArgs& args) override;
    void RenderBack() override;
    NPRect GetTextRect() override;

    bool m_bChecked = false;
    NPGUIFrameRef m_CheckFrame = NPGUIFrameRef::Invalid;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::Checked, &NPGUICheckBox::m_bChecked);
        v(NPGUIKey::CheckFrame, &NPGUICheckBox::m_CheckFrame);
    }
};
