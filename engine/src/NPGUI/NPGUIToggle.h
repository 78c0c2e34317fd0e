#pragma once

#include <string>

#include "NPGUIButton.h"
#include "NPGUIControlOf.h"

// A button that stays down once pushed. Toggles of one group (other than
// kNoGroup) under one parent are exclusive, and a click does not release a
// pushed grouped toggle; without a group each click flips it.
class NPGUIToggle : public NPGUIControlOf<NPGUIToggle, NPGUIButton>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoGroup = 0xFFFFFFFFu;

    explicit NPGUIToggle(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Raises ToggleClick when the state changed and notify is set; pushing
    // releases the pushed siblings of the group silently.
    void SetPushed(bool pushed, bool notify);
    bool WasPushed() const { return m_bPushed; }

    void OnMouseClick(NPGUIEventArgs& args) override;
    void RenderBack() override;
    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;

    bool m_bPushed = false; // never stored in files
    uint32_t m_uGroup = kNoGroup;

    template <class V>
    static void Properties(V& v)
    {
        using namespace NPGUIProp;
        v(NPGUIKey::Group, &NPGUIToggle::m_uGroup, kLinked);
        v(nullptr, &NPGUIToggle::m_bPushed, kClone);
    }
};
