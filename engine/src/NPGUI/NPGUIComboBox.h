#pragma once

#include <string>

#include "NPGUIControlOf.h"
#include "NPGUILabel.h"

class NPGUIComboBoxDropList;
class NPGUIToggle;

// A label showing the chosen text, with a push toggle at its right edge
// that opens a drop list of choices below the combo box (above it when the
// desktop has no room below). Choosing an item copies the text of the
// item's plain label child; the list closes on a second push, a choice, or
// the focus moving outside the combo box, and every close releases the
// toggle silently.
class NPGUIComboBox : public NPGUIControlOf<NPGUIComboBox, NPGUILabel>
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIComboBox(NPGUIWindow* window = nullptr);

    NPGUIComboBoxDropList* GetDropList() const { return m_pDropList; }
    NPGUIToggle* GetPushBtn() const { return m_pPushBtn; }

    void PerformLayout() override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnLoadProperty(NPGUIEventArgs& args) override;
    void OnEventHide(NPGUIEventArgs& args) override;
    void OnEventLostFocus(NPGUIEventArgs& args) override;
    void OnEventToggleClick(NPGUIEventArgs& args) override;
    void OnEventListBoxSelection(NPGUIEventArgs& args) override;

    std::string m_strDropListBoxTemplate;
    std::string m_strDropPushBtnTemplate;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::DropListBoxTemplate, &NPGUIComboBox::m_strDropListBoxTemplate);
        v(NPGUIKey::DropPushBtnTemplate, &NPGUIComboBox::m_strDropPushBtnTemplate);
    }

private:
    // Both are children (the list first, the toggle second), owned by the
    // control base; they live as long as the combo box.
    NPGUIComboBoxDropList* m_pDropList = nullptr;
    NPGUIToggle* m_pPushBtn = nullptr;
};
