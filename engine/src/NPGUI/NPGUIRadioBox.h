#pragma once

#include <string>

#include "NPGUICheckBox.h"
#include "NPGUIControlOf.h"

// A check box whose checked state is exclusive among the sibling radio
// boxes of the same group (every value, 0 included, is a group). Checking
// one raises RadioBoxChanged, also when it was checked already; the ones it
// clears raise nothing.
class NPGUIRadioBox : public NPGUIControlOf<NPGUIRadioBox, NPGUICheckBox>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIRadioBox(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    void SetChecked(bool checked, bool notify) override;
    void OnMouseClick(NPGUIEventArgs& args) override;

    uint16_t m_uGroup = 0;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::Group, &NPGUIRadioBox::m_uGroup, NPGUIProp::kLinked);
    }
};
