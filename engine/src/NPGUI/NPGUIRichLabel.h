#pragma once

#include "NPGUILabelCondition.h"

class NPGUITemplateList;

// A condition label that draws nothing itself and keeps the label's text
// equal to all its prepared texts joined in order.
class NPGUIRichLabel : public NPGUILabelCondition
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIRichLabel(NPGUIWindow* window = nullptr) : NPGUILabelCondition(window) {}
    static NPGUIControlOwned NewControl();

    // A rich label keeps the index it was loaded with.
    void SetIndex(unsigned long index) override;
    void UpdateSelf(float dt) override;
    void RenderFore() override {}

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();
};
