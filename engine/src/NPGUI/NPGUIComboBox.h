#pragma once

#include <string>

#include "NPGUILabel.h"

class NPGUIComboBoxDropList;
class NPGUITemplateList;
class NPGUIToggle;

// A label showing the chosen text, with a push toggle at its right edge
// that opens a drop list of choices below the combo box (above it when the
// desktop has no room below). Choosing an item copies the text of the
// item's plain label child; the list closes on a second push, a choice, or
// the focus moving outside the combo box, and every close releases the
// toggle silently.
class NPGUIComboBox : public NPGUILabel
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIComboBox(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

    NPGUIComboBoxDropList* GetDropList() const { return m_pDropList; }
    NPGUIToggle* GetPushBtn() const { return m_pPushBtn; }

    void PerformLayout() override;
    void OnRenderSZChanged(NPGUIEventArgs& args) override;
    void OnLoadProperty(NPGUIEventArgs& args) override;
    void OnEventHide(NPGUIEventArgs& args) override;
    void OnEventLostFocus(NPGUIEventArgs& args) override;
    void OnEventToggleClick(NPGUIEventArgs& args) override;
    void OnEventListBoxSelection(NPGUIEventArgs& args) override;
    void CloningProperty(NPGUIControl* source) override;
    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

    std::string m_strDropListBoxTemplate;
    std::string m_strDropPushBtnTemplate;

private:
    // Both are children (the list first, the toggle second), owned by the
    // control base; they live as long as the combo box.
    NPGUIComboBoxDropList* m_pDropList = nullptr;
    NPGUIToggle* m_pPushBtn = nullptr;
};
