#include "NPGUIPanel.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIPanel, NPGUIControl)

NPGUIControlOwned NPGUIPanel::NewControl()
{
    return NPGUIControlOwned(new NPGUIPanel());
}

NPGUITemplateList& NPGUIPanel::sTemplates()
{
    static NPGUITemplateList list("NPGUIPanel", &NPGUIPanel::NewControl);
    return list;
}

NPGUITemplateList* NPGUIPanel::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIPanel::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIPanel::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIPanel::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIPanel::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
