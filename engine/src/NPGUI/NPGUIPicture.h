#pragma once

#include "NPGUIControl.h"

class NPGUITemplateList;

class NPGUIPicture : public NPGUIControl
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIPicture(NPGUIWindow* window = nullptr) : NPGUIControl(window) {}
    static NPGUIControlOwned NewControl();

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();
};
