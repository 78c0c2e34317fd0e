#include "NPGUIListBoxAdvItem.h"

#include "NPConfig.h"
#include "NPGUITemplateList.h"

NP_IMPLEMENT_RTTI(NPGUIListBoxAdvItem, NPGUIPanel)

NPGUIControlOwned NPGUIListBoxAdvItem::NewControl()
{
    return NPGUIControlOwned(new NPGUIListBoxAdvItem());
}

NPGUITemplateList& NPGUIListBoxAdvItem::sTemplates()
{
    static NPGUITemplateList list("NPGUIListBoxAdvItem", &NPGUIListBoxAdvItem::NewControl);
    return list;
}

NPGUITemplateList* NPGUIListBoxAdvItem::GetTemplates()
{
    return &sTemplates();
}

NPGUIControl* NPGUIListBoxAdvItem::sGetTemplate(const std::string& name)
{
    return sTemplates().Find(name);
}

void NPGUIListBoxAdvItem::sDelTemplateList()
{
    sTemplates().Clear();
}

void NPGUIListBoxAdvItem::sAllTemplateLoad()
{
    sTemplates().LoadAll(NPConfig::mGUITemplatePath);
}

bool NPGUIListBoxAdvItem::sBinTemplateLoad(NPStream& stream)
{
    return sTemplates().LoadBin(stream);
}
