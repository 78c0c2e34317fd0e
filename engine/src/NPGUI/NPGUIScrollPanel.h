#pragma once

#include "NPGUIScrollable.h"

class NPGUITemplateList;

// A scrollable whose content size is the extent of its children (never
// smaller than its view). Scrolls vertically only.
class NPGUIScrollPanel : public NPGUIScrollable
{
    NP_DECLARE_RTTI
public:
    explicit NPGUIScrollPanel(NPGUIWindow* window = nullptr);
    static NPGUIControlOwned NewControl();

    void UpdateInvalid() override;

    NPGUITemplateList* GetTemplates() override;
    static NPGUIControl* sGetTemplate(const std::string& name);
    static void sDelTemplateList();
    static void sAllTemplateLoad();
    static bool sBinTemplateLoad(NPStream& stream);
    static NPGUITemplateList& sTemplates();
};
