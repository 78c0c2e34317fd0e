#pragma once

#include <string>

#include "NPGUICheckBox.h"

class NPGUITemplateList;

// A check box whose checked state is exclusive among the sibling radio
// boxes of the same group (every value, 0 included, is a group). Checking
// one raises RadioBoxChanged, also when it was checked already; the ones it
// clears raise nothing.
class NPGUIRadioBox : public NPGUICheckBox
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIRadioBox(NPGUIWindow* window = nullptr) : NPGUICheckBox(window) {}
    static NPGUIControlOwned NewControl();

    void SetChecked(bool checked, bool notify) override;
    void OnMouseClick(NPGUIEventArgs& args) override;

    void LoadXmlProperty(TiXmlElement* node) override;
    void SaveXmlProperty(TiXmlElement* node) override;
    bool LoadBinProperty(NPStream& stream) override;
    void SaveBinProperty(NPStream& stream) override;
    void CloningProperty(NPGUIControl* source) override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();

    uint16_t m_uGroup = 0;
};
